// Every change to notes, folders and versions goes through these functions; each is one store
// update, so subscribers (views, persistence, the vault connection) see one consistent result.
import { makeId, nowIso } from '../app/ids'
import { deriveNote } from './derive'
import { compareFolders, defaultFolderId, ensureFolderChain, ensureInbox, FolderIndex } from './folders'
import {
  DEFAULT_FOLDER_NAME,
  DEFAULT_NOTE_TITLE,
  dirName,
  folderPath,
  formerPath,
  isTrashPath,
  MAX_FOLDER_DEPTH,
  noteExtension,
  notePath,
  rebuiltPath,
  titleFromPath,
  uniqueFolderName,
  uniqueTitle,
} from './paths'
import { initialNotesState, useNotesStore, type NotesState } from './notesStore'
import { folderForVaultFile, metaFromFront, noteFromVaultFile, vaultFileType } from './vaultNotes'
import type { Folder, Note, NoteMeta, NoteType, NoteVersion, Selection, VaultFile, VersionSource } from './types'

const set = useNotesStore.setState
const get = useNotesStore.getState

const TRASH_FOLDER = '_trash'

/** The version list is capped so a long-lived snapshot stays small. */
export const MAX_VERSIONS = 60

function findNote(s: NotesState, id: string): Note | undefined {
  return s.notes.find((n) => n.id === id)
}

function findFolder(s: NotesState, id: string | null): Folder | undefined {
  return id === null ? undefined : s.folders.find((f) => f.id === id)
}

function expand(s: NotesState, folderId: string | null): void {
  const folder = findFolder(s, folderId)
  if (folder) folder.collapsed = false
}

/** Ids of the folder and everything below it. */
function subtreeIds(folders: readonly Folder[], rootId: string): Set<string> {
  const ids = new Set([rootId])
  let frontier = [rootId]
  for (let depth = 0; frontier.length > 0 && depth < MAX_FOLDER_DEPTH; depth++) {
    const next: string[] = []
    for (const folder of folders) {
      if (folder.parentId !== null && frontier.includes(folder.parentId) && !ids.has(folder.id)) {
        ids.add(folder.id)
        next.push(folder.id)
      }
    }
    frontier = next
  }
  return ids
}

/**
 * Rebuilds the paths of the notes filed in the given folders. Files in the service's trash keep
 * their path: it says where they can be restored from.
 */
function rebuildPaths(s: NotesState, folderIds: Set<string>): void {
  const byId = new Map(s.folders.map((f) => [f.id, f]))
  for (const note of s.notes) {
    if (!folderIds.has(note.folderId) || isTrashPath(note.path)) continue
    note.path = rebuiltPath(byId, note)
  }
}

export interface CreateNoteOptions {
  folderId?: string
  title?: string
  content?: string
  type?: NoteType
  /** Title used when none is given; boards use their own. */
  fallbackTitle?: string
}

export function createNote(options: CreateNoteOptions = {}): string {
  const id = makeId('note')
  set((s) => {
    const folderId =
      options.folderId && findFolder(s, options.folderId) ? options.folderId : defaultFolderId(s.folders)
    const fallback = options.fallbackTitle ?? DEFAULT_NOTE_TITLE
    const title = uniqueTitle(s.notes, folderId, options.title ?? fallback, undefined, fallback)
    const content = options.content ?? ''
    const now = nowIso()
    const note: Note = {
      id,
      title,
      path: notePath(s.folders, folderId, title, noteExtension(content)),
      folderId,
      content,
      type: options.type ?? 'note',
      tags: [],
      links: [],
      embeds: [],
      meta: {},
      createdAt: now,
      updatedAt: now,
      lastOpenedAt: now,
      revision: 1,
      favorite: false,
    }
    s.notes.push(deriveNote(note))
    expand(s, folderId)
  })
  return id
}

export function createFolder(parentId: string | null, name = DEFAULT_FOLDER_NAME): string {
  const id = makeId('folder')
  set((s) => {
    const parent = parentId !== null && findFolder(s, parentId) ? parentId : null
    s.folders.push({
      id,
      name: uniqueFolderName(s.folders, parent, name),
      parentId: parent,
      order: s.folders.filter((f) => f.parentId === parent).length,
      collapsed: false,
    })
    expand(s, parent)
  })
  return id
}

export function renameNote(id: string, title: string): void {
  if (!title.trim()) return
  set((s) => {
    const note = findNote(s, id)
    if (!note) return
    note.title = uniqueTitle(s.notes, note.folderId, title, note.id)
    note.path = rebuiltPath(s.folders, note)
    note.updatedAt = nowIso()
  })
}

export function renameFolder(id: string, name: string): void {
  if (!name.trim()) return
  set((s) => {
    const folder = findFolder(s, id)
    if (!folder || folder.kind) return
    folder.name = uniqueFolderName(s.folders, folder.parentId, name, folder.id)
    rebuildPaths(s, subtreeIds(s.folders, folder.id))
  })
}

export function deleteNote(id: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note) return
    const now = nowIso()
    note.previousFolderId = note.folderId
    note.trashedAt = now
    note.updatedAt = now
  })
}

export function restoreNote(id: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note) return
    if (isTrashPath(note.path)) {
      const former = formerPath(note.path) ?? note.path.slice(note.path.lastIndexOf('/') + 1)
      note.folderId = ensureFolderChain(s.folders, dirName(former))
      note.title = uniqueTitle(s.notes, note.folderId, titleFromPath(former), note.id)
      note.path = notePath(s.folders, note.folderId, note.title, noteExtension(note.content, former))
    } else {
      if (note.previousFolderId && findFolder(s, note.previousFolderId)) note.folderId = note.previousFolderId
      // Another note may have taken the name while this one lay in the trash.
      note.title = uniqueTitle(s.notes, note.folderId, note.title, note.id)
      note.path = rebuiltPath(s.folders, note)
    }
    delete note.trashedAt
    delete note.previousFolderId
    note.updatedAt = nowIso()
  })
}

export function emptyTrash(): void {
  set((s) => {
    const removed = new Set(s.notes.filter((n) => n.trashedAt).map((n) => n.id))
    if (removed.size === 0) return
    s.notes = s.notes.filter((n) => !removed.has(n.id))
    s.versions = s.versions.filter((v) => !removed.has(v.noteId))
    if (s.selection && removed.has(s.selection.noteId)) s.selection = null
  })
}

export function deleteFolder(id: string): void {
  set((s) => {
    const folder = findFolder(s, id)
    if (!folder || folder.kind) return
    const affected = subtreeIds(s.folders, id)
    s.folders = s.folders.filter((f) => f.id !== id)
    const target = folder.parentId ?? defaultFolderId(s.folders)
    for (const child of s.folders) {
      if (child.parentId === id) child.parentId = folder.parentId
    }
    for (const note of s.notes) {
      if (note.folderId !== id) continue
      note.folderId = target
      if (!note.trashedAt) note.title = uniqueTitle(s.notes, target, note.title, note.id)
    }
    affected.delete(id)
    affected.add(target)
    rebuildPaths(s, affected)
  })
}

export function moveNote(id: string, folderId: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note || !findFolder(s, folderId)) return
    note.folderId = folderId
    note.title = uniqueTitle(s.notes, folderId, note.title, note.id)
    note.path = rebuiltPath(s.folders, note)
    note.updatedAt = nowIso()
    expand(s, folderId)
  })
}

/** Whether `folderId` is `ancestorId` or lies below it. */
function isWithin(folders: readonly Folder[], folderId: string | null, ancestorId: string): boolean {
  let id = folderId
  for (let step = 0; id !== null && step < MAX_FOLDER_DEPTH; step++) {
    if (id === ancestorId) return true
    id = folders.find((f) => f.id === id)?.parentId ?? null
  }
  return false
}

/** Returns false when the move would put a folder inside itself, or the folder cannot move. */
export function moveFolder(id: string, parentId: string | null): boolean {
  const { folders } = get()
  if (isWithin(folders, parentId, id)) return false
  const folder = folders.find((f) => f.id === id)
  if (!folder || folder.kind) return false
  if (parentId !== null && !folders.some((f) => f.id === parentId)) return false
  set((s) => {
    const draft = findFolder(s, id)!
    draft.order = s.folders.filter((f) => f.parentId === parentId && f.id !== id).length
    draft.parentId = parentId
    rebuildPaths(s, subtreeIds(s.folders, id))
  })
  return true
}

/** The id of the folder at a vault folder path, creating the missing folders of the chain. */
export function ensureFolderPath(path: string): string {
  let id = ''
  set((s) => {
    id = ensureFolderChain(s.folders, path.replace(/^\/+|\/+$/g, ''))
  })
  return id
}

export function toggleFolder(id: string): void {
  set((s) => {
    const folder = findFolder(s, id)
    if (folder) folder.collapsed = !folder.collapsed
  })
}

export function updateContent(id: string, content: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note) return
    note.content = content
    note.updatedAt = nowIso()
    note.revision += 1
    deriveNote(note)
  })
}

/** Merges fields into the note's meta; a field given as undefined is removed. */
export function setNoteMeta(id: string, fields: Partial<Record<keyof NoteMeta, unknown>>): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note) return
    const meta = note.meta as Record<string, unknown>
    for (const [key, value] of Object.entries(fields)) {
      if (value === undefined || value === null) delete meta[key]
      else meta[key] = value
    }
    note.updatedAt = nowIso()
  })
}

export function toggleFavorite(id: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (note) note.favorite = !note.favorite
  })
}

export function touchNote(id: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (note) note.lastOpenedAt = nowIso()
  })
}

export function setSelection(selection: Selection | null): void {
  set({ selection })
}

export function addVersion(noteId: string, source: VersionSource, summary: string): void {
  set((s) => {
    const note = findNote(s, noteId)
    if (!note) return
    s.versions.unshift({
      id: makeId('ver'),
      noteId,
      revision: note.revision,
      title: note.title,
      content: note.content,
      source,
      summary,
      at: nowIso(),
    })
    if (s.versions.length > MAX_VERSIONS) s.versions.length = MAX_VERSIONS
  })
}

/**
 * `record` is the version as the caller read it: taking a snapshot just before may have pushed
 * the oldest version out of the capped list, and the restore must still happen.
 */
export function restoreVersion(noteId: string, versionId: string, record?: NoteVersion): void {
  set((s) => {
    const note = findNote(s, noteId)
    const listed = s.versions.find((v) => v.id === versionId && v.noteId === noteId)
    const version = listed ?? (record?.id === versionId && record.noteId === noteId ? record : undefined)
    if (!note || !version) return
    note.content = version.content
    note.updatedAt = nowIso()
    note.revision += 1
    deriveNote(note)
  })
}

/** An approved agent change: the new text, plus a version recording the approval. */
export function applyApprovedContent(noteId: string, content: string, summary: string): void {
  set((s) => {
    const note = findNote(s, noteId)
    if (!note) return
    const now = nowIso()
    note.content = content
    note.updatedAt = now
    note.revision += 1
    deriveNote(note)
    s.versions.unshift({
      id: makeId('ver'),
      noteId,
      revision: note.revision,
      title: note.title,
      content,
      source: 'approval',
      summary,
      at: now,
    })
  })
}

export function markSaved(): void {
  set({ lastSavedAt: nowIso() })
}

/** Replaces notes and folders with the vault's, keeping what only the client knows. */
export function hydrateFromVault(files: readonly VaultFile[], folderPaths: readonly string[] = []): void {
  const { notes, folders } = get()
  const previous = new Map(notes.map((n) => [n.id, n]))
  const byId = new Map(folders.map((f) => [f.id, f]))
  const collapsed = new Map<string, boolean>()
  for (const folder of folders) collapsed.set(folderPath(byId, folder.id), folder.collapsed)

  const index = new FolderIndex([])
  for (const raw of folderPaths) {
    const path = raw.replace(/^\/+|\/+$/g, '')
    // The service's trash is no folder of the tree: its files are listed under the inbox.
    if (path && path.split('/')[0] !== TRASH_FOLDER) ensureFolderChain(index, path, collapsed)
  }
  ensureInbox(index)

  const now = nowIso()
  const nextNotes = files.map((file) =>
    noteFromVaultFile(file, folderForVaultFile(index, file.path, collapsed), previous.get(file.id), now),
  )
  // Built outside a draft: a large vault would otherwise pay for proxying every record.
  set({ notes: nextNotes, folders: index.folders, selection: null })
}

export function upsertVaultNote(file: VaultFile): void {
  set((s) => {
    const note = findNote(s, file.id)
    if (!note) {
      s.notes = s.notes.filter((n) => n.path !== file.path)
      s.notes.push(noteFromVaultFile(file, folderForVaultFile(s.folders, file.path)))
      return
    }
    const m = file.meta ?? {}
    const now = nowIso()
    note.title = file.title
    note.path = file.path
    note.content = file.content
    note.type = vaultFileType(file)
    note.favorite = m.favorite === true
    if (typeof m.created === 'string') note.createdAt = m.created
    note.meta = metaFromFront(m)
    note.folderId = folderForVaultFile(s.folders, file.path)
    note.updatedAt =
      typeof file.mtimeMs === 'number' && Number.isFinite(file.mtimeMs) && file.mtimeMs > 0
        ? new Date(file.mtimeMs).toISOString()
        : now
    note.revision += 1
    if (m.trashed === true) note.trashedAt = note.trashedAt ?? now
    else delete note.trashedAt
    deriveNote(note)
  })
}

export function applyVaultContent(id: string, content: string): void {
  set((s) => {
    const note = findNote(s, id)
    if (!note || note.content === content) return
    note.content = content
    note.updatedAt = nowIso()
    note.revision += 1
    deriveNote(note)
  })
}

export function removeVaultNote(id: string): void {
  set((s) => {
    if (!findNote(s, id)) return
    s.notes = s.notes.filter((n) => n.id !== id)
    s.versions = s.versions.filter((v) => v.noteId !== id)
    if (s.selection?.noteId === id) s.selection = null
  })
}

export function resetNotes(): void {
  set(initialNotesState(), true)
}

export { resetNotes as reset }

/** Folders under a parent, in display order. */
export function childFolders(folders: readonly Folder[], parentId: string | null): Folder[] {
  return folders.filter((f) => f.parentId === parentId).sort(compareFolders)
}
