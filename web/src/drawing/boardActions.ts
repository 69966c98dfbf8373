// Board actions the palette, the explorer and the board tab run: new board, import, convert.
// They reach the notes store, tabs and toasts, so they stay out of the storage index.
import { toast } from '../app/uiOps'
import { openTab, setSaveState } from '../app/workspaceOps'
import { folderForNewNote } from '../vault/noteActions'
import { addVersion, createNote, renameNote, setNoteMeta, updateContent } from '../vault/notesOps'
import { useNotesStore } from '../vault/notesStore'
import { convertBoard } from './convert'
import { chooseBoardFile, prepareBoardImport } from './importBoard'
import { emptyBoardContent } from './newBoard'
import { drawingText as text } from './text'
import type { BoardMode } from './types'

function noteById(id: string) {
  return useNotesStore.getState().notes.find((n) => n.id === id)
}

function openBoard(id: string): void {
  openTab('note', id, noteById(id)?.title, undefined, undefined, 'edit')
  setSaveState('saved')
}

/** Creates an empty board in the given folder, else the active note's, and opens it. */
export function newBoard(folderId?: string): string {
  const id = createNote({
    folderId: folderForNewNote(folderId),
    title: text.newBoardTitle,
    fallbackTitle: text.newBoardTitle,
    content: emptyBoardContent(),
    type: 'drawing',
  })
  openBoard(id)
  return id
}

/** Asks for a board file and files it as a new native board; returns its id, or null. */
export async function importBoard(pick = chooseBoardFile): Promise<string | null> {
  const file = await pick()
  if (!file) return null
  const prepared = prepareBoardImport(file.name, file.text)
  if (!prepared.ok) {
    toast({ title: text.importFailed, description: prepared.error, tone: 'error' })
    return null
  }
  const id = createNote({ folderId: folderForNewNote(), title: prepared.title, content: prepared.content, type: 'drawing' })
  openBoard(id)
  toast({ title: text.imported, description: text.importedCount(prepared.elementCount) })
  return id
}

/**
 * Rewrites a board in the other layout after a version snapshot. A body that does not parse is
 * left alone, so a damaged file is never overwritten by a guess.
 */
export function convertNoteBoard(noteId: string, target: BoardMode): boolean {
  const note = noteById(noteId)
  if (!note) return false
  const converted = convertBoard(note.content, target)
  if (!converted) {
    toast({ title: target === 'envelope' ? text.alreadyEnvelope : text.alreadyNative, description: text.notConverted })
    return false
  }
  addVersion(noteId, 'user', text.convertSnapshot)
  updateContent(noteId, converted.content)
  setNoteMeta(noteId, { excalidrawPlugin: converted.excalidrawPlugin })
  // The title stays; renaming to it recomputes the path, whose extension follows the layout.
  renameNote(noteId, note.title)
  toast({
    title: target === 'envelope' ? text.convertedToEnvelope : text.convertedToNative,
    description: noteById(noteId)?.path,
  })
  return true
}
