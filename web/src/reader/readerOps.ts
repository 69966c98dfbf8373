// What the article reader does with wiki links: open the note a target stands for, or create it.
import { toast } from '../app/uiOps'
import { createNote, openNote, resolveWikiLink, useNotesStore, type NoteScope } from '../vault'
import { text } from './text'

export function openLinkTarget(target: string, scope: NoteScope): void {
  const note = resolveWikiLink(useNotesStore.getState().notes, target, scope)
  if (note) openNote(note.id)
}

/** Creates the note a missing link names, in the given folder, and opens it. */
export function createLinkedNote(target: string, folderId: string): string {
  const title = target.trim()
  const id = createNote({ folderId, title, content: `# ${title}\n\n` })
  openNote(id)
  toast({ title: text.noteCreated(title), tone: 'success' })
  return id
}
