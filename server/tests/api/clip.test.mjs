import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { createServer } from 'node:http'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { api, fileByPath, makeSandbox, startService } from './service.mjs'

const paragraph = '慢思考是一种刻意的练习：先写下问题，再写下自己的猜测，最后才去查资料。这样读过的东西会留下来。'
const articlePage = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<title>慢思考的练习</title>
<meta property="og:site_name" content="示例读书站">
<meta property="article:published_time" content="2024-03-01T08:00:00Z">
<meta name="description" content="一篇关于慢思考的短文。">
</head><body>
<nav><a href="/">首页</a> <a href="/about">关于</a></nav>
<article><h1>慢思考的练习</h1><p class="byline">作者：林一</p>
${Array.from({ length: 6 }, () => `<p>${paragraph}</p>`).join('\n')}
<p><img src="/images/diagram.png" alt="示意图"></p>
<p>更多内容见<a href="/next">下一篇</a>。</p></article>
<footer>版权所有</footer></body></html>`

describe('web clipping', () => {
  let sandbox
  let service
  let site
  let base
  before(async () => {
    site = createServer((req, res) => {
      if (req.url.startsWith('/article')) {
        res.setHeader('content-type', 'text/html; charset=utf-8')
        return res.end(articlePage)
      }
      if (req.url === '/empty') {
        res.setHeader('content-type', 'text/html')
        return res.end('<html><head><title>空页</title></head><body></body></html>')
      }
      if (req.url === '/picture.png') {
        res.setHeader('content-type', 'image/png')
        return res.end('png')
      }
      if (req.url === '/slow') return setTimeout(() => res.end('<html>late</html>'), 5000).unref()
      res.statusCode = 404
      res.end('not here')
    })
    await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve))
    base = `http://127.0.0.1:${site.address().port}`
    sandbox = makeSandbox()
    service = await startService(sandbox, { env: { QUOB_CLIP_TIMEOUT_MS: '1000' } })
  })
  after(async () => {
    await service?.stop()
    site?.closeAllConnections()
    site?.close()
    sandbox?.cleanup()
  })

  let clipped
  test('an article page becomes a readable note in Inbox/Clips with the article meta', async () => {
    const answer = await api(service, 'POST', '/api/clip', { url: `${base}/article`, allowStub: false })
    assert.equal(answer.status, 200, answer.text)
    clipped = answer.json.note
    assert.deepEqual(answer.json.warnings, [])
    assert.equal(clipped.path, 'Inbox/Clips/慢思考的练习.md')
    assert.equal(clipped.title, '慢思考的练习')
    const { created, ...meta } = clipped.meta
    assert.match(created, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/)
    assert.deepEqual(meta, {
      type: 'article',
      source: '示例读书站',
      author: '作者：林一',
      url: `${base}/article`,
      publishedAt: '2024-03-01T08:00:00Z',
      readMinutes: 1,
      summary: '一篇关于慢思考的短文。',
    })
    assert.ok(clipped.content.includes(paragraph))
    // Images keep their original address, made absolute; the page's chrome is gone.
    assert.ok(clipped.content.includes(`![示意图](${base}/images/diagram.png)`), clipped.content)
    assert.ok(clipped.content.includes(`[下一篇](${base}/next)`))
    assert.ok(!clipped.content.includes('版权所有') && !clipped.content.includes('首页'))

    const onDisk = readFileSync(join(sandbox.vault, clipped.path), 'utf8')
    assert.match(onDisk, /^---\ntype: article\n/)
    assert.deepEqual((await fileByPath(service, clipped.path)).id, clipped.id)
  })

  test('an address already clipped answers 409 with the note that holds it', async () => {
    for (const url of [`${base}/article`, `${base}/article/`, `${base}/article#part-2`]) {
      const again = await api(service, 'POST', '/api/clip', { url, allowStub: true })
      assert.equal(again.status, 409, again.text)
      assert.equal(again.json.code, 'duplicate')
      assert.equal(again.json.error, '这个网址已经剪藏过')
      assert.equal(again.json.existing.id, clipped.id)
    }
  })

  test('pages that cannot be clipped fail with a stable code, and offer a stub when one makes sense', async () => {
    const cases = [
      ['/missing', 502, 'http_status', true, /HTTP 404/],
      ['/empty', 502, 'no_article', true, /正文/],
      ['/picture.png', 502, 'not_html', true, /不是网页/],
      ['/slow', 504, 'timeout', true, /超时/],
    ]
    for (const [path, status, code, canStub, error] of cases) {
      const failed = await api(service, 'POST', '/api/clip', { url: base + path, allowStub: false })
      assert.equal(failed.status, status, `${path}: ${failed.text}`)
      assert.equal(failed.json.code, code, path)
      assert.equal(failed.json.canStub, canStub, path)
      assert.match(failed.json.error, error)
    }
    for (const url of ['ftp://example.com/file', 'file:///etc/passwd', 'javascript:alert(1)', 'http://', 'not a url']) {
      const refused = await api(service, 'POST', '/api/clip', { url, allowStub: true })
      assert.equal(refused.status, 400, `${url}: ${refused.text}`)
      assert.equal(refused.json.code, 'invalid_url')
      assert.equal(refused.json.canStub, false)
    }
    assert.deepEqual(
      (await api(service, 'GET', '/api/vault')).json.files.map((f) => f.path),
      ['Inbox/Clips/慢思考的练习.md'],
    )
  })

  test('with allowStub a page that failed is saved as a to-read stub, once', async () => {
    const url = `${base}/missing`
    const stub = await api(service, 'POST', '/api/clip', { url, allowStub: true })
    assert.equal(stub.status, 200, stub.text)
    assert.deepEqual(stub.json.warnings, ['网页没能抓取，已存为待读'])
    const note = stub.json.note
    assert.equal(note.path.startsWith('Inbox/Clips/'), true)
    assert.equal(note.meta.type, 'article')
    assert.equal(note.meta.url, url)
    assert.ok(note.content.includes(url))
    const again = await api(service, 'POST', '/api/clip', { url, allowStub: true })
    assert.equal(again.status, 409)
    assert.equal(again.json.existing.id, note.id)
  })
})
