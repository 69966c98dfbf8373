// Builds the page in this folder, opens the page in Debian's Chromium and prints the time
// each keystroke's update takes in a 10 000-line note.
import { createRequire } from 'node:module'
import { fileURLToPath } from 'node:url'
import path from 'node:path'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.resolve(here, '../../web')
const require = createRequire(path.join(web, 'package.json'))
const { build, preview } = await import(require.resolve('vite'))
const { chromium } = require('playwright-core')
const react = (await import(require.resolve('@vitejs/plugin-react'))).default

// Bare imports in this folder resolve as if they were made from the client's own sources.
function resolveFromWeb() {
  const stand = path.join(web, 'src/main.tsx')
  return {
    name: 'resolve-from-web',
    enforce: 'pre',
    async resolveId(source, importer) {
      if (!importer || !importer.startsWith(here) || source.startsWith('.') || source.startsWith('/')) return null
      return this.resolve(source, stand, { skipSelf: true })
    },
  }
}

// A production build, as users get it: React's development checks would dominate the figures.
const outDir = await mkdtemp(path.join(tmpdir(), 'editor-typing-'))
const config = {
  configFile: false,
  root: here,
  logLevel: 'error',
  plugins: [react(), resolveFromWeb()],
  resolve: { dedupe: ['react', 'react-dom', '@codemirror/state', '@codemirror/view'] },
}
await build({ ...config, build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 100_000 } })
const server = await preview({ ...config, build: { outDir }, preview: { port: 0, host: '127.0.0.1' } })
const address = server.httpServer.address()
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] })
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } })
  page.on('pageerror', (error) => console.error('page error:', error.message))
  await page.goto(`http://127.0.0.1:${address.port}/`)
  await page.waitForFunction(() => typeof window.bench === 'object', null, { timeout: 120_000 })
  const profiling = process.env.PROFILE === '1'
  const targets = [
    ['paragraph (middle)', 5_000],
    ['task line', 4_002],
    ['code block', 7_206],
    ['end of note', 'end'],
  ]
  const typed = 'the quick brown fox jumps over the lazy dog '.repeat(3)
  const figures = []
  const only = process.env.ONLY
  for (const livePreview of only ? [] : [true, false]) {
    for (const [label, line] of targets) {
      await page.evaluate(([lp, ln]) => window.bench.prepare(lp, ln), [livePreview, line])
      await page.keyboard.type(typed, { delay: 25 })
      await page.waitForTimeout(100)
      figures.push(await page.evaluate((l) => window.bench.collect(l), `${livePreview ? 'live preview' : 'source'}: ${label}`))
    }
  }
  // The same note with its ~830 fenced code blocks as plain lines: how much the nested code
  // parsers take.
  for (const livePreview of only ? [] : [true, false]) {
    await page.evaluate(([lp]) => window.bench.prepare(lp, 'end', false), [livePreview])
    await page.keyboard.type(typed, { delay: 25 })
    await page.waitForTimeout(100)
    figures.push(await page.evaluate((l) => window.bench.collect(l), `${livePreview ? 'live preview' : 'source'}: end, no code blocks`))
  }
  // The bare editor timed like the note view rows, so the two can be told apart.
  if (!only) {
    await page.evaluate(() => window.bench.prepare(true, 5_000, true, true))
    await page.keyboard.type(typed, { delay: 25 })
    await page.waitForTimeout(100)
    figures.push(await page.evaluate((l) => window.bench.collect(l), 'live preview: middle, one task later'))
  }
  await page.evaluate(() => window.bench.prepareNoteView(5_000))
  const cdp = profiling ? await page.context().newCDPSession(page) : null
  if (cdp) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 })
    await cdp.send('Profiler.start')
  }
  await page.keyboard.type(typed, { delay: 25 })
  await page.waitForTimeout(100)
  figures.push(await page.evaluate((l) => window.bench.collect(l), 'note view, live preview: middle'))
  if (!only) {
    await page.evaluate(() => window.bench.prepareNoteView(5_000, 'split'))
    await page.keyboard.type(typed, { delay: 25 })
    await page.waitForTimeout(100)
    figures.push(await page.evaluate((l) => window.bench.collect(l), 'note view, split: middle'))
  }
  figures.push(...(await page.evaluate(() => window.bench.parts())))
  if (cdp) {
    // Self time by function, to see where a keystroke goes.
    const { profile } = await cdp.send('Profiler.stop')
    const self = new Map()
    const dt = (profile.endTime - profile.startTime) / profile.samples.length / 1000
    const byId = new Map(profile.nodes.map((n) => [n.id, n]))
    for (const id of profile.samples) {
      const f = byId.get(id).callFrame
      const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`
      self.set(key, (self.get(key) ?? 0) + dt)
    }
    for (const [k, v] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 45)) console.log(`  ${v.toFixed(0).padStart(6)} ms  ${k}`)
  }
  console.log('Typing in a 10 000-line note in Chromium: ms from key press to the applied and measured update')
  console.log('  (note view rows end one task later, after React has rendered; that hop alone adds a few ms on a busy machine)')
  for (const f of figures) {
    console.log(
      `  ${f.label.padEnd(34)} n=${String(f.keystrokes).padStart(3)}  median ${f.median.toFixed(2)}  mean ${f.mean.toFixed(2)}  p95 ${f.p95.toFixed(2)}  max ${f.max.toFixed(2)}`,
    )
  }
} finally {
  await browser.close()
  await server.close()
  await rm(outDir, { recursive: true, force: true })
}
