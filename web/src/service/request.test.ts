import { afterEach, describe, expect, it, vi } from 'vitest'
import { fakeResponse } from './fakeService'
import { getJson, sendJson, ServiceError, vaultRequest, withQuery } from './request'

afterEach(() => {
  vi.unstubAllGlobals()
})

function answering(body: string, status: number) {
  const fetch = vi.fn(async (_url: string, _init?: RequestInit) => fakeResponse(body, status))
  vi.stubGlobal('fetch', fetch)
  return fetch
}

describe('request conventions', () => {
  it.each([
    ['the error text of the body', JSON.stringify({ error: '笔记不存在' }), 404, '笔记不存在'],
    ['HTTP and the status without one', JSON.stringify({ detail: 'x' }), 500, 'HTTP 500'],
    ['HTTP and the status for an unreadable body', '<html>bad gateway</html>', 502, 'HTTP 502'],
    ['HTTP and the status for an empty body', '', 503, 'HTTP 503'],
  ])('reports %s', async (_, body, status, message) => {
    answering(body, status)
    const outcome = await getJson('/api/trash')
    expect(outcome).toMatchObject({ ok: false, failure: { status, message } })
  })

  it('reads fresh and sends JSON with its content type', async () => {
    const fetch = answering(JSON.stringify({ ok: true }), 200)
    expect(await getJson('/api/runs')).toEqual({ ok: true, value: { ok: true } })
    expect(fetch.mock.calls[0][1]).toMatchObject({ method: 'GET', cache: 'no-store', headers: { 'content-type': 'application/json' } })
    expect(fetch.mock.calls[0][1]).not.toHaveProperty('body')

    await sendJson('POST', '/api/trash/restore', { id: 'b1' })
    expect(fetch.mock.calls[1][1]).toMatchObject({ method: 'POST', body: '{"id":"b1"}', headers: { 'content-type': 'application/json' } })
    expect(fetch.mock.calls[1][1]).not.toHaveProperty('cache')
  })

  it('turns a network failure into a value', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))))
    expect(await getJson('/api/skills')).toEqual({ ok: false, failure: { status: 0, message: '无法连接本地服务', body: null } })
  })

  it('throws vault failures with the status and the competing state', async () => {
    const current = { content: 'disk text', mtimeMs: 5 }
    answering(JSON.stringify({ error: '文件已被修改', current }), 409)
    const error = await vaultRequest('/api/note', { method: 'PUT', body: {} }).catch((e: unknown) => e)
    expect(error).toBeInstanceOf(ServiceError)
    expect(error).toMatchObject({ message: '文件已被修改', status: 409, current })
  })

  it('encodes query values so an id cannot change the request', () => {
    expect(withQuery('/api/note', { id: 'a&b=c/../d #x' })).toBe('/api/note?id=a%26b%3Dc%2F..%2Fd%20%23x')
    expect(withQuery('/api/harness/jobs', { limit: 50, after: undefined })).toBe('/api/harness/jobs?limit=50')
  })
})
