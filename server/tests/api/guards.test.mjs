import assert from 'node:assert/strict'
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, listing, makeSandbox, rawRequest, startService } from './service.mjs'

function snapshot(root) {
  const files = {}
  const walk = (dir, prefix) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const rel = prefix + entry.name
      if (entry.isDirectory()) {
        if (entry.name !== '.quob') walk(join(dir, entry.name), rel + '/')
        files[rel + '/'] = true
      } else files[rel] = readFileSync(join(dir, entry.name), 'utf8')
    }
  }
  walk(root, '')
  return files
}

describe('refusals', () => {
  let sandbox
  let service
  before(async () => {
    sandbox = makeSandbox()
    mkdirSync(join(sandbox.root, 'dist/assets'), { recursive: true })
    writeFileSync(join(sandbox.root, 'dist/index.html'), '<!doctype html><title>Tolvaren</title>')
    writeFileSync(join(sandbox.root, 'dist/assets/index-AbC123.js'), 'console.log(1)')
    writeFileSync(join(sandbox.root, 'dist/favicon.png'), 'png')
    writeFileSync(join(sandbox.root, 'secret.txt'), 'outside dist')
    writeFileSync(join(sandbox.vault, 'keep.md'), 'keep')
    service = await startService(sandbox)
  })
  after(async () => {
    await service?.stop()
    sandbox?.cleanup()
  })

  test('bad note writes get a 400 with a Chinese error and change nothing', async () => {
    const note = (fields) => JSON.stringify({ id: 'note_bad', path: 'ok.md', content: 'x', meta: {}, ...fields })
    const keep = (await listing(service)).files.find((f) => f.path === 'keep.md')
    const cases = [
      ['parent segment', note({ path: '../escape.md' })],
      ['parent inside', note({ path: 'a/../../escape.md' })],
      ['absolute', note({ path: '/tmp/escape.md' })],
      ['NUL', note({ path: 'a\u0000b.md' })],
      ['wrong extension', note({ path: 'script.sh' })],
      ['no extension', note({ path: 'folder/name' })],
      ['service folder', note({ path: '.quob/index.md' })],
      ['dot folder', note({ path: 'notes/.git/x.md' })],
      // A title with a leading dot would make a hidden file that the listing leaves out.
      ['title with a leading dot', note({ path: 'Inbox/.env 笔记.md' })],
      ['rename to a title with a leading dot', note({ id: keep.id, path: '.keep.md', baseMtimeMs: keep.mtimeMs })],
      ['not JSON', '{"id": "note_bad", '],
      ['JSON but not an object', '["ok.md"]'],
      ['missing id', JSON.stringify({ path: 'ok.md', content: 'x' })],
      ['missing path', JSON.stringify({ id: 'note_bad', content: 'x' })],
      ['missing content', JSON.stringify({ id: 'note_bad', path: 'ok.md' })],
      ['content not a string', note({ content: 42 })],
      ['meta not an object', note({ meta: 'type: note' })],
      ['baseMtimeMs not a number', note({ baseMtimeMs: 'yesterday' })],
      ['empty id', note({ id: '' })],
    ]
    const before = snapshot(sandbox.vault)
    for (const [what, body] of cases) {
      const res = await api(service, 'PUT', '/api/note', body)
      assert.equal(res.status, 400, `${what}: ${res.text}`)
      assert.match(res.json?.error ?? '', /[\u4e00-\u9fff]/, `${what}: error should be Chinese`)
      if (what.includes('leading dot')) assert.equal(res.json.error, '笔记标题不能以“.”开头：这样的文件是隐藏文件，知识库里看不到它')
    }
    assert.deepEqual(snapshot(sandbox.vault), before)
  })

  test('a foreign Host is refused on every path; a foreign Origin on every state change', async () => {
    const own = `127.0.0.1:${service.port}`
    const cases = [
      { method: 'GET', path: '/api/health', headers: { Host: `evil.example:${service.port}` }, status: 403 },
      { method: 'GET', path: '/', headers: { Host: 'evil.example' }, status: 403 },
      { method: 'GET', path: '/api/health', headers: { Host: `localhost:${service.port}` }, status: 200 },
      { method: 'GET', path: '/api/vault', headers: { Host: own, Origin: 'https://evil.example' }, status: 200 },
      { method: 'PUT', path: '/api/note', headers: { Host: own, Origin: 'https://evil.example' }, status: 403 },
      { method: 'DELETE', path: '/api/note?id=x', headers: { Host: own, Origin: 'null' }, status: 403 },
      { method: 'PUT', path: '/api/vault/settings', headers: { Host: own, Origin: `http://localhost:${service.port + 1}` }, status: 403 },
      { method: 'DELETE', path: '/api/note?id=x', headers: { Host: own, Origin: `http://${own}` }, status: 200 },
    ]
    const body = JSON.stringify({ id: 'note_csrf', path: 'csrf.md', content: 'x', meta: {} })
    for (const c of cases) {
      const res = await rawRequest(service, { ...c, headers: { ...c.headers, 'content-type': 'application/json' }, body: c.method === 'GET' ? undefined : body })
      assert.equal(res.status, c.status, `${c.method} ${c.path} ${JSON.stringify(c.headers)}`)
      if (c.status === 403) assert.match(JSON.parse(res.text).error, /拒绝访问/)
      for (const header of Object.keys(res.headers)) assert.ok(!header.startsWith('access-control-'), `CORS header ${header}`)
    }
    assert.equal((await listing(service)).files.some((f) => f.path === 'csrf.md'), false)
  })

  test("the client's files: the page is never cached, hashed assets forever, routes get the page", async () => {
    const page = await rawRequest(service, { path: '/' })
    assert.equal(page.status, 200)
    assert.match(page.headers['content-type'], /text\/html/)
    assert.equal(page.headers['cache-control'], 'no-cache')
    for (const route of ['/space', '/notes/n_abc', '/settings']) {
      const res = await rawRequest(service, { path: route })
      assert.equal(res.status, 200, route)
      assert.equal(res.text, page.text, route)
    }
    const asset = await rawRequest(service, { path: '/assets/index-AbC123.js' })
    assert.equal(asset.text, 'console.log(1)')
    assert.match(asset.headers['content-type'], /javascript/)
    assert.match(asset.headers['cache-control'], /immutable/)
    assert.equal((await rawRequest(service, { path: '/favicon.png' })).headers['content-type'], 'image/png')
    for (const path of ['/assets/missing.js', '/../secret.txt', '/assets/%2e%2e/%2e%2e/secret.txt', '/api/nothing-here']) {
      const res = await rawRequest(service, { path })
      assert.equal(res.status, 404, path)
      assert.ok(!res.text.includes('outside dist'), path)
    }
    assert.match(JSON.parse((await rawRequest(service, { path: '/api/nothing-here' })).text).error, /接口/)
  })
})
