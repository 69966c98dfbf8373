import { create } from 'zustand'
import { immer } from 'zustand/middleware/immer'
import type { Folder, Note, NoteVersion, Selection } from './types'

export interface NotesState {
  /** In list order: the order links resolve in and the vault connection writes in. */
  notes: Note[]
  folders: Folder[]
  /** Newest first. */
  versions: NoteVersion[]
  selection: Selection | null
  /** ISO time of the last draft save, or null. */
  lastSavedAt: string | null
}

export interface SeedContent {
  notes: Note[]
  folders: Folder[]
}

let seed: () => SeedContent = () => ({ notes: [], folders: [] })

/**
 * The demonstration content lives with the persistence code; it registers itself here so the
 * store module does not depend on it. Called once, at module load of that content.
 */
export function registerSeedContent(factory: () => SeedContent): void {
  seed = factory
  useNotesStore.setState(initialNotesState(), true)
}

export function initialNotesState(): NotesState {
  const { notes, folders } = seed()
  return { notes, folders, versions: [], selection: null, lastSavedAt: null }
}

// State only: the operations that change it live in notesOps.ts.
export const useNotesStore = create<NotesState>()(immer(() => initialNotesState()))
