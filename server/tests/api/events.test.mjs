import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { appendFileSync, mkdirSync, renameSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, fileByPath, makeSandbox, openEvents, sleep, startService } from './service.mjs'

describe('event stream', () => {
  let sandbox
  let service
  let events
  before(async () => {
    sandbox = makeSandbox()
    writeFileSync(join(sandbox.vault, 'watched.md'), 'v1')
    service = await startService(sandbox)
    events = await openEvents(service)
  })
  after(async () => {
    events?.close()
    await service?.stop()
    sandbox?.cleanup()
  })

  test('an edit in another editor arrives as note-changed with the same id', async () => {
    const before = await fileByPath(service, 'watched.md')
    writeFileSync(join(sandbox.vault, 'watched.md'), '---\ntags: [x]\n---\nv2')
    const { data } = await events.next('note-changed', (d) => d.path === 'watched.md')
    assert.equal(data.id, before.id)
    assert.equal(data.content, 'v2')
    assert.deepEqual(data.meta, { tags: ['x'] })
    assert.equal(data.title, 'watched')
  })

  test('mv outside keeps the id; rm is note-removed; a new folder is folders-changed', async () => {
    const before = await fileByPath(service, 'watched.md')
    mkdirSync(join(sandbox.vault, 'later'))
    await events.next('folders-changed')
    renameSync(join(sandbox.vault, 'watched.md'), join(sandbox.vault, 'later/renamed.md'))
    const moved = await events.next('note-changed', (d) => d.path === 'later/renamed.md')
    assert.equal(moved.data.id, before.id)
    assert.equal((await fileByPath(service, 'later/renamed.md')).id, before.id)
    assert.equal(await fileByPath(service, 'watched.md'), undefined)

    renameSync(join(sandbox.vault, 'later'), join(sandbox.vault, 'earlier'))
    const folderMoved = await events.next('note-changed', (d) => d.path === 'earlier/renamed.md')
    assert.equal(folderMoved.data.id, before.id)

    rmSync(join(sandbox.vault, 'earlier/renamed.md'))
    const removed = await events.next('note-removed', (d) => d.id === before.id)
    assert.ok(removed)
  })

  test("the service's own write is reported once, never again as a foreign change", async () => {
    const seen = events.events.length
    const put = await api(service, 'PUT', '/api/note', { id: 'note_own', path: 'own/new.md', content: 'x', meta: {} })
    assert.equal(put.status, 200)
    await events.next('note-changed', (d) => d.id === 'note_own')
    await sleep(300)
    const later = events.events.slice(seen).map((e) => `${e.name} ${e.data.id ?? ''}`)
    assert.deepEqual(later, ['note-changed note_own'])
  })

  test('a copy made outside gets its own id', async () => {
    writeFileSync(join(sandbox.vault, 'original.md'), 'same')
    const original = await events.next('note-changed', (d) => d.path === 'original.md')
    execFileSync('cp', [join(sandbox.vault, 'original.md'), join(sandbox.vault, 'copy.md')])
    const copy = await events.next('note-changed', (d) => d.path === 'copy.md')
    assert.notEqual(copy.data.id, original.data.id)
  })

  test('a burst of a thousand files becomes one vault-reload, not a storm', async () => {
    const seen = events.events.length
    const burst = join(sandbox.vault, 'burst')
    mkdirSync(burst)
    for (let i = 0; i < 1000; i++) writeFileSync(join(burst, `n${i}.md`), `note ${i}`)
    for (let i = 0; i < 1000; i += 2) appendFileSync(join(burst, `n${i}.md`), ' again')
    await events.next('vault-reload', () => true, 8000)
    await sleep(600)
    const names = events.events.slice(seen).map((e) => e.name)
    assert.ok(names.length <= 3, `too many events: ${names.join(', ')}`)
    assert.equal(names.filter((n) => n === 'note-changed').length, 0)
    const health = await api(service, 'GET', '/api/health')
    assert.equal(health.json.notes, 1000 + 3)
  })
})
