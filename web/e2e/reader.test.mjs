// The article reader against the real local service: a small vault with every attachment kind,
// a good and a broken diagram and both board layouts, read in the light and the dark theme.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { deflateSync } from 'node:zlib'
import { launchBrowser, serviceMissing, startService } from './support.mjs'

const missing = serviceMissing()
if (missing) console.log(`# skipping the reader browser tests: ${missing}`)

const SCREENS = process.env.READER_E2E_SCREENS
const ARTICLE_PATH = 'Articles/阅读样例.md'

// Fixture files, built here so the repository holds no binaries.
function crc32(bytes) {
  let crc = 0xffffffff
  for (const byte of bytes) {
    crc ^= byte
    for (let k = 0; k < 8; k++) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1
  }
  return (crc ^ 0xffffffff) >>> 0
}

function pngChunk(type, data) {
  const out = Buffer.alloc(12 + data.length)
  out.writeUInt32BE(data.length, 0)
  out.write(type, 4, 'latin1')
  data.copy(out, 8)
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length)
  return out
}

function png(width, height) {
  const row = width * 3 + 1
  const pixels = Buffer.alloc(row * height)
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = y * row + 1 + x * 3
      pixels[at] = 80 + Math.round((x / width) * 140)
      pixels[at + 1] = 90 + Math.round((y / height) * 110)
      pixels[at + 2] = 214
    }
  }
  const header = Buffer.alloc(13)
  header.writeUInt32BE(width, 0)
  header.writeUInt32BE(height, 4)
  header[8] = 8
  header[9] = 2
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])
  return Buffer.concat([signature, pngChunk('IHDR', header), pngChunk('IDAT', deflateSync(pixels)), pngChunk('IEND', Buffer.alloc(0))])
}

function wav(seconds = 1, rate = 8000) {
  const samples = Buffer.alloc(seconds * rate * 2)
  for (let i = 0; i < seconds * rate; i++) samples.writeInt16LE(Math.round(Math.sin((i / rate) * 2 * Math.PI * 440) * 8000), i * 2)
  const header = Buffer.alloc(44)
  header.write('RIFF', 0)
  header.writeUInt32LE(36 + samples.length, 4)
  header.write('WAVEfmt ', 8)
  header.writeUInt32LE(16, 16)
  header.writeUInt16LE(1, 20)
  header.writeUInt16LE(1, 22)
  header.writeUInt32LE(rate, 24)
  header.writeUInt32LE(rate * 2, 28)
  header.writeUInt16LE(2, 32)
  header.writeUInt16LE(16, 34)
  header.write('data', 36)
  header.writeUInt32LE(samples.length, 40)
  return Buffer.concat([header, samples])
}

function pdf() {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>',
  ]
  let out = '%PDF-1.4\n'
  const offsets = objects.map((object, i) => {
    const at = out.length
    out += `${i + 1} 0 obj\n${object}\nendobj\n`
    return at
  })
  const xref = out.length
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`
  out += offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('')
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`
  return Buffer.from(out, 'latin1')
}

/** A two-second WebM clip, recorded by the browser itself from a canvas. */
async function webm(browser) {
  const page = await browser.newPage()
  const base64 = await page.evaluate(async () => {
    const canvas = Object.assign(document.createElement('canvas'), { width: 320, height: 180 })
    const context = canvas.getContext('2d')
    const recorder = new MediaRecorder(canvas.captureStream(25), { mimeType: 'video/webm;codecs=vp8' })
    const chunks = []
    recorder.ondataavailable = (event) => chunks.push(event.data)
    const stopped = new Promise((resolve) => (recorder.onstop = resolve))
    recorder.start()
    const start = performance.now()
    await new Promise((resolve) => {
      const frame = () => {
        const t = (performance.now() - start) / 1000
        context.fillStyle = '#5757d6'
        context.fillRect(0, 0, 320, 180)
        context.fillStyle = '#ffffff'
        context.fillRect(20 + t * 110, 60, 60, 60)
        if (t < 2) requestAnimationFrame(frame)
        else resolve()
      }
      frame()
    })
    recorder.stop()
    await stopped
    const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer())
    let binary = ''
    for (const byte of bytes) binary += String.fromCharCode(byte)
    return btoa(binary)
  })
  await page.close()
  return Buffer.from(base64, 'base64')
}

const box = (id, x, y, color) => ({
  type: 'rectangle', id, x, y, width: 180, height: 80, angle: 0, strokeColor: '#1e1e1e', backgroundColor: color,
  fillStyle: 'solid', strokeWidth: 2, strokeStyle: 'solid', roughness: 1, opacity: 100, seed: 7, version: 1, isDeleted: false,
})
const label = (id, x, y, text) => ({
  type: 'text', id, x, y, width: 120, height: 25, text, originalText: text, fontSize: 20, fontFamily: 5,
  textAlign: 'left', verticalAlign: 'top', strokeColor: '#1e1e1e', backgroundColor: 'transparent', seed: 3, version: 1,
})
const scene = (title) => ({
  type: 'excalidraw',
  version: 2,
  source: 'quob',
  elements: [box('a', 0, 0, '#a5d8ff'), box('b', 280, 50, '#b2f2bb'), label('t', 24, 26, title)],
  appState: { viewBackgroundColor: '#ffffff' },
  files: {},
})

const NATIVE_BOARD = '---\ntype: drawing\n---\n```excalidraw\n' + JSON.stringify(scene('原生'), null, 2) + '\n```\n'
const ENVELOPE_BOARD = [
  '---',
  'excalidraw-plugin: parsed',
  'tags: [excalidraw]',
  '---',
  '==⚠  Switch to EXCALIDRAW VIEW in the MORE OPTIONS menu of this document. ⚠==',
  '',
  '# Excalidraw Data',
  '',
  '## Text Elements',
  '信封 ^t',
  '',
  '%%',
  '## Drawing',
  '```json',
  JSON.stringify(scene('信封'), null, 2),
  '```',
  '',
  '%%',
  '',
].join('\n')

const ARTICLE = `---
type: article
source: example.com
author: 作者甲
readMinutes: 6
summary: 一篇包含每一种附件、流程图和画板的样例文章。
---
# 附件与图

正文里有 #标签、[[原生画板]] 链接和 [[还没有的笔记]]，还有 \`#不是标签\`。

![[diagram.png|300]]

![[附件/diagram.png|示意图]]

句中的小图 ![[diagram.png|10]] 与文件 ![[report.pdf]]。

![[tone.wav|晨会录音]]

一张用 Markdown 写的图 ![](./附件/a%20b.png)

![[clip.webm|演示视频]]

![[report.pdf]]

![[不存在.png]]

\`\`\`mermaid
graph TD
  A[开始] --> B{判断}
  B -->|是| C[结果一]
  B -->|否| D[结果二]
\`\`\`

\`\`\`mermaid
graph TD
  A -->
\`\`\`

![[原生画板]]

![[信封画板]]
`

describe('the article reader on a real vault', { skip: missing ?? false }, () => {
  let service
  let browser
  let articleId

  before(async () => {
    browser = await launchBrowser()
    service = await startService({
      [ARTICLE_PATH]: ARTICLE,
      'Boards/原生画板.md': NATIVE_BOARD,
      'Boards/信封画板.excalidraw.md': ENVELOPE_BOARD,
      '附件/diagram.png': png(480, 240),
      '附件/a b.png': png(240, 120),
      '附件/tone.wav': wav(),
      '附件/report.pdf': pdf(),
      '附件/clip.webm': await webm(browser),
    })
    const listing = await (await fetch(`${service.url}/api/vault`)).json()
    articleId = listing.files.find((f) => f.path === ARTICLE_PATH)?.id
    assert.ok(articleId, `the article is not in the vault listing: ${JSON.stringify(listing.files.map((f) => f.path))}`)
  })

  after(async () => {
    await browser?.close()
    await service?.stop()
  })

  async function openReader(theme) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } })
    await context.addInitScript((saved) => localStorage.setItem('quob.v2.state', saved), JSON.stringify({
      version: 2,
      notes: [],
      folders: [],
      versions: [],
      workspace: { theme, railDefaultVersion: 1, editorModeVersion: 2 },
    }))
    const page = await context.newPage()
    const errors = []
    page.on('pageerror', (error) => errors.push(error))
    await page.goto(`${service.url}/reader/${encodeURIComponent(articleId)}`)
    await page.waitForSelector('.article-reader .note-body')
    return { context, page, errors }
  }

  for (const theme of ['light', 'dark']) {
    it(`renders every kind of content in the ${theme} theme`, async () => {
      const { context, page, errors } = await openReader(theme)
      try {
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), theme === 'dark')
        await page.waitForSelector('.mermaid-block[data-state="ready"] svg', { timeout: 30000 })
        await page.waitForSelector('.mermaid-block[data-state="error"]', { timeout: 30000 })
        await page.waitForFunction(() => document.querySelectorAll('.drawing-embed[data-state="ready"] svg').length === 2, null, {
          timeout: 30000,
        })
        await page.waitForFunction(() => [...document.querySelectorAll('.vault-asset img')].every((img) => img.complete))

        const facts = await page.evaluate(() => {
          const body = document.querySelector('.article-reader .note-body')
          const images = [...body.querySelectorAll('.vault-asset[data-kind="image"]')]
          return {
            images: images.map((w) => ({
              inline: w.classList.contains('vault-asset-inline'),
              width: w.querySelector('img').getAttribute('width'),
              shownWidth: Math.round(w.querySelector('img').getBoundingClientRect().width),
              loaded: w.querySelector('img').naturalWidth,
              caption: w.querySelector('.vault-asset-caption')?.textContent ?? null,
            })),
            audio: body.querySelector('[data-kind="audio"] .vault-asset-name')?.textContent,
            audioSrc: body.querySelector('[data-kind="audio"] audio')?.getAttribute('src'),
            files: [...body.querySelectorAll('a.vault-asset-file')].map((a) => [a.textContent, a.getAttribute('href')]),
            missing: [...body.querySelectorAll('.vault-asset-missing')].map((m) => m.textContent),
            tags: [...body.querySelectorAll('.inline-tag')].map((t) => t.textContent),
            links: [...body.querySelectorAll('a.wiki-link')].map((a) => [a.textContent, a.dataset.missing]),
            diagramError: body.querySelector('.mermaid-block[data-state="error"]').textContent,
            embeds: [...body.querySelectorAll('figure.note-embed')].map((f) => [
              f.dataset.state,
              f.querySelector('.note-embed-meta')?.textContent,
            ]),
          }
        })
        assert.deepEqual(
          facts.images.map(({ inline, width, caption }) => ({ inline, width, caption })),
          [
            { inline: false, width: '300', caption: null },
            { inline: false, width: null, caption: '示意图' },
            { inline: true, width: null, caption: '10' },
            { inline: true, width: null, caption: null },
          ],
        )
        assert.equal(facts.images[0].shownWidth, 300)
        assert.deepEqual(facts.images.map((image) => image.loaded), [480, 480, 480, 240])
        assert.equal(facts.audio, '晨会录音')
        assert.deepEqual(facts.files.map(([name]) => name), ['report.pdfPDF', 'report.pdfPDF'])
        assert.deepEqual(facts.missing, ['![[不存在.png]]'])
        assert.deepEqual(facts.tags, ['#标签'])
        assert.deepEqual(facts.links, [
          ['原生画板', 'false'],
          ['还没有的笔记', 'true'],
        ])
        assert.match(facts.diagramError, /^流程图渲染失败：\S/)
        assert.match(facts.diagramError, /A -->/)
        assert.deepEqual(facts.embeds, [
          ['drawing', '3 个元素'],
          ['drawing', '3 个元素'],
        ])

        // Attachments come from the service with their own types; the video seeks.
        const served = await page.evaluate(async (urls) => {
          const out = []
          for (const url of urls) {
            const res = await fetch(url)
            out.push([res.status, res.headers.get('content-type')])
          }
          return out
        }, [facts.audioSrc, facts.files[0][1]])
        assert.equal(served[0][0], 200)
        assert.match(served[0][1], /^audio\//)
        assert.equal(served[1][0], 200)
        assert.match(served[1][1], /^application\/pdf/)
        const seeked = await page.evaluate(async () => {
          const video = document.querySelector('[data-kind="video"] video')
          if (video.readyState < 1) await new Promise((resolve) => video.addEventListener('loadedmetadata', resolve, { once: true }))
          const done = new Promise((resolve) => video.addEventListener('seeked', resolve, { once: true }))
          video.currentTime = 1
          await done
          return { caption: video.parentElement.querySelector('.vault-asset-caption')?.textContent, at: video.currentTime }
        })
        assert.equal(seeked.caption, '演示视频')
        assert.ok(seeked.at >= 0.9, JSON.stringify(seeked))

        // Text selected in the article brings up the editor's selection bar (which holds no
        // actions yet and so stays out of sight); scrolling takes it away.
        await page.locator('.article-reader .note-body p').first().dblclick({ position: { x: 12, y: 10 } })
        await page.waitForSelector(`.md-selection-bar[data-note="${articleId}"]`, { state: 'attached' })
        await page.evaluate(() => document.querySelector('.article-reader').scrollBy(0, 40))
        await page.waitForSelector('.md-selection-bar', { state: 'detached' })

        if (SCREENS) {
          mkdirSync(SCREENS, { recursive: true })
          await page.evaluate(() => document.querySelector('.article-reader').scrollTo(0, 0))
          await page.screenshot({ path: join(SCREENS, `reader-${theme}-top.png`) })
          // A window as tall as the article shows all of it at once.
          const height = await page.evaluate(() => {
            const reader = document.querySelector('.article-reader')
            return Math.ceil(reader.scrollHeight + reader.getBoundingClientRect().top + 40)
          })
          await page.setViewportSize({ width: 1280, height })
          await page.waitForTimeout(300)
          await page.screenshot({ path: join(SCREENS, `reader-${theme}-full.png`) })
        }
        assert.deepEqual(errors, [])
      } finally {
        await context.close()
      }
    })
  }
})
