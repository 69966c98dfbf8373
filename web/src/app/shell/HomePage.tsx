import { FilePlus2, Network, Search } from 'lucide-react'
import { useMemo } from 'react'
import { useNavigate } from 'react-router-dom'
import { favoriteNotes, recentNotes } from '../../vault/lists'
import { newNote, openNote } from '../../vault/noteActions'
import { vaultDisplayName } from '../../vault/paths'
import { useNotes } from '../../vault/selectors'
import type { Note } from '../../vault/types'
import { formatDateTime, formatRelativeTime } from '../time'
import { openPalette } from '../uiOps'
import { Button } from '../ui/Button'
import { useWorkspaceStore } from '../workspaceStore'
import { text } from './text'

const LIST_LIMIT = 4

function NoteList({ title, notes, empty, meta }: { title: string; notes: Note[]; empty: string; meta: (note: Note) => { line: string; tip?: string } }) {
  return (
    <section className="shell-home__list" aria-label={title}>
      <h2 className="shell-home__list-title">{title}</h2>
      {notes.length === 0 ? (
        <p className="shell-home__empty">{empty}</p>
      ) : (
        <ul>
          {notes.map((note) => {
            const info = meta(note)
            return (
              <li key={note.id}>
                <button type="button" className="shell-home__entry" title={info.tip} onClick={() => openNote(note.id)}>
                  <span className="shell-home__entry-title">{note.title}</span>
                  <span className="shell-home__entry-meta">{info.line}</span>
                </button>
              </li>
            )
          })}
        </ul>
      )}
    </section>
  )
}

export function HomePage() {
  const navigate = useNavigate()
  const notes = useNotes()
  const root = useWorkspaceStore((s) => (s.vault.mode === 'local' ? undefined : s.vault.root))
  const recent = useMemo(() => recentNotes(notes, LIST_LIMIT), [notes])
  const favorites = useMemo(() => favoriteNotes(notes).slice(0, LIST_LIMIT), [notes])

  return (
    <div className="shell-home">
      <div className="shell-home__column">
        <div className="shell-home__vault">{text.homeVault(vaultDisplayName(root))}</div>
        <h1 className="shell-home__heading">{text.homeHeading}</h1>
        <p className="shell-home__lead">
          {text.homeLead}
          <kbd className="shell-kbd">Ctrl+J</kbd>
          {text.homeLeadEnd}
        </p>
        <div className="shell-home__actions">
          <Button variant="primary" icon={FilePlus2} onClick={() => newNote()}>
            {text.newNote}
          </Button>
          <Button icon={Search} onClick={() => openPalette('')}>
            {text.homeSearch}
          </Button>
          <Button icon={Network} onClick={() => navigate('/graph')}>
            {text.homeGraph}
          </Button>
        </div>
        <div className="shell-home__lists">
          <NoteList
            title={text.recent}
            notes={recent}
            empty={text.recentEmpty}
            meta={(note) => ({ line: `${note.path} · ${formatRelativeTime(note.lastOpenedAt ?? '')}` })}
          />
          <NoteList
            title={text.favorites}
            notes={favorites}
            empty={text.favoritesEmpty}
            meta={(note) => ({ line: formatRelativeTime(note.updatedAt), tip: text.lastChanged(formatDateTime(note.updatedAt)) })}
          />
        </div>
      </div>
    </div>
  )
}
