import { Link2, PenLine, Star } from 'lucide-react'
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { useShellFeeds, type ShellFeeds } from '../app/shell/feeds'
import { Badge } from '../app/ui/Badge'
import { Button } from '../app/ui/Button'
import { EmptyState } from '../app/ui/EmptyState'
import { setRightSection } from '../app/workspaceOps'
import type { TabRecord } from '../app/workspaceStore'
import {
  backlinks,
  dirName,
  editArticle,
  resolveWikiLink,
  scopeOfPath,
  setSelection,
  toggleFavorite,
  useNote,
  useNotes,
  useNotesStore,
  type Note,
} from '../vault'
import { MarkdownView } from './MarkdownView'
import { createLinkedNote, openLinkTarget } from './readerOps'
import { registeredSelectionBar } from './selectionBar'
import { text } from './text'
import './reader.css'

const selectProjects = (s: ShellFeeds) => s.projects

function articleFacts(note: Note): string[] {
  const { author, source, publishedAt, readMinutes } = note.meta
  const facts: string[] = []
  if (author) facts.push(author)
  if (source) facts.push(source)
  if (publishedAt) facts.push(publishedAt)
  if (typeof readMinutes === 'number' && readMinutes > 0) facts.push(text.readMinutes(readMinutes))
  return facts
}

/** The selected text and where it sits, when the selection lies inside the element. */
function selectionInside(element: HTMLElement): { text: string; rect: DOMRect } | null {
  const selection = window.getSelection()
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null
  const selected = selection.toString()
  if (selected.trim() === '') return null
  const range = selection.getRangeAt(0)
  if (!element.contains(range.commonAncestorContainer)) return null
  const rect = range.getBoundingClientRect()
  if (rect.width === 0 && rect.height === 0) return null
  return { text: selected, rect }
}

export function ArticleReader({ noteId }: { noteId: string }) {
  const note = useNote(noteId)
  const notes = useNotes()
  const projects = useShellFeeds(selectProjects)
  const articleRef = useRef<HTMLElement>(null)
  const [barRect, setBarRect] = useState<DOMRect | null>(null)

  // Leaving the reader drops a selection taken from it; one taken elsewhere since then stays.
  useEffect(
    () => () => {
      if (useNotesStore.getState().selection?.noteId === noteId) setSelection(null)
    },
    [noteId],
  )

  // Any scroll moves the text away from where the bar was placed.
  useEffect(() => {
    if (!barRect) return
    const hide = () => setBarRect(null)
    document.addEventListener('scroll', hide, true)
    return () => document.removeEventListener('scroll', hide, true)
  }, [barRect])

  // Links resolve, and backlinks count, within the project the article lies in, or the rest of the vault.
  const scope = useMemo(() => scopeOfPath(note?.path ?? '', projects), [note?.path, projects])
  const backlinkCount = useMemo(() => (note ? backlinks(note, notes, projects).length : 0), [note, notes, projects])
  const linkExists = useCallback((target: string) => resolveWikiLink(notes, target, scope) !== undefined, [notes, scope])
  const onOpenLink = useCallback((target: string) => openLinkTarget(target, scope), [scope])
  const folderId = note?.folderId
  const onMissingLinkClick = useCallback(
    (target: string) => {
      if (folderId !== undefined) createLinkedNote(target, folderId)
    },
    [folderId],
  )
  const onTagClick = useCallback(() => setRightSection('properties'), [])

  const captureSelection = useCallback(() => {
    const article = articleRef.current
    if (!article) return
    const found = selectionInside(article)
    if (!found) {
      setBarRect(null)
      return
    }
    setSelection({ noteId, text: found.text, from: 0, to: 0 })
    setBarRect(found.rect)
  }, [noteId])

  if (!note || note.trashedAt) {
    return <EmptyState title={text.articleMissing} description={text.articleMissingHint} />
  }

  const facts = articleFacts(note)
  const SelectionBar = registeredSelectionBar()

  return (
    <div className="article-reader">
      <header className="article-reader-header">
        <Badge tone="warning">{text.articleBadge}</Badge>
        <span className="article-reader-source" title={note.meta.source || note.path}>
          {note.meta.source || note.path}
        </span>
        <div className="article-reader-actions">
          <Button
            size="sm"
            variant="ghost"
            icon={Star}
            className={note.favorite ? 'article-reader-favorite is-on' : 'article-reader-favorite'}
            aria-pressed={note.favorite}
            onClick={() => toggleFavorite(note.id)}
          >
            {note.favorite ? text.unfavorite : text.favorite}
          </Button>
          <Button size="sm" variant="secondary" icon={PenLine} onClick={() => editArticle(note.id)}>
            {text.editArticle}
          </Button>
          <Button size="sm" variant="ghost" icon={Link2} onClick={() => setRightSection('backlinks')}>
            {text.backlinkCount(backlinkCount)}
          </Button>
        </div>
      </header>
      <article ref={articleRef} className="article-reader-body" onMouseUp={captureSelection} onKeyUp={captureSelection}>
        <h1 className="article-reader-title">{note.title}</h1>
        {facts.length > 0 && <div className="article-reader-facts">{facts.join(' · ')}</div>}
        {note.meta.summary && <div className="article-reader-summary">{note.meta.summary}</div>}
        <MarkdownView
          content={note.content}
          baseDir={dirName(note.path)}
          linkExists={linkExists}
          onOpenLink={onOpenLink}
          onMissingLinkClick={onMissingLinkClick}
          onTagClick={onTagClick}
        />
      </article>
      <p className="article-reader-hint">{text.closingHint}</p>
      {SelectionBar && barRect && <SelectionBar noteId={note.id} rect={barRect} />}
    </div>
  )
}

/** The view of a `reader` tab. */
export function ReaderTabView({ tab }: { tab: TabRecord }) {
  return <ArticleReader noteId={tab.refId ?? ''} />
}
