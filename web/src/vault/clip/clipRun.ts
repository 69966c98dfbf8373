// Clipping addresses one after another through the service, and what the dialog reports after.
import { isObject, requestJson } from '../../service'
import { upsertVaultNote, type VaultFile } from '../index'
import { text } from './text'

export type ClipStatus = 'queued' | 'running' | 'done' | 'duplicate' | 'invalid' | 'failed' | 'stopped'

export interface ClipItem {
  key: string
  url: string
  status: ClipStatus
  message?: string
  title?: string
  noteId?: string
  /** The note that already holds this address. */
  existing?: { id: string; title?: string }
  /** The service offered to save the address as a to-read stub. */
  canStub?: boolean
}

export type ClipAnswer =
  | { kind: 'done'; note: VaultFile }
  | { kind: 'duplicate'; existing: { id: string; title?: string } }
  | { kind: 'failed'; message: string; canStub: boolean }
  | { kind: 'aborted' }

export type ClipFn = (url: string, allowStub: boolean, signal: AbortSignal) => Promise<ClipAnswer>

function vaultFileOf(value: unknown): VaultFile | null {
  if (!isObject(value)) return null
  const { id, path, title, content, meta, mtimeMs } = value
  if (typeof id !== 'string' || id === '' || typeof path !== 'string' || path === '' || typeof content !== 'string') return null
  return {
    id,
    path,
    title: typeof title === 'string' ? title : '',
    content,
    meta: isObject(meta) ? meta : {},
    mtimeMs: typeof mtimeMs === 'number' ? mtimeMs : 0,
  }
}

/** One POST `/api/clip`. */
export const clipAddress: ClipFn = async (url, allowStub, signal) => {
  const outcome = await requestJson<unknown>('/api/clip', { method: 'POST', body: { url, allowStub }, signal })
  if (outcome.ok) {
    const note = vaultFileOf(isObject(outcome.value) ? outcome.value.note : undefined)
    return note ? { kind: 'done', note } : { kind: 'failed', message: text.clipFailed, canStub: false }
  }
  const { failure } = outcome
  if (failure.aborted || signal.aborted) return { kind: 'aborted' }
  const body = isObject(failure.body) ? failure.body : {}
  const existing = body.existing
  if (failure.status === 409 && isObject(existing) && typeof existing.id === 'string' && existing.id !== '') {
    return { kind: 'duplicate', existing: { id: existing.id, title: typeof existing.title === 'string' ? existing.title : undefined } }
  }
  const error = typeof body.error === 'string' && body.error.trim() !== '' ? body.error : ''
  const message = error || (failure.status === 0 ? failure.message : text.fetchFailedStatus(failure.status)) || text.clipFailed
  return { kind: 'failed', message, canStub: body.canStub === true }
}

export interface ClipRunOptions {
  allowStub: boolean
  signal: AbortSignal
  clip?: ClipFn
  /** Called with the whole list after every change. */
  onChange: (items: ClipItem[]) => void
  /** Called before each item with the count done so far and the number queued at the start. */
  onProgress?: (done: number, total: number) => void
}

export interface ClipRunResult {
  items: ClipItem[]
  /** Items that reached an answer (done, duplicate or failed) during this run. */
  finished: number
}

/** Clips the queued items strictly in order; a stop ends the run and marks the rest stopped. */
export async function runClips(start: ClipItem[], options: ClipRunOptions): Promise<ClipRunResult> {
  const clip = options.clip ?? clipAddress
  let items = start
  const update = (key: string, fields: Partial<ClipItem>) => {
    items = items.map((item) => (item.key === key ? { ...item, ...fields } : item))
    options.onChange(items)
  }
  const queue = start.filter((item) => item.status === 'queued').map((item) => item.key)
  let finished = 0
  for (let index = 0; index < queue.length; index++) {
    if (options.signal.aborted) break
    options.onProgress?.(index, queue.length)
    const key = queue[index]
    const url = items.find((item) => item.key === key)!.url
    update(key, { status: 'running', message: undefined })
    const answer = await clip(url, options.allowStub, options.signal)
    if (answer.kind === 'aborted') break
    finished++
    if (answer.kind === 'done') {
      upsertVaultNote(answer.note)
      update(key, { status: 'done', title: answer.note.title || undefined, noteId: answer.note.id, canStub: false })
    } else if (answer.kind === 'duplicate') {
      update(key, { status: 'duplicate', existing: answer.existing, title: answer.existing.title })
    } else {
      update(key, { status: 'failed', message: answer.message || text.clipFailed, canStub: answer.canStub })
    }
  }
  if (items.some((item) => item.status === 'running' || item.status === 'queued')) {
    items = items.map((item) => (item.status === 'running' || item.status === 'queued' ? { ...item, status: 'stopped', message: text.stopped } : item))
    options.onChange(items)
  }
  options.onProgress?.(queue.length, queue.length)
  return { items, finished }
}

export interface ClipSummary {
  title: string
  description?: string
  tone: 'default' | 'success' | 'error'
}

/** The toast after a run, counted over the whole list. */
export function clipSummary(items: readonly ClipItem[]): ClipSummary | null {
  const done = items.filter((i) => i.status === 'done')
  const duplicates = items.filter((i) => i.status === 'duplicate').length
  const failed = items.filter((i) => i.status === 'failed' || i.status === 'invalid').length
  if (done.length + duplicates + failed === 0) return null
  if (done.length === 1 && duplicates === 0 && failed === 0) {
    return { title: text.clippedOne, description: done[0].title, tone: 'success' }
  }
  const parts: string[] = []
  if (done.length) parts.push(text.summaryClipped(done.length))
  if (duplicates) parts.push(text.summaryExisting(duplicates))
  if (failed) parts.push(text.summaryFailed(failed))
  return {
    title: text.clipDone,
    description: parts.join(text.summarySeparator),
    tone: done.length > 0 ? 'success' : duplicates > 0 ? 'default' : 'error',
  }
}

export function itemStatusText(item: ClipItem): string {
  return item.message || text.status[item.status]
}
