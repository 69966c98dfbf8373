// Checking what the service reports before it reaches the stores: a record without the fields
// the notes store reads is dropped rather than turned into a broken note.
import { fnv1a, titleFromPath, vaultMetaText, type Note, type VaultFile } from '../vault'
import { isObject } from './request'

export function finiteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value)
}

/** A vault file record, or null when the value lacks an id, a path or the content. */
export function parseVaultFile(value: unknown): VaultFile | null {
  if (!isObject(value)) return null
  const { id, path, content, title, meta, mtimeMs } = value
  if (typeof id !== 'string' || id === '' || typeof path !== 'string' || path === '' || typeof content !== 'string') return null
  return {
    id,
    path,
    content,
    title: typeof title === 'string' && title !== '' ? title : titleFromPath(path),
    meta: isObject(meta) ? meta : {},
    mtimeMs: finiteNumber(mtimeMs) ? mtimeMs : 0,
  }
}

export interface VaultListing {
  files: VaultFile[]
  folders: string[]
  vault?: string
}

/** The answer of GET `/api/vault`, or null when it has no list of files. */
export function parseVaultListing(value: unknown): VaultListing | null {
  if (!isObject(value) || !Array.isArray(value.files)) return null
  const files: VaultFile[] = []
  for (const raw of value.files) {
    const file = parseVaultFile(raw)
    if (file) files.push(file)
  }
  const folders = Array.isArray(value.folders) ? value.folders.filter((f): f is string => typeof f === 'string') : []
  const vault = typeof value.vault === 'string' && value.vault !== '' ? value.vault : undefined
  return { files, folders, vault }
}

/** `current` of a 409 answer: the file's text and time on disk. */
export function parseConflictCurrent(value: unknown): { content: string; mtimeMs: number | undefined } | null {
  if (!isObject(value) || typeof value.content !== 'string') return null
  return { content: value.content, mtimeMs: finiteNumber(value.mtimeMs) ? value.mtimeMs : undefined }
}

/** What the connection believes the disk holds for one note. */
export interface Baseline {
  path: string
  hash: number
  /** The canonical meta text when the baseline was taken, or empty to force one more write. */
  meta: string
  /** The file time the service last reported; absent until it reports one. */
  mtimeMs: number | undefined
  /** The service stored the last write somewhere other than the path the client asked for. */
  movedByService?: boolean
}

export interface Fingerprint {
  hash: number
  meta: string
}

// Notes are immutable records, so an unchanged note keeps its object and its fingerprint: a pass
// over a large vault hashes only the notes that changed since the last pass.
const fingerprints = new WeakMap<Note, Fingerprint>()

export function fingerprint(note: Note): Fingerprint {
  let print = fingerprints.get(note)
  if (!print) {
    print = { hash: fnv1a(note.content), meta: vaultMetaText(note) }
    fingerprints.set(note, print)
  }
  return print
}

export function inSync(note: Note, baseline: Baseline | undefined): boolean {
  if (!baseline) return false
  const print = fingerprint(note)
  return baseline.path === note.path && baseline.hash === print.hash && baseline.meta === print.meta
}

/** A baseline from a reported file; `note` is the store's note for it after the change, if any. */
export function baselineFromFile(file: VaultFile, note: Note | undefined): Baseline {
  return {
    path: file.path,
    hash: fnv1a(file.content),
    meta: note ? fingerprint(note).meta : '',
    mtimeMs: file.mtimeMs > 0 ? file.mtimeMs : undefined,
  }
}
