import { useShallow } from 'zustand/react/shallow'
import { useNotesStore, type NotesState } from './notesStore'
import type { Note } from './types'

const selectNotes = (s: NotesState) => s.notes
const selectFolders = (s: NotesState) => s.folders
const selectVersions = (s: NotesState) => s.versions
const selectSelection = (s: NotesState) => s.selection
const selectLastSavedAt = (s: NotesState) => s.lastSavedAt

export const useNotes = () => useNotesStore(selectNotes)
export const useFolders = () => useNotesStore(selectFolders)
export const useVersions = () => useNotesStore(selectVersions)
export const useSelection = () => useNotesStore(selectSelection)
export const useLastSavedAt = () => useNotesStore(selectLastSavedAt)

export const useNote = (id: string | null | undefined): Note | undefined =>
  useNotesStore((s) => (id ? s.notes.find((n) => n.id === id) : undefined))

export const useNoteTitle = (id: string | null | undefined): string =>
  useNotesStore((s) => (id ? (s.notes.find((n) => n.id === id)?.title ?? '') : ''))

/** Versions of one note, newest first. */
export const useNoteVersions = (noteId: string | null | undefined) =>
  useNotesStore(useShallow((s) => (noteId ? s.versions.filter((v) => v.noteId === noteId) : [])))
