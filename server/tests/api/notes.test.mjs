import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, writeFileSync, copyFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, fileByPath, listing, makeSandbox, startService } from './service.mjs'

describe('vault listing and note writes', () => {
  let sandbox
  let service
  before(async () => {
    sandbox = makeSandbox()
    const v = sandbox.vault
    for (const dir of ['Inbox', '_trash/b1', '_sources', 'empty/inner', '.quob', '.skills/x', 'notes/.git']) mkdirSync(join(v, dir), { recursive: true })
    writeFileSync(join(v, 'Inbox/welcome.md'), '---\ntype: article\nfavorite: true\nreadMinutes: 4\ncreated: 2024-05-01T10:00:00.000Z\nstatus: draft\n---\n# 欢迎\n')
    writeFileSync(join(v, '_trash/b1/old.md'), 'old')
    writeFileSync(join(v, '_sources/paper.md'), 'source')
    writeFileSync(join(v, 'Board.excalidraw.md'), '---\nexcalidraw-plugin: parsed\n---\n# Excalidraw Data\n')
    writeFileSync(join(v, 'raw.excalidraw'), '{\n  "type": "excalidraw"\n}\n')
    writeFileSync(join(v, 'picture.png'), 'png')
    writeFileSync(join(v, 'readme.txt'), 'txt')
    writeFileSync(join(v, '.skills/x/SKILL.md'), 'hidden')
    writeFileSync(join(v, 'notes/.git/HEAD.md'), 'hidden')
    writeFileSync(join(v, '.hidden.md'), 'hidden')
    service = await startService(sandbox)
  })
  after(async () => {
    await service?.stop()
    sandbox?.cleanup()
  })

  test('health and listing report every note file, folder and the vault path', async () => {
    const health = await api(service, 'GET', '/api/health')
    assert.equal(health.status, 200)
    assert.match(health.headers.get('content-type'), /application\/json/)
    assert.deepEqual(health.json, { name: 'dorede', vault: sandbox.vault, notes: 5 })

    const vault = await listing(service)
    assert.equal(vault.vault, sandbox.vault)
    assert.deepEqual(
      vault.files.map((f) => f.path),
      ['Board.excalidraw.md', 'Inbox/welcome.md', '_sources/paper.md', '_trash/b1/old.md', 'raw.excalidraw'],
    )
    // The trash's batch folders are no folders of the tree; their notes are listed all the same.
    assert.deepEqual(vault.folders, ['Inbox', '_sources', 'empty', 'empty/inner', 'notes'])
    const welcome = vault.files.find((f) => f.path === 'Inbox/welcome.md')
    assert.equal(welcome.title, 'welcome')
    assert.equal(welcome.content, '# 欢迎\n')
    assert.deepEqual(welcome.meta, { type: 'article', favorite: true, readMinutes: 4, created: '2024-05-01T10:00:00.000Z', status: 'draft' })
    assert.ok(Number.isInteger(welcome.mtimeMs) && welcome.mtimeMs > 0)
    const raw = vault.files.find((f) => f.path === 'raw.excalidraw')
    assert.equal(raw.content, '{\n  "type": "excalidraw"\n}\n')
    assert.equal(raw.title, 'raw')
    assert.equal(new Set(vault.files.map((f) => f.id)).size, vault.files.length)
  })

  test('a write round-trips meta and keeps keys the client does not send', async () => {
    const welcome = await fileByPath(service, 'Inbox/welcome.md')
    const meta = { type: 'article', 'excalidraw-plugin': undefined, created: welcome.meta.created, readMinutes: 4, summary: '第一行\n第二行', excalidrawPlugin: undefined }
    const put = await api(service, 'PUT', '/api/note', { id: welcome.id, path: 'Inbox/welcome.md', content: '# 欢迎回来\n', meta, baseMtimeMs: welcome.mtimeMs })
    assert.equal(put.status, 200, put.text)
    assert.equal(put.json.path, 'Inbox/welcome.md')
    const after = await fileByPath(service, 'Inbox/welcome.md')
    assert.equal(after.id, welcome.id)
    assert.equal(after.mtimeMs, put.json.mtimeMs)
    assert.equal(after.content, '# 欢迎回来\n')
    // favorite was left out, so it is unset; status is the user's own key and stays.
    assert.deepEqual(after.meta, { type: 'article', readMinutes: 4, created: '2024-05-01T10:00:00.000Z', status: 'draft', summary: '第一行\n第二行' })
    const text = readFileSync(join(sandbox.vault, 'Inbox/welcome.md'), 'utf8')
    assert.match(text, /^---\ntype: article\nreadMinutes: 4\ncreated: 2024-05-01T10:00:00.000Z\nstatus: draft\nsummary: /)

    const board = await fileByPath(service, 'Board.excalidraw.md')
    const both = { 'excalidraw-plugin': 'parsed', created: '2024-01-01T00:00:00.000Z', excalidrawPlugin: 'parsed' }
    assert.equal((await api(service, 'PUT', '/api/note', { id: board.id, path: board.path, content: board.content, meta: both, baseMtimeMs: board.mtimeMs })).status, 200)
    assert.deepEqual((await fileByPath(service, 'Board.excalidraw.md')).meta, { 'excalidraw-plugin': 'parsed', created: '2024-01-01T00:00:00.000Z' })
  })

  test('creating, renaming and moving keep the id; a taken name gets a free one', async () => {
    const created = await api(service, 'PUT', '/api/note', { id: 'note_abc1', path: 'Projects/New/计划.md', content: 'plan', meta: { type: 'note', created: '2024-06-01T00:00:00.000Z' } })
    assert.equal(created.status, 200, created.text)
    assert.equal(created.json.path, 'Projects/New/计划.md')
    assert.ok((await listing(service)).folders.includes('Projects/New'))

    const renamed = await api(service, 'PUT', '/api/note', { id: 'note_abc1', path: 'Archive/计划 v2.md', content: 'plan 2', meta: {}, baseMtimeMs: created.json.mtimeMs })
    assert.equal(renamed.json.path, 'Archive/计划 v2.md')
    assert.ok(!existsSync(join(sandbox.vault, 'Projects/New/计划.md')))
    const moved = await fileByPath(service, 'Archive/计划 v2.md')
    assert.equal(moved.id, 'note_abc1')
    assert.equal(moved.content, 'plan 2')

    // Another note wants the same name: it gets "… 2", and so does a new note.
    const clash = await api(service, 'PUT', '/api/note', { id: 'note_abc2', path: 'Archive/计划 v2.md', content: 'other', meta: {} })
    assert.equal(clash.json.path, 'Archive/计划 v2 2.md')
    const welcome = await fileByPath(service, 'Inbox/welcome.md')
    const taken = await api(service, 'PUT', '/api/note', { id: welcome.id, path: 'Archive/计划 v2.md', content: welcome.content, meta: welcome.meta, baseMtimeMs: welcome.mtimeMs })
    assert.equal(taken.json.path, 'Archive/计划 v2 3.md')
    assert.equal(readFileSync(join(sandbox.vault, 'Archive/计划 v2.md'), 'utf8'), 'plan 2')
    assert.equal((await fileByPath(service, 'Archive/计划 v2 3.md')).id, welcome.id)
    // A file that is not a note also takes a name.
    writeFileSync(join(sandbox.vault, 'Archive/plain.md.png'), 'x')
    writeFileSync(join(sandbox.vault, 'Archive/ghost.md'), 'untracked')
    const ghost = await api(service, 'PUT', '/api/note', { id: 'note_abc3', path: 'Archive/ghost.md', content: 'mine', meta: {} })
    assert.equal(readFileSync(join(sandbox.vault, 'Archive/ghost.md'), 'utf8'), 'untracked')
    assert.notEqual(ghost.json.path, 'Archive/ghost.md')
  })

  test('a file changed on disk after baseMtimeMs is a 409 with the current text, and nothing is written', async () => {
    const put = await api(service, 'PUT', '/api/note', { id: 'note_conflict', path: 'c.md', content: 'mine', meta: {} })
    const path = join(sandbox.vault, 'c.md')
    writeFileSync(path, '---\ntype: note\n---\ntheirs')
    const future = new Date(put.json.mtimeMs + 5000)
    execFileSync('touch', ['-d', future.toISOString(), path])
    const stale = await api(service, 'PUT', '/api/note', { id: 'note_conflict', path: 'c.md', content: 'mine again', meta: {}, baseMtimeMs: put.json.mtimeMs })
    assert.equal(stale.status, 409)
    assert.equal(stale.json.current.content, 'theirs')
    assert.equal(stale.json.current.mtimeMs, future.getTime())
    assert.ok(stale.json.error)
    assert.equal(readFileSync(path, 'utf8'), '---\ntype: note\n---\ntheirs')
    // The client's follow-up write is based on the disk's time and goes through.
    const retry = await api(service, 'PUT', '/api/note', { id: 'note_conflict', path: 'c.md', content: 'theirs', meta: { favorite: true }, baseMtimeMs: stale.json.current.mtimeMs })
    assert.equal(retry.status, 200)
    assert.equal(readFileSync(path, 'utf8'), '---\nfavorite: true\n---\ntheirs')
  })

  test('delete removes the file and answers 2xx for an unknown id too', async () => {
    await api(service, 'PUT', '/api/note', { id: 'note_gone', path: 'gone.md', content: 'bye', meta: {} })
    assert.equal((await api(service, 'DELETE', '/api/note?id=note_gone')).status, 200)
    assert.ok(!existsSync(join(sandbox.vault, 'gone.md')))
    assert.equal(await fileByPath(service, 'gone.md'), undefined)
    assert.equal((await api(service, 'DELETE', `/api/note?id=${encodeURIComponent('never/seen id')}`)).status, 200)
    assert.equal((await api(service, 'DELETE', '/api/note')).status, 400)
  })

  test('writes leave no temp files behind', () => {
    const walk = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((e) => (e.isDirectory() ? (e.name === '.quob' ? [] : walk(join(dir, e.name))) : [e.name]))
    assert.deepEqual(walk(sandbox.vault).filter((name) => name.includes('.tmp-')), [])
  })
})

describe('note ids', () => {
  test('survive renames outside the service and restarts; a copy gets a new id', async () => {
    const sandbox = makeSandbox()
    try {
      writeFileSync(join(sandbox.vault, 'a.md'), 'A')
      writeFileSync(join(sandbox.vault, 'b.md'), 'B')
      let service = await startService(sandbox)
      const before = await listing(service)
      const idOf = (vault, path) => vault.files.find((f) => f.path === path)?.id
      await service.stop()

      // While the service is down: a move into a new folder, a copy, and an editor-style replace.
      mkdirSync(join(sandbox.vault, 'moved'))
      renameSync(join(sandbox.vault, 'a.md'), join(sandbox.vault, 'moved/a renamed.md'))
      copyFileSync(join(sandbox.vault, 'b.md'), join(sandbox.vault, 'b copy.md'))
      writeFileSync(join(sandbox.vault, '.b.md.swp'), 'B edited')
      renameSync(join(sandbox.vault, '.b.md.swp'), join(sandbox.vault, 'b.md'))

      service = await startService(sandbox)
      const afterRestart = await listing(service)
      assert.equal(idOf(afterRestart, 'moved/a renamed.md'), idOf(before, 'a.md'))
      assert.equal(idOf(afterRestart, 'b.md'), idOf(before, 'b.md'))
      assert.ok(idOf(afterRestart, 'b copy.md'))
      assert.equal(new Set(afterRestart.files.map((f) => f.id)).size, 3)
      await service.stop()
    } finally {
      sandbox.cleanup()
    }
  })
})
