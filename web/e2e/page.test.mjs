// The built page served as plain files: no service answers, so it runs in browser-storage mode.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'
import { startStaticServer } from './staticServer.mjs'

const DIST = fileURLToPath(new URL('../../dist', import.meta.url))
const KEY = 'quob.v2.state'

function savedState(theme) {
  return JSON.stringify({ version: 2, notes: [], folders: [], versions: [], workspace: { theme, railDefaultVersion: 1, editorModeVersion: 2 } })
}

// Records whether the root carried `dark` when <body> was created: nothing paints before that.
const RECORD_FIRST_PAINT_THEME = () => {
  const observer = new MutationObserver(() => {
    if (!document.body) return
    window.__darkAtBody = document.documentElement.classList.contains('dark')
    observer.disconnect()
  })
  observer.observe(document, { childList: true, subtree: true })
}

describe('the page served without the local service', () => {
  let server
  let browser

  before(async () => {
    assert.ok(existsSync(`${DIST}/index.html`), 'dist/ is missing: build the client first (cd web && npm run build)')
    server = await startStaticServer(DIST)
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
  })

  after(async () => {
    await browser?.close()
    await server?.close()
  })

  async function openPage({ stored, colorScheme = 'light' } = {}) {
    const context = await browser.newContext({ colorScheme })
    if (stored !== undefined) {
      await context.addInitScript(([key, value]) => localStorage.setItem(key, value), [KEY, stored])
    }
    await context.addInitScript(RECORD_FIRST_PAINT_THEME)
    const page = await context.newPage()
    const errors = []
    page.on('pageerror', (error) => errors.push(error))
    await page.goto(`${server.url}/space`)
    await page.waitForSelector('#root > *')
    return { context, page, errors }
  }

  const rootIsDark = (page) => page.evaluate(() => document.documentElement.classList.contains('dark'))

  it('paints the first frame dark when the saved theme is dark', async () => {
    const { context, page, errors } = await openPage({ stored: savedState('dark') })
    assert.equal(await page.evaluate(() => window.__darkAtBody), true)
    assert.equal(await rootIsDark(page), true)
    const canvas = await page.evaluate(() => getComputedStyle(document.body).backgroundColor)
    assert.equal(canvas, 'rgb(20, 20, 23)')
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('starts light on a corrupt snapshot, and follows a dark platform once the app runs for `system`', async () => {
    const corrupt = await openPage({ stored: '{not json' })
    assert.equal(await corrupt.page.evaluate(() => window.__darkAtBody), false)
    assert.equal(await rootIsDark(corrupt.page), false)
    assert.deepEqual(corrupt.errors, [])
    await corrupt.context.close()

    const system = await openPage({ stored: savedState('system'), colorScheme: 'dark' })
    assert.equal(await system.page.evaluate(() => window.__darkAtBody), false)
    await system.page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    await system.page.emulateMedia({ colorScheme: 'light' })
    await system.page.waitForFunction(() => !document.documentElement.classList.contains('dark'))
    await system.context.close()
  })

  it('runs in browser-storage mode and saves the snapshot about 400 ms after a change', async () => {
    const { context, page, errors } = await openPage()
    // The failed health probe settles the connection state, which is itself a change: once it
    // is saved the page is idle, and the snapshot is removed to see the next write arrive.
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, KEY, { timeout: 5000 })
    await page.evaluate((key) => localStorage.removeItem(key), KEY)
    await page.waitForTimeout(600)
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), null)

    // The demonstration reset is only offered without a vault: it asks instead of refusing.
    await page.keyboard.press('Control+Shift+R')
    const dialog = page.getByRole('dialog', { name: '重置演示数据？' })
    await dialog.waitFor()
    const clickedAt = await page.evaluate(() => performance.now())
    await dialog.getByRole('button', { name: '重置' }).click()
    await page.getByText('演示数据已重置').waitFor()

    const writtenAt = await page.evaluate(
      (key) =>
        new Promise((resolve) => {
          const poll = () => (localStorage.getItem(key) ? resolve(performance.now()) : setTimeout(poll, 10))
          poll()
        }),
      KEY,
    )
    const delay = writtenAt - clickedAt
    assert.ok(delay >= 380 && delay < 1500, `snapshot written ${Math.round(delay)} ms after the change`)

    const snapshot = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), KEY))
    assert.equal(snapshot.version, 2)
    assert.equal(snapshot.notes.length, 23)
    assert.equal(snapshot.folders.length, 15)
    assert.equal(snapshot.workspace.theme, 'light')
    assert.deepEqual(errors, [])
    await context.close()
  })
})
