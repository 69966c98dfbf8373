import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, fileByPath, listing, makeSandbox, openEvents, startService } from './service.mjs'

function write(root, path, text) {
  mkdirSync(join(root, path, '..'), { recursive: true })
  writeFileSync(join(root, path), text)
}

describe('trash batches', () => {
  let sandbox
  let service
  let events
  const v = () => sandbox.vault
  before(async () => {
    sandbox = makeSandbox()
    write(v(), 'Projects/A/one.md', '---\ntype: note\n---\n第一篇\n')
    write(v(), 'Projects/A/sub/two.md', '第二篇\n')
    write(v(), 'Projects/A/img.png', 'original image')
    write(v(), 'Projects/A/sub/.hidden', 'dot file')
    write(v(), 'Other/x.md', 'x')
    mkdirSync(join(v(), 'Empty/inner'), { recursive: true })
    service = await startService(sandbox)
    events = await openEvents(service)
  })
  after(async () => {
    events?.close()
    await service?.stop()
    sandbox?.cleanup()
  })

  let batchId
  let ids

  test('a folder moves into one batch whole; its notes keep their ids and are reported trashed', async () => {
    const before = await listing(service)
    ids = Object.fromEntries(before.files.map((f) => [f.path, f.id]))

    const moved = await api(service, 'POST', '/api/folder/trash', { path: 'Projects/A' })
    assert.equal(moved.status, 200, moved.text)
    assert.deepEqual(moved.json.kept, [])
    assert.deepEqual(moved.json.blocking, [])
    assert.equal(moved.json.notes, 2)
    assert.equal(moved.json.attachments, 1)
    batchId = moved.json.batch.id
    assert.deepEqual({ ...moved.json.batch, createdAt: undefined }, { id: batchId, originalPath: 'Projects/A', files: 3, notes: 2, createdAt: undefined })

    assert.equal(existsSync(join(v(), 'Projects/A')), false)
    const inBatch = join(v(), '_trash', batchId, 'Projects/A')
    assert.equal(readFileSync(join(inBatch, 'img.png'), 'utf8'), 'original image')
    assert.equal(readFileSync(join(inBatch, 'sub/.hidden'), 'utf8'), 'dot file')

    // The listing is current when the answer arrives: the client reloads right after.
    const after = await listing(service)
    const one = after.files.find((f) => f.path === `_trash/${batchId}/Projects/A/one.md`)
    assert.equal(one.id, ids['Projects/A/one.md'])
    assert.deepEqual(one.meta, { type: 'note', trashed: true })
    assert.equal(after.files.find((f) => f.path.endsWith('sub/two.md')).id, ids['Projects/A/sub/two.md'])
    assert.deepEqual(after.folders.filter((f) => f.startsWith('_trash') || f.startsWith('Projects/A')), [])

    await events.next('trash-changed')
    await events.next('asset-changed')
    await events.next('note-changed', (note) => note.id === one.id && note.meta.trashed === true)

    const trash = await api(service, 'GET', '/api/trash')
    assert.deepEqual(trash.json.batches.map((b) => [b.id, b.originalPath, b.files, b.notes]), [[batchId, 'Projects/A', 3, 2]])
  })

  test('an empty folder is removed without a batch; bad folders are refused and change nothing', async () => {
    const removed = await api(service, 'POST', '/api/folder/trash', { path: 'Empty' })
    assert.equal(removed.status, 200, removed.text)
    assert.equal(removed.json.batch, null)
    assert.deepEqual(removed.json.kept, [])
    assert.equal(existsSync(join(v(), 'Empty')), false)

    for (const [path, status] of [['Missing', 404], ['../outside', 400], ['.quob', 400], ['_trash', 400], ['', 400]]) {
      const refused = await api(service, 'POST', '/api/folder/trash', { path })
      assert.equal(refused.status, status, `${path}: ${refused.text}`)
      assert.match(refused.json.error, /[\u4e00-\u9fff]/)
    }
    assert.ok(existsSync(join(v(), '.quob')))
  })

  test('one note restored by itself, then the rest of the batch with clashing names', async () => {
    const one = await fileByPath(service, `_trash/${batchId}/Projects/A/one.md`)
    const back = await api(service, 'PUT', '/api/note', { id: one.id, path: 'Projects/A/one.md', content: one.content, meta: { type: 'note' }, baseMtimeMs: one.mtimeMs })
    assert.equal(back.status, 200, back.text)
    assert.equal(back.json.path, 'Projects/A/one.md')
    assert.equal((await fileByPath(service, 'Projects/A/one.md')).meta.trashed, undefined)
    assert.deepEqual((await api(service, 'GET', '/api/trash')).json.batches[0].files, 2)

    // Files that took the old names meanwhile.
    write(v(), 'Projects/A/img.png', 'newer image')
    const clash = await api(service, 'PUT', '/api/note', { id: 'note_clash1', path: 'Projects/A/sub/two.md', content: '新的第二篇\n', meta: {} })
    assert.equal(clash.status, 200, clash.text)

    const restored = await api(service, 'POST', '/api/trash/restore', { id: batchId })
    assert.equal(restored.status, 200, restored.text)
    assert.equal(restored.json.restored, 2)
    assert.deepEqual(restored.json.renamed.sort(), ['Projects/A/img (恢复).png', 'Projects/A/sub/two (恢复).md'])

    assert.equal(readFileSync(join(v(), 'Projects/A/img.png'), 'utf8'), 'newer image')
    assert.equal(readFileSync(join(v(), 'Projects/A/img (恢复).png'), 'utf8'), 'original image')
    assert.equal(readFileSync(join(v(), 'Projects/A/sub/two.md'), 'utf8').includes('新的第二篇'), true)
    assert.equal(readFileSync(join(v(), 'Projects/A/sub/.hidden'), 'utf8'), 'dot file')
    assert.equal(existsSync(join(v(), '_trash', batchId)), false)

    const two = await fileByPath(service, 'Projects/A/sub/two (恢复).md')
    assert.equal(two.id, ids['Projects/A/sub/two.md'])
    assert.equal(two.meta.trashed, undefined)
    assert.deepEqual((await api(service, 'GET', '/api/trash')).json.batches, [])
    await events.next('trash-changed')

    const again = await api(service, 'POST', '/api/trash/restore', { id: batchId })
    assert.equal(again.status, 404)
    assert.equal(again.json.error, '回收站里没有这一批文件')
  })

  test('deleting one batch and emptying the trash remove the files from disk', async () => {
    const other = (await api(service, 'POST', '/api/folder/trash', { path: 'Other' })).json.batch
    const projects = (await api(service, 'POST', '/api/folder/trash', { path: 'Projects' })).json.batch
    assert.equal(projects.files, 5)
    assert.deepEqual((await api(service, 'GET', '/api/trash')).json.batches.map((b) => b.originalPath).sort(), ['Other', 'Projects'])

    for (const [id, status] of [['no-such-batch', 404], ['../Projects', 400]]) {
      const refused = await api(service, 'DELETE', `/api/trash/batch?id=${encodeURIComponent(id)}`)
      assert.equal(refused.status, status, refused.text)
    }
    const deleted = await api(service, 'DELETE', `/api/trash/batch?id=${encodeURIComponent(other.id)}`)
    assert.equal(deleted.status, 200, deleted.text)
    assert.equal(existsSync(join(v(), '_trash', other.id)), false)
    assert.ok(existsSync(join(v(), '_trash', projects.id, 'Projects/A/one.md')))
    assert.ok(!(await listing(service)).files.some((f) => f.path.includes('Other/x.md')))

    const emptied = await api(service, 'DELETE', '/api/trash')
    assert.equal(emptied.status, 200, emptied.text)
    assert.equal(existsSync(join(v(), '_trash')), false)
    const vault = await listing(service)
    assert.deepEqual(vault.files, [])
    assert.deepEqual((await api(service, 'GET', '/api/trash')).json.batches, [])
    assert.deepEqual(readdirSync(v()).sort(), ['.quob'])
  })

  test('a folder that cannot be moved is left exactly as it was', async (t) => {
    write(v(), 'Locked/keep.md', 'keep')
    write(v(), 'Locked/pic.png', 'pic')
    await events.next('note-changed', (note) => note.path === 'Locked/keep.md')
    try {
      execFileSync('chattr', ['+i', join(v(), 'Locked')], { stdio: 'ignore' })
    } catch {
      t.skip('this file system cannot make a folder immutable')
      return
    }
    try {
      const kept = await api(service, 'POST', '/api/folder/trash', { path: 'Locked' })
      assert.equal(kept.status, 200, kept.text)
      assert.deepEqual(kept.json.kept, ['Locked'])
      assert.deepEqual(kept.json.blocking, ['Locked'])
      assert.equal(kept.json.batch, null)
      assert.deepEqual(readdirSync(join(v(), 'Locked')).sort(), ['keep.md', 'pic.png'])
      assert.deepEqual((await api(service, 'GET', '/api/trash')).json.batches, [])
      assert.ok(await fileByPath(service, 'Locked/keep.md'))
    } finally {
      execFileSync('chattr', ['-i', join(v(), 'Locked')])
    }
  })
})
