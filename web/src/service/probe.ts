import { isObject } from './request'

export const PROBE_TIMEOUT_MS = 1500
export const SERVICE_NAME = 'dorede'

export interface ProbeResult {
  /** The vault's absolute path as the service reports it. */
  vault: string
  notes: number
}

/**
 * Asks `/api/health` whether our service runs on this origin. Anything else answering there — a
 * static file server, an HTML error page, a stranger's JSON — means browser-storage mode, so every
 * doubt ends in null rather than an error.
 */
export async function probeService(timeoutMs = PROBE_TIMEOUT_MS): Promise<ProbeResult | null> {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), timeoutMs)
  try {
    const res = await fetch('/api/health', { cache: 'no-store', signal: controller.signal })
    if (!res.ok) return null
    if (!(res.headers.get('content-type') ?? '').includes('application/json')) return null
    // The timer still runs: a service that sends headers and then stalls is not ready either.
    const body: unknown = await res.json()
    if (!isObject(body) || body.name !== SERVICE_NAME) return null
    if (typeof body.vault !== 'string' || body.vault === '') return null
    const notes = typeof body.notes === 'number' && Number.isFinite(body.notes) ? body.notes : 0
    return { vault: body.vault, notes }
  } catch {
    return null
  } finally {
    clearTimeout(timer)
  }
}
