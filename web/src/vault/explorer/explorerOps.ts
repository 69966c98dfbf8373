// What the explorer does to notes and folders: moves with their checks and toasts, new notes and
// folders, inline rename, drops, and the context menus with their pickers.
import { Copy, FilePlus, FolderInput, FolderPlus, FolderOpen, PenTool, Star, Trash2, TextCursorInput } from 'lucide-react'
import { useShellFeeds } from '../../app/shell/feeds'
import { askConfirm, cancelRename, openContextMenu, startRename, toast } from '../../app/uiOps'
import type { ContextMenuItem } from '../../app/uiStore'
import { newBoard } from '../../drawing/boardActions'
import {
  backlinks,
  compareFolders,
  createFolder,
  defaultFolderId,
  findInbox,
  folderPath,
  moveFolder,
  moveNote,
  newNote,
  openNote,
  outgoingNotes,
  renameFolder,
  renameNote,
  scopeOfPath,
  toggleFavorite,
  trashNote,
  useNotesStore,
  type Folder,
  type NoteScope,
} from '../index'
import { deleteFolderToTrash } from '../trash/trashActions'
import { PICKER_INDENT, text } from './text'

export const NOTE_DRAG_TYPE = 'application/quob-note'
export const FOLDER_DRAG_TYPE = 'application/quob-folder'

const notes = () => useNotesStore.getState().notes
const folders = () => useNotesStore.getState().folders
const projects = () => useShellFeeds.getState().projects

function sameScope(a: NoteScope, b: NoteScope): boolean {
  if (a.kind !== b.kind) return false
  return a.kind === 'vault' || (b.kind === 'project' && a.path === b.path)
}

function moveNoteNow(noteId: string, folderId: string, folderName: string): void {
  moveNote(noteId, folderId)
  const title = notes().find((n) => n.id === noteId)?.title
  toast({ title: text.movedTo(folderName), description: title, tone: 'success' })
}

/**
 * Moves a note into a folder. Leaving its scope cuts the links resolved inside it, so a move
 * that would cut some asks first.
 */
export function moveNoteTo(noteId: string, folderId: string): void {
  const note = notes().find((n) => n.id === noteId)
  const target = folders().find((f) => f.id === folderId)
  if (!note || !target || note.folderId === folderId) return
  const known = projects()
  const from = scopeOfPath(note.path, known)
  const to = scopeOfPath(folderPath(folders(), folderId), known)
  const cut = sameScope(from, to) ? 0 : backlinks(note, notes(), known).length + outgoingNotes(note, notes(), known).length
  if (cut === 0) {
    moveNoteNow(noteId, folderId, target.name)
    return
  }
  askConfirm({
    title: text.crossScopeAsk(target.name, cut),
    description: text.crossScopeAskHint,
    confirmLabel: text.crossScopeConfirm,
    onConfirm: () => {
      if (notes().some((n) => n.id === noteId) && folders().some((f) => f.id === folderId)) moveNoteNow(noteId, folderId, target.name)
    },
  })
}

export function moveFolderTo(folderId: string, parentId: string | null): void {
  const folder = folders().find((f) => f.id === folderId)
  if (!folder || folderId === parentId || folder.parentId === parentId) return
  if (!moveFolder(folderId, parentId)) {
    toast({ title: text.folderMoveRefused, description: text.folderMoveRefusedHint, tone: 'error' })
    return
  }
  toast({ title: text.folderMoved(folder.name), tone: 'success' })
}

/** What a drop onto a folder row does with the dragged note or folder. */
export function dropOnFolder(folderId: string, data: Pick<DataTransfer, 'getData'>): void {
  const noteId = data.getData(NOTE_DRAG_TYPE)
  if (noteId) {
    moveNoteTo(noteId, folderId)
    return
  }
  const draggedFolder = data.getData(FOLDER_DRAG_TYPE)
  if (draggedFolder && draggedFolder !== folderId) moveFolderTo(draggedFolder, folderId)
}

export function carriesExplorerItem(types: readonly string[]): boolean {
  return types.includes(NOTE_DRAG_TYPE) || types.includes(FOLDER_DRAG_TYPE)
}

/** The inbox, else the first folder: where the header's and background's new notes go. */
export function primaryFolderId(): string | null {
  const list = folders()
  return findInbox(list)?.id ?? list[0]?.id ?? null
}

export function newNoteIn(folderId?: string | null): string {
  return newNote(folderId ?? defaultFolderId(folders()))
}

export function newFolderIn(parentId: string | null): string {
  const id = createFolder(parentId)
  startRename(id)
  return id
}

/** Ends an inline rename with the typed name; an empty name changes nothing. */
export function commitRename(nodeId: string, value: string): void {
  const name = value.trim()
  if (name !== '') {
    if (notes().some((n) => n.id === nodeId)) renameNote(nodeId, name)
    else renameFolder(nodeId, name)
  }
  cancelRename()
}

export async function copyNotePath(noteId: string): Promise<void> {
  const note = notes().find((n) => n.id === noteId)
  if (!note) return
  try {
    await navigator.clipboard.writeText(note.path)
    toast({ title: text.pathCopied, description: note.path, tone: 'success' })
  } catch {
    toast({ title: text.copyFailed, description: note.path, tone: 'error' })
  }
}

/** Folders in tree order with their depth: siblings by folder order, parents before children. */
export function foldersInTreeOrder(list: readonly Folder[]): { folder: Folder; depth: number }[] {
  const byParent = new Map<string | null, Folder[]>()
  for (const folder of list) {
    const siblings = byParent.get(folder.parentId) ?? []
    siblings.push(folder)
    byParent.set(folder.parentId, siblings)
  }
  for (const siblings of byParent.values()) siblings.sort(compareFolders)
  const out: { folder: Folder; depth: number }[] = []
  const seen = new Set<string>()
  const walk = (parentId: string | null, depth: number) => {
    for (const folder of byParent.get(parentId) ?? []) {
      if (seen.has(folder.id)) continue
      seen.add(folder.id)
      out.push({ folder, depth })
      walk(folder.id, depth + 1)
    }
  }
  walk(null, 0)
  return out
}

const indented = (name: string, depth: number) => PICKER_INDENT.repeat(depth) + name

function noTargetItem(): ContextMenuItem {
  return { id: 'none', label: text.noTarget, disabled: true, onSelect: () => {} }
}

export interface MenuPlace {
  x: number
  y: number
}

function backItem(back: () => void): ContextMenuItem {
  return { id: 'back', label: text.back, keepOpen: true, onSelect: back }
}

export function moveNotePickerItems(noteId: string, back: () => void): ContextMenuItem[] {
  const note = notes().find((n) => n.id === noteId)
  const candidates = foldersInTreeOrder(folders()).filter(({ folder }) => folder.id !== note?.folderId)
  const items = candidates.map(({ folder, depth }) => ({
    id: `to-${folder.id}`,
    label: indented(folder.name, depth),
    onSelect: () => moveNoteTo(noteId, folder.id),
  }))
  return [backItem(back), ...(items.length ? items : [noTargetItem()])]
}

function isInside(list: readonly Folder[], folderId: string, ancestorId: string): boolean {
  let id: string | null = folderId
  for (let step = 0; id !== null && step < 64; step++) {
    if (id === ancestorId) return true
    id = list.find((f) => f.id === id)?.parentId ?? null
  }
  return false
}

export function moveFolderPickerItems(folderId: string, back: () => void): ContextMenuItem[] {
  const list = folders()
  const folder = list.find((f) => f.id === folderId)
  const items: ContextMenuItem[] = []
  if (folder && folder.parentId !== null) {
    items.push({ id: 'to-root', label: text.moveToRoot, onSelect: () => moveFolderTo(folderId, null) })
  }
  for (const { folder: target, depth } of foldersInTreeOrder(list)) {
    if (isInside(list, target.id, folderId)) continue
    const current = target.id === folder?.parentId
    items.push({
      id: `to-${target.id}`,
      label: indented(target.name, depth),
      hint: current ? text.currentPlace : undefined,
      disabled: current,
      onSelect: () => moveFolderTo(folderId, target.id),
    })
  }
  return [backItem(back), ...(items.length ? items : [noTargetItem()])]
}

export function backgroundMenuItems(): ContextMenuItem[] {
  return [
    { id: 'root-new-note', label: text.rootNewNote, icon: FilePlus, onSelect: () => void newNoteIn(primaryFolderId()) },
    { id: 'root-new-drawing', label: text.rootNewDrawing, icon: PenTool, onSelect: () => void newBoard(primaryFolderId() ?? undefined) },
    { id: 'root-new-folder', label: text.rootNewFolder, icon: FolderPlus, onSelect: () => void newFolderIn(null) },
  ]
}

export function noteMenuItems(noteId: string, place: MenuPlace): ContextMenuItem[] {
  const note = notes().find((n) => n.id === noteId)
  if (!note) return []
  const reopen = () => openContextMenu({ ...place, items: noteMenuItems(noteId, place) })
  return [
    { id: 'open', label: text.open, icon: FolderOpen, onSelect: () => void openNote(noteId) },
    { id: 'rename', label: text.rename, icon: TextCursorInput, hint: text.renameHint, onSelect: () => startRename(noteId) },
    { id: 'favorite', label: note.favorite ? text.unfavorite : text.favorite, icon: Star, onSelect: () => toggleFavorite(noteId) },
    {
      id: 'move',
      label: text.moveTo,
      icon: FolderInput,
      keepOpen: true,
      onSelect: () => openContextMenu({ ...place, items: moveNotePickerItems(noteId, reopen) }),
    },
    { id: 'copy', label: text.copyPath, icon: Copy, onSelect: () => void copyNotePath(noteId) },
    { id: 'delete', label: text.trash, icon: Trash2, danger: true, onSelect: () => trashNote(noteId) },
  ]
}

export function folderMenuItems(folderId: string, place: MenuPlace): ContextMenuItem[] {
  const folder = folders().find((f) => f.id === folderId)
  if (!folder) return []
  const system = !!folder.kind
  const reopen = () => openContextMenu({ ...place, items: folderMenuItems(folderId, place) })
  return [
    { id: 'new-note', label: text.folderNewNote, icon: FilePlus, onSelect: () => void newNoteIn(folderId) },
    { id: 'new-drawing', label: text.folderNewDrawing, icon: PenTool, onSelect: () => void newBoard(folderId) },
    { id: 'new-folder', label: text.folderNewFolder, icon: FolderPlus, onSelect: () => void newFolderIn(folderId) },
    { id: 'rename', label: text.rename, icon: TextCursorInput, disabled: system, onSelect: () => startRename(folderId) },
    {
      id: 'move',
      label: text.moveTo,
      icon: FolderInput,
      disabled: system,
      keepOpen: true,
      onSelect: () => openContextMenu({ ...place, items: moveFolderPickerItems(folderId, reopen) }),
    },
    { id: 'delete', label: text.deleteFolder, icon: Trash2, danger: true, disabled: system, onSelect: () => deleteFolderToTrash(folderId) },
  ]
}
