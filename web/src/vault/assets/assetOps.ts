// Attachments in the vault: uploading files, renaming them, reading them back, and the cleanup of
// attachments nothing references.
import { attachmentKind, attachmentUrl } from '../../reader/attachments'
import { isObject, requestJson, type Failure } from '../../service'
import { text } from './text'

export const MAX_UPLOAD_BYTES = 20 * 1024 * 1024

export const UPLOAD_ACCEPT =
  'image/*,audio/*,video/*,.pdf,.doc,.docx,.xls,.xlsx,.ppt,.pptx,.zip,.gz,.tar,.7z,.canvas,.excalidraw,.json,.csv,.txt'

const IMAGE_EXTENSION_BY_TYPE: Record<string, string> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/gif': 'gif',
  'image/webp': 'webp',
  'image/avif': 'avif',
  'image/svg+xml': 'svg',
  'image/bmp': 'bmp',
  'image/x-icon': 'ico',
}

/** A failed upload or rename; `status` is the HTTP status (or the one the check stands for). */
export class AssetUploadError extends Error {
  readonly status: number

  constructor(message: string, status: number) {
    super(message)
    this.name = 'AssetUploadError'
    this.status = status
  }
}

export interface UploadedAsset {
  rel: string
  name: string
  size: number
  mimeType: string
}

export interface RenamedAsset {
  rel: string
  name: string
  renamed: boolean
}

/** The image extension for a MIME type (parameters after `;` ignored), or null. */
export function imageExtensionForType(mimeType: string): string | null {
  const type = mimeType.split(';', 1)[0].trim().toLowerCase()
  return Object.hasOwn(IMAGE_EXTENSION_BY_TYPE, type) ? IMAGE_EXTENSION_BY_TYPE[type] : null
}

export function hasAttachmentExtension(name: string): boolean {
  return name !== '' && attachmentKind(name) !== null
}

const two = (n: number) => String(n).padStart(2, '0')

/** "Pasted image YYYYMMDD-HHMMSS.ext" in local time. */
export function pastedImageName(ext: string, now: Date = new Date()): string {
  const date = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`
  const time = `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`
  return text.pastedImage(`${date}-${time}`, ext)
}

/** Throws the `AssetUploadError` a file outside the upload limits deserves. */
export function validateUpload(file: Pick<File, 'name' | 'size' | 'type'>): void {
  if (file.size <= 0) throw new AssetUploadError(text.emptyFile, 400)
  if (file.size > MAX_UPLOAD_BYTES) throw new AssetUploadError(text.tooLarge, 413)
  if (!hasAttachmentExtension(file.name) && imageExtensionForType(file.type) === null) {
    throw new AssetUploadError(text.unsupported(file.name || text.unknownName), 415)
  }
}

/** The name a file is stored under: its own when it names an attachment, else a pasted-image name. */
export function uploadName(file: Pick<File, 'name' | 'type'>, now: Date = new Date()): string {
  if (hasAttachmentExtension(file.name)) return file.name
  return pastedImageName(imageExtensionForType(file.type) ?? 'png', now)
}

/** The name a board image is stored under, from the name it had and its MIME type. */
export function drawingImageName(storedName: string, mimeType: string, now: Date = new Date()): string {
  const last = storedName.slice(Math.max(storedName.lastIndexOf('/'), storedName.lastIndexOf('\\')) + 1)
  if (last && attachmentKind(last) === 'image') return last
  const ext = imageExtensionForType(mimeType)
  if (ext && last) {
    const dot = last.lastIndexOf('.')
    return `${dot > 0 ? last.slice(0, dot) : last}.${ext}`
  }
  return pastedImageName(ext ?? 'png', now)
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error(text.readFailed)))
    reader.onerror = () => reject(new Error(text.readFailed))
    reader.readAsDataURL(blob)
  })
}

function lastSegment(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1)
}

// A failure without any answer keeps the connection's own message; otherwise the body's error, or
// the operation's fallback with the status.
function failureText(failure: Failure, fallback: (status: number) => string): string {
  if (failure.status === 0) return failure.message
  const error = isObject(failure.body) ? failure.body.error : undefined
  return typeof error === 'string' && error.trim() !== '' ? error : fallback(failure.status)
}

/** The file an upload or rename answer names; a refusal or an answer without a path throws. */
function storedAsset(
  outcome: Awaited<ReturnType<typeof requestJson<unknown>>>,
  failed: (status: number) => string,
  noPath: string,
): { value: Record<string, unknown>; rel: string; name: string } {
  if (!outcome.ok) throw new AssetUploadError(failureText(outcome.failure, failed), outcome.failure.status)
  const value = isObject(outcome.value) ? outcome.value : {}
  if (typeof value.rel !== 'string' || value.rel === '') throw new AssetUploadError(noPath, 502)
  return { value, rel: value.rel, name: typeof value.name === 'string' && value.name ? value.name : lastSegment(value.rel) }
}

export async function uploadFile(file: File, dir?: string): Promise<UploadedAsset> {
  validateUpload(file)
  const dataURL = await readAsDataUrl(file)
  const body: Record<string, unknown> = { name: uploadName(file), dataURL }
  if (dir) body.dir = dir
  const { value, rel, name } = storedAsset(
    await requestJson<unknown>('/api/asset', { method: 'POST', body }),
    text.uploadFailedStatus,
    text.uploadNoPath,
  )
  return {
    rel,
    name,
    size: typeof value.size === 'number' && Number.isFinite(value.size) ? value.size : 0,
    mimeType: typeof value.mimeType === 'string' ? value.mimeType : '',
  }
}

export async function renameAsset(path: string, name: string): Promise<RenamedAsset> {
  const stored = storedAsset(
    await requestJson<unknown>('/api/asset/rename', { method: 'POST', body: { path, name } }),
    text.renameFailedStatus,
    text.renameNoPath,
  )
  return { rel: stored.rel, name: stored.name, renamed: stored.value.renamed === true }
}

/** The attachment's bytes as a data URL, or null when it cannot be read. */
export async function assetDataUrl(reference: string, from?: string): Promise<string | null> {
  try {
    // Attachments are bytes, not JSON, so this is the one read that goes around the JSON helpers.
    const res = await fetch(attachmentUrl(reference, from, 0), { cache: 'no-store' })
    if (!res.ok) return null
    return await readAsDataUrl(await res.blob())
  } catch (error) {
    if (error instanceof Error && error.message === text.readFailed) console.warn(text.readFailed, reference)
    return null
  }
}

const UNITS = ['B', 'KB', 'MB', 'GB']

/** "0 B", "512 B", "1.5 MB", "12 KB". */
export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B'
  let value = bytes
  let unit = 0
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024
    unit++
  }
  const shown = unit === 0 || value >= 10 ? String(Math.round(value)) : value.toFixed(1)
  return `${shown} ${UNITS[unit]}`
}

export interface Orphan {
  path: string
  name: string
  size: number
}

export interface OrphanScan {
  total: number
  scanned: { notes: number; assets: number }
  orphans: Orphan[]
}

export type AssetOutcome<T> = { ok: true; value: T } | { ok: false; error: string }

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0
}

export async function scanOrphans(): Promise<AssetOutcome<OrphanScan>> {
  const outcome = await requestJson<unknown>('/api/assets/orphans')
  if (!outcome.ok) return { ok: false, error: failureText(outcome.failure, text.scanFailedStatus) }
  const value = isObject(outcome.value) ? outcome.value : {}
  const orphans = (Array.isArray(value.orphans) ? value.orphans : [])
    .filter((o): o is Record<string, unknown> => isObject(o) && typeof o.path === 'string' && o.path !== '')
    .map((o) => ({
      path: o.path as string,
      name: typeof o.name === 'string' && o.name ? o.name : lastSegment(o.path as string),
      size: count(o.size),
    }))
  const scanned = isObject(value.scanned) ? value.scanned : {}
  return {
    ok: true,
    value: {
      total: typeof value.total === 'number' && Number.isFinite(value.total) ? value.total : orphans.length,
      scanned: { notes: count(scanned.notes), assets: count(scanned.assets) },
      orphans,
    },
  }
}

/** Moves the attachments into one trash batch; the value is the number of files it holds. */
export async function trashOrphans(paths: string[]): Promise<AssetOutcome<number>> {
  const outcome = await requestJson<unknown>('/api/assets/orphans/trash', { method: 'POST', body: { paths } })
  if (!outcome.ok) return { ok: false, error: failureText(outcome.failure, text.cleanupFailedStatus) }
  const batch = isObject(outcome.value) ? outcome.value.batch : undefined
  if (!isObject(batch)) return { ok: false, error: text.cleanupFailedStatus(200) }
  return { ok: true, value: count(batch.files) }
}
