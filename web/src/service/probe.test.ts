import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeResponse } from './fakeService'
import { probeService, PROBE_TIMEOUT_MS } from './probe'

const healthy = JSON.stringify({ name: 'dorede', vault: '/home/user/Vault', notes: 12 })

afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
})

describe('probeService', () => {
  it.each<[string, () => Response, unknown]>([
    ['a healthy service', () => fakeResponse(healthy, 200, 'application/json; charset=utf-8'), { vault: '/home/user/Vault', notes: 12 }],
    ['no note count', () => fakeResponse(JSON.stringify({ name: 'dorede', vault: '/v' })), { vault: '/v', notes: 0 }],
    ['an HTML page', () => fakeResponse('<!doctype html><html></html>', 200, 'text/html'), null],
    ['JSON under another content type', () => fakeResponse(healthy, 200, 'text/plain'), null],
    ['another program', () => fakeResponse(JSON.stringify({ name: 'other', vault: '/v' })), null],
    ['an empty vault path', () => fakeResponse(JSON.stringify({ name: 'dorede', vault: '' })), null],
    ['a service still loading', () => fakeResponse(JSON.stringify({ error: '知识库正在加载' }), 503), null],
    ['an unreadable body', () => fakeResponse('{"name":', 200), null],
  ])('answers %s with %j', async (_, answer, expected) => {
    const fetch = vi.fn(async () => answer())
    vi.stubGlobal('fetch', fetch)
    expect(await probeService()).toEqual(expected)
    expect(fetch).toHaveBeenCalledWith('/api/health', expect.objectContaining({ cache: 'no-store' }))
  })

  it('gives up when nothing answers', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))))
    expect(await probeService()).toBeNull()
  })

  describe('with a stalled server', () => {
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    })

    it('aborts after the time limit', async () => {
      vi.stubGlobal(
        'fetch',
        vi.fn(
          (_url: string, init: RequestInit) =>
            new Promise<Response>((_, reject) => {
              init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))
            }),
        ),
      )
      let result: unknown = 'pending'
      void probeService().then((r) => (result = r))
      await vi.advanceTimersByTimeAsync(PROBE_TIMEOUT_MS - 1)
      expect(result).toBe('pending')
      await vi.advanceTimersByTimeAsync(1)
      expect(result).toBeNull()
    })

    it('also limits a body that never finishes', async () => {
      const stalled = {
        ok: true,
        status: 200,
        headers: new Headers({ 'content-type': 'application/json' }),
        json: () => new Promise(() => {}),
      }
      vi.stubGlobal('fetch', vi.fn((_url: string, init: RequestInit) => {
        // The body read fails once the request is aborted, as the platform's does.
        stalled.json = () =>
          new Promise((_, reject) => init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))))
        return Promise.resolve(stalled as unknown as Response)
      }))
      let result: unknown = 'pending'
      void probeService().then((r) => (result = r))
      await vi.advanceTimersByTimeAsync(PROBE_TIMEOUT_MS)
      expect(result).toBeNull()
    })
  })
})
