// What the browser tests share: the packaged local service on a temporary vault (with HOME and
// XDG folders of its own), the built client served as plain files, Chromium, and a page that has
// settled into its storage mode.
import { after, before } from 'node:test'
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'
import { startStaticServer } from './staticServer.mjs'

export const PACKAGE = fileURLToPath(new URL('../../build/package', import.meta.url))
export const DIST = fileURLToPath(new URL('../../dist', import.meta.url))
const RUNTIME = join(PACKAGE, 'runtime')
const ENTRY = join(RUNTIME, 'server', 'dorede.mjs')

/** Why the service tests cannot run here, or null when they can. */
export function serviceMissing() {
  if (!existsSync(ENTRY)) return `${ENTRY} is missing: run \`make package\` first`
  if (!existsSync(join(RUNTIME, 'dist', 'index.html'))) return `${RUNTIME}/dist is missing: run \`make package\` first`
  return null
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

export async function writeNotes(folder, files) {
  for (const [path, content] of Object.entries(files)) {
    const file = join(folder, path)
    await mkdir(dirname(file), { recursive: true })
    await writeFile(file, content)
  }
}

async function waitForHealth(url, child, output) {
  const deadline = Date.now() + 15000
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`dorede exited with ${child.exitCode}:\n${output.join('')}`)
    try {
      const res = await fetch(`${url}/api/health`)
      if (res.ok) return
    } catch {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`dorede did not become ready:\n${output.join('')}`)
}

/** A running service on a fresh vault holding `files`. */
export async function startService(files = {}) {
  const base = await mkdtemp(join(tmpdir(), 'tolvaren-e2e-'))
  const vault = join(base, 'vault')
  const home = join(base, 'home')
  await mkdir(vault, { recursive: true })
  await mkdir(home, { recursive: true })
  await writeNotes(vault, files)
  const port = await freePort()
  const env = { ...process.env }
  delete env.QUOB_VAULT
  Object.assign(env, {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local', 'state'),
    QUOB_PORT: String(port),
    QUOB_DEFAULT_VAULT: vault,
    QUOB_PARENT_PID: String(process.pid),
    QUOB_TOKEN: '',
  })
  const output = []
  const child = spawn(process.execPath, [ENTRY, '--serve'], { cwd: RUNTIME, env, stdio: ['ignore', 'pipe', 'pipe'] })
  child.stdout.on('data', (d) => output.push(String(d)))
  child.stderr.on('data', (d) => output.push(String(d)))
  const url = `http://127.0.0.1:${port}`
  try {
    await waitForHealth(url, child, output)
  } catch (error) {
    child.kill('SIGKILL')
    await rm(base, { recursive: true, force: true })
    throw error
  }
  return {
    url,
    base,
    vault,
    output,
    read: (path) => readFile(join(vault, path), 'utf8'),
    write: (path, content) => writeNotes(vault, { [path]: content }),
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once('exit', r))
        child.kill('SIGTERM')
        const timer = setTimeout(() => child.kill('SIGKILL'), 4000)
        await exited
        clearTimeout(timer)
      }
      await rm(base, { recursive: true, force: true })
    },
  }
}

/** Polls `probe` until it returns something truthy. */
export async function eventually(probe, { timeout = 15000, interval = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout
  let last
  while (Date.now() < deadline) {
    try {
      last = await probe()
      if (last) return last
    } catch (error) {
      last = error
    }
    await new Promise((r) => setTimeout(r, interval))
  }
  throw new Error(`timed out waiting for ${message} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`)
}

/** Why the static-page tests cannot run here, or null when they can. */
export function distMissing() {
  return existsSync(join(DIST, 'index.html')) ? null : 'dist/ is missing: build the client first (cd web && npm run build)'
}

export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium' })
}

/**
 * Registers the hooks of the enclosing suite and returns what they set up: `browser`, plus
 * `service` (the local service on a vault holding `files`) when `files` is given, or `server`
 * (the built client without a service) when `staticPage` is set.
 */
export function setUpBrowserSuite({ files, staticPage = false } = {}) {
  const suite = {}
  before(async () => {
    if (files) suite.service = await startService(files)
    if (staticPage) suite.server = await startStaticServer(DIST)
    suite.browser = await launchBrowser()
  })
  after(async () => {
    await suite.browser?.close()
    await suite.service?.stop()
    await suite.server?.close()
  })
  return suite
}

/**
 * A fresh browser profile showing `url`, once the status bar names `mode` ("本地文件",
 * "浏览器存储"; null to not wait). `prepare` runs on the new context before the page exists (for
 * init scripts); other options go to the context. Errors thrown in the page are collected in `errors`.
 */
export async function openPage(browser, url, { mode = '本地文件', viewport = { width: 1280, height: 800 }, prepare, ...options } = {}) {
  const context = await browser.newContext({ viewport, ...options })
  if (prepare) await prepare(context)
  const page = await context.newPage()
  const errors = []
  page.on('pageerror', (error) => errors.push(error))
  await page.goto(url)
  if (mode) await page.getByTestId('vault-mode').getByText(mode).waitFor()
  return { context, page, errors }
}
