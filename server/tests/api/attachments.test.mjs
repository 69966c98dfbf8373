import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readFileSync, readdirSync, utimesSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, makeSandbox, openEvents, startService } from './service.mjs'

const require = createRequire(import.meta.url)
const LZString = require('../../../web/node_modules/lz-string')

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex')
const dataUrl = (bytes, type = 'image/png') => `data:${type};base64,${Buffer.from(bytes).toString('base64')}`

function write(root, path, content, { ageMinutes } = {}) {
  mkdirSync(join(root, path, '..'), { recursive: true })
  writeFileSync(join(root, path), content)
  if (ageMinutes) {
    const then = new Date(Date.now() - ageMinutes * 60_000)
    utimesSync(join(root, path), then, then)
  }
}

describe('attachments: upload and rename', () => {
  let sandbox
  let service
  before(async () => {
    sandbox = makeSandbox()
    write(sandbox.vault, 'Notes/n.md', 'note')
    service = await startService(sandbox)
  })
  after(async () => {
    await service?.stop()
    sandbox?.cleanup()
  })

  test('uploads land in the attachment folder or in dir, under a free name', async () => {
    const events = await openEvents(service)
    const name = 'Pasted image 20261222-051300.png'
    const first = await api(service, 'POST', '/api/asset', { name, dataURL: dataUrl(PNG) })
    assert.equal(first.status, 200, first.text)
    assert.deepEqual(first.json, { rel: `附件/${name}`, name, size: PNG.length, mimeType: 'image/png' })
    assert.deepEqual(readFileSync(join(sandbox.vault, first.json.rel)), PNG)
    await events.next('asset-changed')
    events.close()

    const second = await api(service, 'POST', '/api/asset', { name, dataURL: dataUrl('other') })
    assert.equal(second.json.rel, '附件/Pasted image 20261222-051300 2.png')
    assert.deepEqual(readFileSync(join(sandbox.vault, first.json.rel)), PNG)

    const inDir = await api(service, 'POST', '/api/asset', { name: '报告.pdf', dataURL: 'data:application/pdf,%25PDF-1.4', dir: 'Notes/files' })
    assert.equal(inDir.json.rel, 'Notes/files/报告.pdf')
    assert.equal(readFileSync(join(sandbox.vault, 'Notes/files/报告.pdf'), 'utf8'), '%PDF-1.4')

    // A bare name finds an upload at once, though the name lookup was just made without it.
    assert.equal((await fetch(`${service.base}/api/asset?name=late.png`)).status, 404)
    await api(service, 'POST', '/api/asset', { name: 'late.png', dataURL: dataUrl(PNG), dir: 'Notes/deep' })
    const late = await fetch(`${service.base}/api/asset?name=late.png&from=Notes`)
    assert.equal(late.status, 200)
    assert.deepEqual(Buffer.from(await late.arrayBuffer()), PNG)

    // A board's image without an extension gets its type's.
    const named = await api(service, 'POST', '/api/asset', { name: 'shot', dataURL: dataUrl(PNG, 'image/webp') })
    assert.equal(named.json.rel, '附件/shot.webp')
  })

  test('bad uploads are refused with a Chinese error and write nothing', async () => {
    const before = readdirSync(join(sandbox.vault, '附件')).sort()
    const tooLarge = 'data:application/pdf;base64,' + Buffer.alloc(20 * 1024 * 1024 + 1).toString('base64')
    const cases = [
      [{ name: 'a.png', dataURL: 'data:image/png;base64,' }, 400, '文件是空的'],
      [{ name: 'big.pdf', dataURL: tooLarge }, 413, '文件超过 20 MB'],
      [{ name: 'tool.exe', dataURL: dataUrl('MZ', 'application/octet-stream') }, 415, '不支持的文件类型：tool.exe'],
      [{ name: 'note.md', dataURL: dataUrl('# hi', 'text/markdown') }, 415, '不支持的文件类型：note.md'],
      [{ name: 'a.png', dataURL: 'not a data url' }, 400, null],
      [{ name: 'a.png', dataURL: 'data:image/png;base64,@@@@' }, 400, null],
      [{ name: '../../escape.png', dataURL: dataUrl(PNG) }, 400, null],
      [{ name: 'dir/a.png', dataURL: dataUrl(PNG) }, 400, null],
      [{ name: '.hidden.png', dataURL: dataUrl(PNG) }, 400, null],
      [{ name: '  ', dataURL: dataUrl(PNG) }, 400, null],
      [{ name: 'a.png', dataURL: dataUrl(PNG), dir: '../outside' }, 400, null],
      [{ name: 'a.png', dataURL: dataUrl(PNG), dir: '.quob' }, 400, null],
      [{ name: 'a.png', dataURL: dataUrl(PNG), dir: '/tmp' }, 400, null],
      [{ dataURL: dataUrl(PNG) }, 400, null],
    ]
    for (const [body, status, error] of cases) {
      const refused = await api(service, 'POST', '/api/asset', body)
      assert.equal(refused.status, status, `${JSON.stringify(body).slice(0, 80)}: ${refused.text}`)
      if (error) assert.equal(refused.json.error, error)
      else assert.match(refused.json.error, /[\u4e00-\u9fff]/)
    }
    assert.deepEqual(readdirSync(join(sandbox.vault, '附件')).sort(), before)
    assert.equal(existsSync(join(sandbox.root, 'outside')), false)
    assert.deepEqual(readdirSync(join(sandbox.vault, '.quob')).filter((f) => f.endsWith('.png')), [])
  })

  test('renames stay in the folder, find a free name, keep the extension and refuse bad names', async () => {
    write(sandbox.vault, '附件/a.png', 'a')
    write(sandbox.vault, '附件/b.png', 'b')
    const same = await api(service, 'POST', '/api/asset/rename', { path: '附件/a.png', name: 'a.png' })
    assert.deepEqual(same.json, { rel: '附件/a.png', name: 'a.png', renamed: false })

    const clash = await api(service, 'POST', '/api/asset/rename', { path: '附件/a.png', name: 'b.png' })
    assert.deepEqual(clash.json, { rel: '附件/b 2.png', name: 'b 2.png', renamed: true })
    assert.equal(readFileSync(join(sandbox.vault, '附件/b.png'), 'utf8'), 'b')
    assert.equal(readFileSync(join(sandbox.vault, '附件/b 2.png'), 'utf8'), 'a')

    const bare = await api(service, 'POST', '/api/asset/rename', { path: '附件/b 2.png', name: '封面' })
    assert.deepEqual(bare.json, { rel: '附件/封面.png', name: '封面.png', renamed: true })

    for (const [body, status] of [
      [{ path: '附件/封面.png', name: '../封面.png' }, 400],
      [{ path: '附件/封面.png', name: 'x/y.png' }, 400],
      [{ path: '附件/封面.png', name: '.png' }, 400],
      [{ path: 'Notes/n.md', name: 'm.md' }, 400],
      [{ path: '附件/missing.png', name: 'c.png' }, 404],
      [{ path: '../outside.png', name: 'c.png' }, 400],
      [{ path: '附件/封面.png' }, 400],
    ]) {
      const refused = await api(service, 'POST', '/api/asset/rename', body)
      assert.equal(refused.status, status, `${JSON.stringify(body)}: ${refused.text}`)
      assert.match(refused.json.error, /[\u4e00-\u9fff]/)
    }
    assert.equal(readFileSync(join(sandbox.vault, '附件/封面.png'), 'utf8'), 'a')
    assert.equal(readFileSync(join(sandbox.vault, 'Notes/n.md'), 'utf8'), 'note')
  })
})

describe('attachments: orphans', () => {
  let sandbox
  let service
  before(async () => {
    sandbox = makeSandbox()
    const v = sandbox.vault
    const old = { ageMinutes: 60 }
    write(v, 'Notes/n.md', '![[used.png|300]] 和 ![图](../附件/a%20b.png) 以及 [文档](<files/说明 书.pdf>)\n')
    const scene = JSON.stringify({ type: 'excalidraw', elements: [{ type: 'image', fileId: 'f1' }], files: { f1: { path: '附件/board-pic.png' } } })
    const compressed = LZString.compressToBase64(scene).replace(/(.{256})/g, '$1\n')
    write(v, 'Board.excalidraw.md', `---\nexcalidraw-plugin: parsed\n---\n# Excalidraw Data\n%%\n## Drawing\n\`\`\`compressed-json\n${compressed}\n\`\`\`\n%%\n`)
    write(v, 'Native.md', '```excalidraw\n{"elements":[]}\n```\n## Embedded Files\nabc123: [[附件/native-pic.jpg]]\n')
    for (const path of ['附件/used.png', '附件/a b.png', '附件/board-pic.png', '附件/native-pic.jpg', 'Notes/files/说明 书.pdf']) write(v, path, 'x', old)
    write(v, '附件/orphan-big.pdf', Buffer.alloc(3000), old)
    write(v, 'deep/orphan-small.png', 'tiny', old)
    write(v, '附件/fresh.png', 'just uploaded')
    write(v, '_trash/old/附件/gone.png', 'in the trash', old)
    write(v, 'readme.rtf', 'not an attachment kind', old)
    service = await startService(sandbox)
  })
  after(async () => {
    await service?.stop()
    sandbox?.cleanup()
  })

  test('attachments no note or board refers to are found, largest first, fresh uploads spared', async () => {
    const scan = await api(service, 'GET', '/api/assets/orphans')
    assert.equal(scan.status, 200, scan.text)
    assert.deepEqual(scan.json.orphans, [
      { path: '附件/orphan-big.pdf', name: 'orphan-big.pdf', size: 3000 },
      { path: 'deep/orphan-small.png', name: 'orphan-small.png', size: 4 },
    ])
    assert.equal(scan.json.total, 2)
    assert.deepEqual(scan.json.scanned, { notes: 3, assets: 8 })
  })

  test('orphans move into one restorable batch', async () => {
    const paths = ['附件/orphan-big.pdf', 'deep/orphan-small.png', 'Notes/n.md', '../escape.png']
    const moved = await api(service, 'POST', '/api/assets/orphans/trash', { paths })
    assert.equal(moved.status, 200, moved.text)
    assert.equal(moved.json.moved, 2)
    assert.equal(moved.json.batch.files, 2)
    assert.equal(moved.json.batch.notes, 0)
    const id = moved.json.batch.id
    assert.ok(existsSync(join(sandbox.vault, '_trash', id, '附件/orphan-big.pdf')))
    assert.ok(existsSync(join(sandbox.vault, '_trash', id, 'deep/orphan-small.png')))
    assert.equal(readFileSync(join(sandbox.vault, 'Notes/n.md'), 'utf8').startsWith('![[used.png'), true)
    assert.deepEqual((await api(service, 'GET', '/api/assets/orphans')).json.orphans, [])

    const restored = await api(service, 'POST', '/api/trash/restore', { id })
    assert.equal(restored.json.restored, 2)
    assert.ok(existsSync(join(sandbox.vault, '附件/orphan-big.pdf')))

    const none = await api(service, 'POST', '/api/assets/orphans/trash', { paths: ['Notes/n.md'] })
    assert.equal(none.status, 400)
    assert.equal(none.json.error, '没有可以移入回收站的附件')
  })
})
