// How notes and folders are named and where their files lie in the vault.
import { isDrawingDocument } from './board'
import type { Folder, Note } from './types'

/** Guards every walk up the folder tree against cycles in damaged records. */
export const MAX_FOLDER_DEPTH = 64

export const DEFAULT_NOTE_TITLE = '未命名笔记'
export const DEFAULT_FOLDER_NAME = '新建文件夹'
export const DEFAULT_VAULT_NAME = 'Tolvaren Research'
export const DEFAULT_VAULT_ROOT = '~/Knowledge/Tolvaren'

type FolderLookup = ReadonlyMap<string, Folder> | readonly Folder[]

function lookup(folders: FolderLookup, id: string): Folder | undefined {
  if (folders instanceof Map) return folders.get(id)
  return (folders as readonly Folder[]).find((f) => f.id === id)
}

/** The folder and its ancestors, listed from the root down. */
export function folderChain(folders: FolderLookup, folderId: string | null): Folder[] {
  const chain: Folder[] = []
  let id = folderId
  for (let step = 0; id !== null && step < MAX_FOLDER_DEPTH; step++) {
    const folder = lookup(folders, id)
    if (!folder) break
    chain.push(folder)
    id = folder.parentId
  }
  return chain.reverse()
}

export function folderPath(folders: FolderLookup, folderId: string | null): string {
  return folderChain(folders, folderId)
    .map((f) => f.name)
    .join('/')
}

export function noteExtension(content: string, currentPath = ''): string {
  if (isDrawingDocument(content)) return '.excalidraw.md'
  if (currentPath.toLowerCase().endsWith('.excalidraw')) return '.excalidraw'
  return '.md'
}

export function notePath(folders: FolderLookup, folderId: string, title: string, extension: string): string {
  const dir = folderPath(folders, folderId)
  return dir ? `${dir}/${title}${extension}` : `${title}${extension}`
}

/** The path a note should have now, from its folder, title and content. */
export function rebuiltPath(folders: FolderLookup, note: Pick<Note, 'folderId' | 'title' | 'content' | 'path'>): string {
  return notePath(folders, note.folderId, note.title, noteExtension(note.content, note.path))
}

/**
 * Characters no file system accepts in a name become blanks. A name of only `.` or `..` would
 * make the note's path climb out of its folder, so it counts as no name.
 */
export function cleanName(name: string): string {
  const clean = name
    .replace(/[\\/:*?"<>|]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
  // A name with a leading dot would be a hidden file or folder on disk, which the vault leaves out.
  return clean.replace(/^[.\s]+/, '')
}

function firstFree(base: string, taken: Set<string>): string {
  if (!taken.has(base.toLowerCase())) return base
  for (let n = 2; ; n++) {
    const candidate = `${base} ${n}`
    if (!taken.has(candidate.toLowerCase())) return candidate
  }
}

/** A title no other live note of the folder has, compared without case. */
export function uniqueTitle(
  notes: readonly Note[],
  folderId: string,
  wanted: string,
  excludeId?: string,
  fallback = DEFAULT_NOTE_TITLE,
): string {
  const base = cleanName(wanted) || fallback
  const taken = new Set<string>()
  for (const note of notes) {
    if (note.folderId === folderId && !note.trashedAt && note.id !== excludeId) taken.add(note.title.toLowerCase())
  }
  return firstFree(base, taken)
}

/** A name no sibling folder under the same parent has, compared without case. */
export function uniqueFolderName(
  folders: readonly Folder[],
  parentId: string | null,
  wanted: string,
  excludeId?: string,
): string {
  const base = cleanName(wanted) || DEFAULT_FOLDER_NAME
  const taken = new Set<string>()
  for (const folder of folders) {
    if (folder.parentId === parentId && folder.id !== excludeId) taken.add(folder.name.toLowerCase())
  }
  return firstFree(base, taken)
}

/** True when a folder segment (any but the last) starts with `_`, as project sources do. */
export function inUnderscoreFolder(path: string): boolean {
  const segments = path.split('/')
  return segments.slice(0, -1).some((s) => s.startsWith('_'))
}

/** A file in the service's trash: `_trash/{batch}/…`. */
export function isTrashPath(path: string): boolean {
  const segments = path.split('/')
  return segments.length >= 2 && segments[0] === '_trash'
}

/** Where a trashed file lay before, or null when the trash path is too short to say. */
export function formerPath(trashPath: string): string | null {
  const segments = trashPath.split('/')
  if (segments[0] !== '_trash' || segments.length < 3) return null
  return segments.slice(2).join('/')
}

export function dirName(path: string): string {
  const slash = path.lastIndexOf('/')
  return slash === -1 ? '' : path.slice(0, slash)
}

export function titleFromPath(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1)
  const match = /(\.excalidraw\.md|\.excalidraw|\.md)$/i.exec(name)
  return match ? name.slice(0, name.length - match[1].length) : name
}

/** The note's location on disk, for display, in the separator style of the vault root. */
export function absoluteNotePath(root: string, relativePath: string): string {
  const base = root.replace(/[\\/]+$/, '')
  if (root.includes('\\')) return `${base}\\${relativePath.replace(/\//g, '\\')}`
  return `${base}/${relativePath}`
}

/** The vault's last path segment, or the demonstration name without a vault. */
export function vaultDisplayName(root: string | null | undefined): string {
  if (!root) return DEFAULT_VAULT_NAME
  const segments = root.split(/[\\/]+/).filter(Boolean)
  return segments.at(-1) ?? root
}
