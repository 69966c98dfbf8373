import { X } from 'lucide-react'
import { useMemo, type ReactNode } from 'react'
import { boardElementCount } from '../../vault/board'
import { noteWordCount } from '../../vault/lists'
import { openNote, restoreNoteVersion } from '../../vault/noteActions'
import { backlinks, outgoingNotes, referenceList } from '../../vault/relations'
import { useNoteVersions, useNotes } from '../../vault/selectors'
import type { Note } from '../../vault/types'
import { formatDateTime } from '../time'
import { Badge } from '../ui/Badge'
import { Button } from '../ui/Button'
import { EmptyState } from '../ui/EmptyState'
import { IconButton } from '../ui/IconButton'
import { SegmentedControl } from '../ui/SegmentedControl'
import { setRightSection, toggleRight } from '../workspaceOps'
import { useWorkspaceStore, type RightSection } from '../workspaceStore'
import { useShellFeeds } from './feeds'
import { digits, useFocusNote } from './focusNote'
import { text } from './text'

const SECTIONS: { value: RightSection; label: string }[] = [
  { value: 'properties', label: text.sections.properties },
  { value: 'backlinks', label: text.sections.backlinks },
  { value: 'related', label: text.sections.related },
  { value: 'agent', label: text.sections.agent },
]

const VERSION_LIMIT = 5

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="shell-props__row">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  )
}

function useRelations(note: Note) {
  const notes = useNotes()
  const projects = useShellFeeds((s) => s.projects)
  return useMemo(
    () => ({ back: backlinks(note, notes, projects), out: outgoingNotes(note, notes, projects) }),
    [note, notes, projects],
  )
}

function Properties({ note }: { note: Note }) {
  const { back } = useRelations(note)
  const versions = useNoteVersions(note.id).slice(0, VERSION_LIMIT)
  const drawing = note.type === 'drawing'
  const origin = note.meta.source ? (note.meta.author ? `${note.meta.source} · ${note.meta.author}` : note.meta.source) : text.localOrigin
  return (
    <div className="shell-props">
      <div className="shell-props__title">{note.title}</div>
      <div className="shell-props__path">{note.path}</div>
      <dl>
        <Row label={text.rowType}>{text.typeLabels[note.type] ?? text.typeLabels.note}</Row>
        {drawing ? (
          <Row label={text.rowElements}>{text.elements(digits(boardElementCount(note.content)), note.revision)}</Row>
        ) : (
          <Row label={text.rowWords}>{text.words(digits(noteWordCount(note)), note.revision)}</Row>
        )}
        <Row label={text.rowTags}>
          {note.tags.length === 0 ? (
            text.none
          ) : (
            <span className="shell-props__tags">
              {note.tags.map((tag) => (
                <Badge key={tag} tone="accent">
                  #{tag}
                </Badge>
              ))}
            </span>
          )}
        </Row>
        <Row label={text.rowLinks}>{text.links(referenceList(note).length, back.length)}</Row>
        <Row label={text.rowCreated}>{formatDateTime(note.createdAt)}</Row>
        <Row label={text.rowUpdated}>{formatDateTime(note.updatedAt)}</Row>
        <Row label={text.rowSource}>{origin}</Row>
        <Row label={text.rowVersions}>
          {versions.length === 0 ? (
            text.noVersions
          ) : (
            <ul className="shell-props__versions">
              {versions.map((v) => (
                <li key={v.id} title={text.versionTip(v.summary, formatDateTime(v.at))}>
                  <span>{text.version(v.revision, v.summary)}</span>
                  <Button size="sm" variant="ghost" aria-label={text.restoreTo(v.revision)} onClick={() => restoreNoteVersion(note.id, v.id)}>
                    {text.restore}
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </Row>
      </dl>
    </div>
  )
}

function LinkList({ heading, notes, empty }: { heading: string; notes: Note[]; empty: string }) {
  return (
    <section className="shell-links" aria-label={heading}>
      <h3>{heading}</h3>
      {notes.length === 0 ? (
        <p className="shell-links__empty">{empty}</p>
      ) : (
        <ul>
          {notes.map((n) => (
            <li key={n.id}>
              <button type="button" onClick={() => openNote(n.id)}>
                {n.title}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  )
}

function Backlinks({ note }: { note: Note }) {
  const { back, out } = useRelations(note)
  return (
    <div>
      <LinkList heading={text.backlinksHeading(back.length)} notes={back} empty={text.backlinksEmpty} />
      <LinkList heading={text.outgoingHeading(out.length)} notes={out} empty={text.outgoingEmpty} />
    </div>
  )
}

export function RightPanel() {
  const section = useWorkspaceStore((s) => s.layout.rightSection)
  const note = useFocusNote()
  let body: ReactNode
  if (!note) {
    body = (
      <>
        <EmptyState title={text.noNoteTitle} description={text.noNoteDescription} />
        {section === 'agent' && <EmptyState title={text.sections.agent} description={text.agentPending} />}
      </>
    )
  } else if (section === 'properties') body = <Properties note={note} />
  else if (section === 'backlinks') body = <Backlinks note={note} />
  else if (section === 'related') body = <EmptyState title={text.sections.related} description={text.relatedPending} />
  else body = <EmptyState title={text.sections.agent} description={text.agentPending} />

  return (
    <aside className="shell-right" aria-label={text.sections[section]}>
      <div className="shell-right__header">
        <SegmentedControl value={section} options={SECTIONS} onChange={setRightSection} />
        <IconButton icon={X} label={text.collapseRight} onClick={() => toggleRight(false)} />
      </div>
      <div className="shell-right__body">{body}</div>
    </aside>
  )
}
