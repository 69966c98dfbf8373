// Plain views for note and article tabs: the text as it is stored, editable for notes, so the
// workspace is usable before the rich editor and reader are registered for these kinds.
import { useEffect, useRef } from 'react'
import { useNote } from '../../vault/selectors'
import { saveTabDraft } from '../saveTabDraft'
import { EmptyState } from '../ui/EmptyState'
import { setDraft, setSaveState } from '../workspaceOps'
import { useWorkspaceStore } from '../workspaceStore'
import { kindLabel } from './routes'
import { text } from './text'
import type { TabViewProps } from './tabViews'

export const DRAFT_SAVE_DELAY_MS = 900

export function PlainNoteView({ tab }: TabViewProps) {
  const note = useNote(tab.refId)
  const draft = useWorkspaceStore((s) => s.tabs.find((t) => t.id === tab.id)?.draft)
  const dirty = useWorkspaceStore((s) => s.tabs.find((t) => t.id === tab.id)?.dirty ?? false)
  const tabId = tab.id
  const pending = useRef(false)

  useEffect(() => {
    if (!dirty) return
    pending.current = true
    const timer = setTimeout(() => {
      pending.current = false
      saveTabDraft(tabId)
    }, DRAFT_SAVE_DELAY_MS)
    return () => clearTimeout(timer)
  }, [draft, dirty, tabId])

  // Leaving the tab saves what was typed rather than waiting for the timer.
  useEffect(
    () => () => {
      if (pending.current) saveTabDraft(tabId)
    },
    [tabId],
  )

  if (!note) return <EmptyState title={kindLabel(tab.kind)} description={text.noteMissing} />
  if (note.type === 'drawing' && !tab.source) return <EmptyState title={text.typeLabels.drawing} description={text.viewPending} />
  return (
    <div className="shell-plain">
      <h1 className="shell-plain__title">{note.title}</h1>
      <textarea
        className="shell-plain__editor"
        aria-label={note.title}
        spellCheck={false}
        value={draft ?? note.content}
        onChange={(event) => {
          setDraft(tabId, event.target.value)
          setSaveState('dirty')
        }}
      />
    </div>
  )
}

export function PlainReaderView({ tab }: TabViewProps) {
  const note = useNote(tab.refId)
  if (!note) return <EmptyState title={kindLabel(tab.kind)} description={text.articleMissing} />
  return (
    <article className="shell-plain shell-plain--reader">
      <h1 className="shell-plain__title">{note.title}</h1>
      <div className="shell-plain__text">{note.content}</div>
    </article>
  )
}
