// The one way the client talks to the service's JSON API. Every call goes to a relative URL under
// `/api/` on the page's origin; failures come back as values carrying the text the user reads.
import { text } from './text'

export interface Failure {
  /** The HTTP status, or 0 when no answer arrived. */
  status: number
  /** The body's `error` text, else "HTTP {status}". */
  message: string
  /** The parsed JSON body of the answer, or null when it was unreadable or absent. */
  body: unknown
  /** Set when the caller's signal ended the request; nothing should be shown then. */
  aborted?: boolean
}

export type Outcome<T> = { ok: true; value: T } | { ok: false; failure: Failure }

/** A failed vault call; `current` is the competing state a 409 carries. */
export class ServiceError extends Error {
  readonly status: number
  readonly current: unknown
  readonly body: unknown

  constructor(failure: Failure) {
    super(failure.message)
    this.name = 'ServiceError'
    this.status = failure.status
    this.body = failure.body
    this.current = isObject(failure.body) ? failure.body.current : undefined
  }
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** What the user reads for a failed answer. */
export function failureMessage(status: number, body: unknown): string {
  const error = isObject(body) ? body.error : undefined
  if (typeof error === 'string' && error.trim() !== '') return error
  return text.httpStatus(status)
}

/** The message of anything a caller caught. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message
  if (typeof error === 'string' && error) return error
  return text.serviceUnreachable
}

/**
 * True for a 404 from an endpoint family the client relies on: the running service is older than
 * the client, and the user should restart it.
 */
export function isOutdatedService(failure: Failure): boolean {
  return failure.status === 404
}

/** `path?key=value&…` with every value URI-component-encoded; absent values are left out. */
export function withQuery(path: string, params: Record<string, string | number | boolean | undefined | null>): string {
  const parts: string[] = []
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null) continue
    parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`)
  }
  return parts.length ? `${path}?${parts.join('&')}` : path
}

/** A path segment made from an id, so `/` or `?` inside it cannot change the route. */
export function idSegment(id: string): string {
  return encodeURIComponent(id)
}

async function readBody(res: Response): Promise<unknown> {
  try {
    const raw = await res.text()
    return raw.trim() === '' ? null : (JSON.parse(raw) as unknown)
  } catch {
    return null
  }
}

function unreachable(signal?: AbortSignal): Failure {
  const failure: Failure = { status: 0, message: text.serviceUnreachable, body: null }
  if (signal?.aborted) failure.aborted = true
  return failure
}

export interface RequestOptions {
  method?: string
  /** Serialised as JSON; absent means no body. */
  body?: unknown
  /** Defaults to `no-store` for reads: every list the client reads must be fresh. */
  cache?: RequestCache
  signal?: AbortSignal
  headers?: Record<string, string>
  /** Lets the request outlive the page; for writes sent while it unloads. */
  keepalive?: boolean
}

/** Sends one request and reads its JSON answer. Never throws. */
export async function requestJson<T>(url: string, options: RequestOptions = {}): Promise<Outcome<T>> {
  const method = options.method ?? 'GET'
  const init: RequestInit = {
    method,
    headers: { 'content-type': 'application/json', ...options.headers },
  }
  if (options.body !== undefined) init.body = JSON.stringify(options.body)
  const cache = options.cache ?? (method === 'GET' ? 'no-store' : undefined)
  if (cache) init.cache = cache
  if (options.signal) init.signal = options.signal
  if (options.keepalive) init.keepalive = true

  let res: Response
  try {
    res = await fetch(url, init)
  } catch {
    return { ok: false, failure: unreachable(options.signal) }
  }
  const body = await readBody(res)
  if (res.ok) return { ok: true, value: body as T }
  return { ok: false, failure: { status: res.status, message: failureMessage(res.status, body), body } }
}

/** A fresh read. */
export function getJson<T>(url: string, options: Omit<RequestOptions, 'method' | 'body'> = {}): Promise<Outcome<T>> {
  return requestJson<T>(url, options)
}

/** A state-changing call with an optional JSON body. */
export function sendJson<T>(
  method: 'POST' | 'PUT' | 'PATCH' | 'DELETE',
  url: string,
  body?: unknown,
  options: Omit<RequestOptions, 'method' | 'body'> = {},
): Promise<Outcome<T>> {
  return requestJson<T>(url, { ...options, method, body })
}

/** Like `requestJson`, but a failure is thrown as a `ServiceError`. */
export async function vaultRequest<T>(url: string, options: RequestOptions = {}): Promise<T> {
  const outcome = await requestJson<T>(url, options)
  if (!outcome.ok) throw new ServiceError(outcome.failure)
  return outcome.value
}

/**
 * Opens a streaming POST (the agent's answer arrives as a stream of frames). The caller reads
 * `value.body`; a non-2xx answer is read whole and reported like any other failure.
 */
export async function openStream(url: string, body: unknown, signal?: AbortSignal): Promise<Outcome<Response>> {
  let res: Response
  try {
    res = await fetch(url, {
      method: 'POST',
      headers: { 'content-type': 'application/json', accept: 'text/event-stream' },
      body: JSON.stringify(body),
      signal,
    })
  } catch {
    return { ok: false, failure: unreachable(signal) }
  }
  if (res.ok) return { ok: true, value: res }
  const failureBody = await readBody(res)
  return { ok: false, failure: { status: res.status, message: failureMessage(res.status, failureBody), body: failureBody } }
}
