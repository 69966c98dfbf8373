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
  await page.getByRole('treeitem', { name: `Note ${FOLDERS - 1}-${PER_FOLDER - 1}`, exact: true }).waitFor({ timeout: 60000 })
  const loaded = Date.now() - started
  const rows = await page.getByRole('treeitem').count()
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
  console.log(`explorer-tree: ${rows} rows shown ${loaded} ms after navigation (includes loading the vault)`)
  console.log(`explorer-tree: folding a folder, median ${median.toFixed(0)} ms, worst ${folds.at(-1).toFixed(0)} ms over ${folds.length}`)
} finally {
  await browser.close()
  await service.stop()
}
