// Needs `make package`. Prints figures; asserts nothing.
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.resolve(here, '../../web')
const require = createRequire(path.join(web, 'package.json'))
const { chromium } = require('playwright-core')
const { serviceMissing, startService } = await import(path.join(web, 'e2e/shellHarness.mjs'))

const missing = serviceMissing()
if (missing) {
  console.log(`explorer-tree: skipped, ${missing}`)
  process.exit(0)
}

const FOLDERS = 100
const PER_FOLDER = 100
const files = {}
for (let f = 0; f < FOLDERS; f++) {
  for (let n = 0; n < PER_FOLDER; n++) {
    files[`Area ${f}/Note ${f}-${n}.md`] = `# Note ${f}-${n}\n\nText with [[Note ${f}-${(n + 1) % PER_FOLDER}]] and #tag${n % 20}.\n`
  }
}

const service = await startService(files)
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  const started = Date.now()
  await page.goto(`${service.url}/space`)
  await page.getByTestId('vault-mode').getByText('本地文件').waitFor({ timeout: 60000 })
  // The tree draws only the rows in view: it is complete once its box holds every row.
  const total = FOLDERS * PER_FOLDER + FOLDERS
  await page.waitForFunction(
    (min) => {
      const tree = document.querySelector('[role="tree"]')
      return !!tree && tree.getBoundingClientRect().height / 27 >= min && tree.querySelector('[role="treeitem"]')
    },
    total,
    { timeout: 60000 },
  )
  const loaded = Date.now() - started
  const rows = await page.evaluate(() => Math.round(document.querySelector('[role="tree"]').getBoundingClientRect().height / 27))
  const drawn = await page.getByRole('treeitem').count()
  const scrolled = await page.evaluate(async (rowCount) => {
    const tree = document.querySelector('[role="tree"]')
    const pane = tree.closest('.explorer-scroll')
    const lastTop = `${(rowCount - 1) * 27}px`
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
    const t0 = performance.now()
    pane.scrollTop = pane.scrollHeight
    while (![...tree.querySelectorAll('[role="treeitem"]')].some((r) => r.style.top === lastTop)) {
      if (performance.now() - t0 > 10000) return Number.NaN
      await frame()
    }
    const ms = performance.now() - t0
    pane.scrollTop = 0
    while (!tree.querySelector('[role="treeitem"][style*="top: 0px"]')) await frame()
    return ms
  }, rows)
  const folds = await page.evaluate(async () => {
    const row = [...document.querySelectorAll('[role="treeitem"]')].find((r) => r.getAttribute('aria-label') === 'Area 0')
    const times = []
    for (let i = 0; i < 10; i++) {
      const t0 = performance.now()
      row.click()
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
      times.push(performance.now() - t0)
    }
    return times.sort((a, b) => a - b)
  })
  const median = folds[Math.floor(folds.length / 2)]
  console.log(`explorer-tree: ${rows} rows in the tree (${drawn} drawn) ${loaded} ms after navigation (includes loading the vault)`)
  console.log(`explorer-tree: scrolling to the last row shows it in ${scrolled.toFixed(0)} ms`)
  console.log(`explorer-tree: folding a folder, median ${median.toFixed(0)} ms, worst ${folds.at(-1).toFixed(0)} ms over ${folds.length}`)
} finally {
  await browser.close()
  await service.stop()
}
