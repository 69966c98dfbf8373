import { ArrowUpRight, FileText, Shapes } from 'lucide-react'
import type { KeyboardEvent } from 'react'
import { boardElementCount } from '../drawing'
import { excerpt, openNote, resolveWikiLink, useNotesStore, type Note } from '../vault'
import { DrawingPreview } from './DrawingPreview'
import { text } from './text'

export interface NoteEmbedProps {
  /** The embed target as written. */
  title: string
  /** Shown instead of the note's title when given. */
  label?: string
  inline?: boolean
}

const BLOCK_EXCERPT_LENGTH = 220

// Embeds resolve over the whole vault, not the note's scope: an embed names one exact note.
const useEmbeddedNote = (title: string): Note | undefined => useNotesStore((s) => resolveWikiLink(s.notes, title))

function openOnKey(event: KeyboardEvent, id: string) {
  if (event.key !== 'Enter' && event.key !== ' ') return
  event.preventDefault()
  openNote(id)
}

export function NoteEmbed({ title, label, inline = false }: NoteEmbedProps) {
  const note = useEmbeddedNote(title)
  if (!note) {
    return (
      <span className="note-embed-missing" title={text.noteEmbedMissing(title)}>
        {`![[${title}]]`}
      </span>
    )
  }
  const drawing = note.type === 'drawing'
  const Icon = drawing ? Shapes : FileText
  const shown = label || note.title
  const opener = {
    role: 'button',
    tabIndex: 0,
    title: text.openNoteEmbed(title),
    onClick: () => openNote(note.id),
    onKeyDown: (event: KeyboardEvent) => openOnKey(event, note.id),
  } as const

  if (inline) {
    return (
      <span className="note-embed-inline" data-type={drawing ? 'drawing' : 'note'} {...opener}>
        <Icon size={13} aria-hidden />
        <span>{shown}</span>
      </span>
    )
  }

  const summary = drawing ? '' : excerpt(note.content, BLOCK_EXCERPT_LENGTH)
  return (
    <figure className="note-embed" data-state={drawing ? 'drawing' : 'note'} {...opener}>
      <div className="note-embed-head">
        <Icon size={15} aria-hidden />
        <span className="note-embed-title">{shown}</span>
        {drawing && <span className="note-embed-meta">{text.drawingElements(boardElementCount(note.content))}</span>}
        <ArrowUpRight className="note-embed-open" size={14} aria-hidden />
      </div>
      <div className="note-embed-body">
        {drawing ? (
          <DrawingPreview code={note.content} />
        ) : (
          <p className={summary ? 'note-embed-excerpt' : 'note-embed-excerpt note-embed-empty'}>{summary || text.emptyNote}</p>
        )}
      </div>
    </figure>
  )
}
