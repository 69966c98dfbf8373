// What the views call: store operations plus the tabs, confirmations and toasts around them.
import { saveTabDraft } from '../app/saveTabDraft'
import { askConfirm, toast } from '../app/uiOps'
import { clearDraft, closeTab, openTab, setSaveState, setTabMode } from '../app/workspaceOps'
import { useWorkspaceStore, type EditorMode } from '../app/workspaceStore'
import { defaultFolderId } from './folders'
import {
  addVersion,
  createNote,
  deleteNote,
  restoreNote,
  restoreVersion,
  setSelection,
  touchNote,
} from './notesOps'
import { useNotesStore } from './notesStore'
import { DEFAULT_NOTE_TITLE } from './paths'
import { text } from './text'

export interface OpenNoteOptions {
  /** Force the reader (true) or the editor (false); by default articles open in the reader. */
  asReader?: boolean
  mode?: EditorMode
}

function noteById(id: string) {
  return useNotesStore.getState().notes.find((n) => n.id === id)
}

/** Opens or activates the note's tab. Returns the tab id, or null when the note cannot open. */
export function openNote(id: string, options: OpenNoteOptions = {}): string | null {
  const note = noteById(id)
  if (!note) {
    toast({ title: text.noteMissing, tone: 'error' })
    return null
  }
  if (note.trashedAt) {
    toast({ title: text.noteInTrash, description: text.noteInTrashHint, tone: 'error' })
    return null
  }
  const asReader = options.asReader ?? note.type === 'article'
  const kind = asReader ? 'reader' : 'note'
  const mode = options.mode ?? useWorkspaceStore.getState().editorMode
  const tabId = openTab(kind, id, note.title, undefined, undefined, mode)
  // An explicit mode also applies to a tab that was already open.
  if (kind === 'note' && options.mode) setTabMode(tabId, options.mode)
  touchNote(id)
  setSelection(null)
  return tabId
}

export function editArticle(id: string): string | null {
  closeTab(`reader:${id}`)
  return openNote(id, { asReader: false, mode: 'edit' })
}

function activeNoteFolder(): string | undefined {
  const { tabs, activeTabId } = useWorkspaceStore.getState()
  const tab = tabs.find((t) => t.id === activeTabId)
  if (!tab || (tab.kind !== 'note' && tab.kind !== 'reader') || !tab.refId) return undefined
  return noteById(tab.refId)?.folderId
}

/** The folder a new note or board goes into when none is named. */
export function folderForNewNote(folderId?: string): string {
  return folderId ?? activeNoteFolder() ?? defaultFolderId(useNotesStore.getState().folders)
}

export function newNote(folderId?: string): string {
  const id = createNote({ folderId: folderForNewNote(folderId) })
  openTab('note', id, DEFAULT_NOTE_TITLE, undefined, undefined, 'edit')
  setSaveState('saved')
  return id
}

function closeTabsOf(noteId: string): void {
  for (const tab of useWorkspaceStore.getState().tabs) {
    if (tab.refId === noteId) closeTab(tab.id)
  }
}

export function trashNote(id: string): void {
  const note = noteById(id)
  if (!note) {
    toast({ title: text.noteMissing, tone: 'error' })
    return
  }
  askConfirm({
    title: text.trashAsk(note.title),
    description: text.trashAskHint,
    confirmLabel: text.trashConfirm,
    tone: 'danger',
    onConfirm: () => {
      // The note may have gone while the dialog was open (a disk change, an emptied trash).
      const current = noteById(id)
      if (!current) {
        toast({ title: text.noteMissing, tone: 'error' })
        return
      }
      const title = current.title
      // What was typed goes along into the trash, so restoring brings it back.
      for (const tab of useWorkspaceStore.getState().tabs) if (tab.refId === id) saveTabDraft(tab.id)
      deleteNote(id)
      closeTabsOf(id)
      toast({ title: text.trashed, description: text.quotedTitle(title) })
    },
  })
}

export function restoreFromTrash(id: string): void {
  if (!noteById(id)) {
    toast({ title: text.noteMissing, tone: 'error' })
    return
  }
  restoreNote(id)
  toast({ title: text.restored, tone: 'success' })
}

export function restoreNoteVersion(noteId: string, versionId: string): void {
  const note = noteById(noteId)
  const version = useNotesStore.getState().versions.find((v) => v.id === versionId && v.noteId === noteId)
  if (!note || !version) {
    toast({ title: text.versionMissing, tone: 'error' })
    return
  }
  askConfirm({
    title: text.versionAsk(version.revision),
    description: text.versionAskHint,
    confirmLabel: text.versionConfirm,
    tone: 'danger',
    onConfirm: () => {
      if (!noteById(noteId)) {
        toast({ title: text.versionMissing, tone: 'error' })
        return
      }
      for (const tab of useWorkspaceStore.getState().tabs) {
        if (tab.kind === 'note' && tab.refId === noteId) clearDraft(tab.id)
      }
      addVersion(noteId, 'user', text.versionSnapshot)
      restoreVersion(noteId, versionId, version)
      const title = noteById(noteId)?.title ?? note.title
      toast({ title: text.versionRestored, description: text.versionRestoredHint(title, version.revision), tone: 'success' })
    },
  })
}
