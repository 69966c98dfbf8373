// Notes built from, and compared with, the files the service reports.
import { isDrawingDocument } from './board'
import { deriveNote } from './derive'
import { ensureFolderChain, ensureInbox, type FolderIndex } from './folders'
import { dirName, isTrashPath } from './paths'
import { NOTE_TYPES, type Folder, type Note, type NoteMeta, type NoteType, type VaultFile } from './types'

const STRING_META = ['source', 'author', 'url', 'publishedAt', 'summary'] as const

function nonEmptyString(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined
}

function fileTypeOf(meta: Record<string, unknown>): NoteType {
  const type = meta.type
  return typeof type === 'string' && (NOTE_TYPES as readonly string[]).includes(type) ? (type as NoteType) : 'note'
}

/** The note type a file stands for; an untyped board body is a drawing. */
export function vaultFileType(file: Pick<VaultFile, 'content' | 'meta'>): NoteType {
  const type = fileTypeOf(file.meta ?? {})
  return type === 'note' && isDrawingDocument(file.content) ? 'drawing' : type
}

export function metaFromFront(meta: Record<string, unknown>): NoteMeta {
  const out: NoteMeta = {}
  if (meta['excalidraw-plugin'] === 'parsed') out.excalidrawPlugin = 'parsed'
  for (const key of STRING_META) {
    const value = nonEmptyString(meta[key])
    if (value !== undefined) out[key] = value
  }
  if (typeof meta.readMinutes === 'number') out.readMinutes = meta.readMinutes
  return out
}

function fileTime(mtimeMs: unknown): string | undefined {
  if (typeof mtimeMs !== 'number' || !Number.isFinite(mtimeMs) || mtimeMs <= 0) return undefined
  return new Date(mtimeMs).toISOString()
}

export function noteFromVaultFile(file: VaultFile, folderId: string, previous?: Note, now = new Date().toISOString()): Note {
  const m = file.meta ?? {}
  const note: Note = {
    id: file.id,
    title: file.title,
    path: file.path,
    folderId,
    content: file.content,
    type: vaultFileType(file),
    tags: [],
    links: [],
    embeds: [],
    meta: metaFromFront(m),
    createdAt: typeof m.created === 'string' ? m.created : (previous?.createdAt ?? now),
    updatedAt: fileTime(file.mtimeMs) ?? previous?.updatedAt ?? now,
    revision: previous?.revision ?? 1,
    favorite: m.favorite === true,
  }
  if (previous?.lastOpenedAt) note.lastOpenedAt = previous.lastOpenedAt
  if (m.trashed === true) note.trashedAt = previous?.trashedAt ?? now
  return deriveNote(note)
}

/** Trashed files are filed under the inbox; every other file under its directory's folder. */
export function folderForVaultFile(
  folders: Folder[] | FolderIndex,
  path: string,
  collapsedByPath?: ReadonlyMap<string, boolean>,
): string {
  if (isTrashPath(path)) return ensureInbox(folders)
  return ensureFolderChain(folders, dirName(path), collapsedByPath)
}

/** The front matter the client sends with a write, in a stable key order. */
export function vaultMeta(note: Note): Record<string, unknown> {
  const out: Record<string, unknown> = {}
  if (!isDrawingDocument(note.content)) out.type = note.type
  if (note.meta.excalidrawPlugin) out['excalidraw-plugin'] = note.meta.excalidrawPlugin
  out.created = note.createdAt
  if (note.favorite) out.favorite = true
  if (note.trashedAt) out.trashed = true
  for (const [key, value] of Object.entries(note.meta)) {
    if (value !== undefined && value !== null) out[key] = value
  }
  return out
}

/** The canonical meta text the vault connection keeps in its baselines. */
export function vaultMetaText(note: Note): string {
  return JSON.stringify(vaultMeta(note))
}

interface CanonicalProps {
  type: NoteType | null
  excalidrawPlugin: 'parsed' | null
  created: string
  favorite: boolean
  trashed: boolean
  source: string | null
  author: string | null
  url: string | null
  publishedAt: string | null
  readMinutes: number | null
  summary: string | null
}

function canonicalText(props: CanonicalProps): string {
  // Spelled out so the key order never depends on how the object was built.
  const { type, excalidrawPlugin, created, favorite, trashed, source, author, url, publishedAt, readMinutes, summary } =
    props
  return JSON.stringify({ type, excalidrawPlugin, created, favorite, trashed, source, author, url, publishedAt, readMinutes, summary })
}

export function noteCanonicalProps(note: Note): string {
  return canonicalText({
    type: isDrawingDocument(note.content) ? null : note.type,
    excalidrawPlugin: note.meta.excalidrawPlugin ?? null,
    created: note.createdAt,
    favorite: note.favorite === true,
    trashed: !!note.trashedAt,
    source: nonEmptyString(note.meta.source) ?? null,
    author: nonEmptyString(note.meta.author) ?? null,
    url: nonEmptyString(note.meta.url) ?? null,
    publishedAt: nonEmptyString(note.meta.publishedAt) ?? null,
    readMinutes: typeof note.meta.readMinutes === 'number' ? note.meta.readMinutes : null,
    summary: nonEmptyString(note.meta.summary) ?? null,
  })
}

export function fileCanonicalProps(file: VaultFile, note: Note): string {
  const m = file.meta ?? {}
  const front = metaFromFront(m)
  return canonicalText({
    type: isDrawingDocument(file.content) ? null : fileTypeOf(m),
    excalidrawPlugin: front.excalidrawPlugin ?? null,
    created: typeof m.created === 'string' ? m.created : note.createdAt,
    favorite: m.favorite === true,
    trashed: m.trashed === true,
    source: front.source ?? null,
    author: front.author ?? null,
    url: front.url ?? null,
    publishedAt: front.publishedAt ?? null,
    readMinutes: front.readMinutes ?? null,
    summary: front.summary ?? null,
  })
}

/** True when writing the note would change the file: its text, its place or its properties. */
export function noteDiffersFromFile(note: Note, file: VaultFile): boolean {
  return note.content !== file.content || note.path !== file.path || noteCanonicalProps(note) !== fileCanonicalProps(file, note)
}
