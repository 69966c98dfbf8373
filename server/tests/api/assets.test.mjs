import assert from 'node:assert/strict'
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { makeSandbox, startService } from './service.mjs'

describe('attachments', () => {
  let sandbox
  let service
  const video = Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 256))
  before(async () => {
    sandbox = makeSandbox()
    const v = sandbox.vault
    for (const dir of ['附件', 'Notes/附件', 'deep/x', 'other', '.quob']) mkdirSync(join(v, dir), { recursive: true })
    writeFileSync(join(v, '附件/a b.png'), 'root png')
    writeFileSync(join(v, 'Notes/附件/local.png'), 'local png')
    writeFileSync(join(v, 'deep/x/diagram.png'), 'deep diagram')
    writeFileSync(join(v, 'other/diagram.png'), 'other diagram')
    writeFileSync(join(v, '.quob/llm.json'), '{"apiKey":"sk-secret"}')
    writeFileSync(join(v, 'pic.svg'), '<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>')
    writeFileSync(join(v, 'clip.mp4'), video)
    writeFileSync(join(sandbox.root, 'outside.png'), 'outside')
    symlinkSync(join(sandbox.root, 'outside.png'), join(v, 'link.png'))
    service = await startService(sandbox)
  })
  after(async () => {
    await service?.stop()
    sandbox?.cleanup()
  })

  const get = async (name, from, headers = {}) => {
    const query = new URLSearchParams({ name, ...(from === undefined ? {} : { from }) })
    const res = await fetch(`${service.base}/api/asset?${query}`, { headers })
    return { status: res.status, headers: res.headers, body: Buffer.from(await res.arrayBuffer()) }
  }

  test('references resolve relative to the note, then to the vault, then by bare name', async () => {
    const cases = [
      ['附件/a b.png', undefined, 'root png'],
      ['./附件/a b.png', 'Notes/sub', 'root png'],
      ['附件/local.png', 'Notes', 'local png'],
      ['../附件/a b.png', 'Notes', 'root png'],
      ['local.png', 'Notes', 'local png'],
      ['diagram.png', 'deep/x', 'deep diagram'],
      ['diagram.png', 'other/y', 'other diagram'],
      ['diagram.png', undefined, 'other diagram'],
    ]
    for (const [name, from, expected] of cases) {
      const res = await get(name, from)
      assert.equal(res.status, 200, `${name} from ${from}`)
      assert.equal(res.body.toString(), expected, `${name} from ${from}`)
      assert.equal(res.headers.get('content-type'), 'image/png')
      assert.equal(res.headers.get('x-content-type-options'), 'nosniff')
    }
  })

  test('nothing outside the vault or inside .quob/ is served', async () => {
    const cases = [
      ['../../outside.png', 'Notes', 400],
      ['/etc/passwd', undefined, 400],
      ['.quob/llm.json', undefined, 400],
      ['x/../.quob/llm.json', undefined, 400],
      ['llm.json', '.quob', 404],
      ['llm.json', undefined, 404],
      ['link.png', undefined, 404],
      ['missing.png', 'Notes', 404],
    ]
    for (const [name, from, status] of cases) {
      const res = await get(name, from)
      assert.equal(res.status, status, `${name} from ${from}`)
      assert.ok(!res.body.toString().includes('sk-secret') && !res.body.toString().includes('outside'), name)
      assert.match(JSON.parse(res.body.toString()).error, /[\u4e00-\u9fff]/)
    }
  })

  test('byte ranges are answered with 206; active types are sandboxed', async () => {
    const range = await get('clip.mp4', undefined, { Range: 'bytes=10-19' })
    assert.equal(range.status, 206)
    assert.equal(range.headers.get('content-type'), 'video/mp4')
    assert.equal(range.headers.get('content-range'), 'bytes 10-19/1000')
    assert.deepEqual([...range.body], [...video.subarray(10, 20)])
    const whole = await get('clip.mp4')
    assert.equal(whole.status, 200)
    assert.equal(whole.body.length, 1000)

    const svg = await get('pic.svg')
    assert.equal(svg.status, 200)
    assert.equal(svg.headers.get('content-type'), 'image/svg+xml')
    assert.match(svg.headers.get('content-security-policy'), /^sandbox/)
    assert.equal((await get('附件/a b.png')).headers.get('content-security-policy'), null)
  })
})
