// Records of the knowledge model. The snapshot, the vault connection and every view share them.

export type NoteType = 'note' | 'article' | 'knowledge' | 'drawing'

export const NOTE_TYPES: readonly NoteType[] = ['note', 'article', 'knowledge', 'drawing']

export interface NoteMeta {
  excalidrawPlugin?: 'parsed'
  source?: string
  author?: string
  url?: string
  publishedAt?: string
  readMinutes?: number
  summary?: string
}

export interface Note {
  id: string
  title: string
  /** Vault-relative, `/`-separated: folder names, then title and extension. */
  path: string
  folderId: string
  content: string
  type: NoteType
  /** Derived from the content: lower-cased tag names. */
  tags: string[]
  /** Derived from the content: wiki-link targets. */
  links: string[]
  /** Derived from the content: embed targets. Absent on records from older snapshots. */
  embeds?: string[]
  meta: NoteMeta
  createdAt: string
  updatedAt: string
  revision: number
  favorite: boolean
  lastOpenedAt?: string
  trashedAt?: string
  previousFolderId?: string
}

export type FolderKind = 'inbox'

export interface Folder {
  id: string
  name: string
  parentId: string | null
  order: number
  collapsed: boolean
  kind?: FolderKind
}

export type VersionSource = 'user' | 'agent' | 'approval'

export interface NoteVersion {
  id: string
  noteId: string
  revision: number
  title: string
  content: string
  source: VersionSource
  summary: string
  at: string
}

/** Text selected in an editor or the reader; the reader reports offsets 0 and 0. */
export interface Selection {
  noteId: string
  text: string
  from: number
  to: number
}

/** A note as the service reports it. `meta` is the file's front matter. */
export interface VaultFile {
  id: string
  path: string
  title: string
  content: string
  meta?: Record<string, unknown>
  mtimeMs: number
}
