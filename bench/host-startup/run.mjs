// Start-up of the packaged desktop app (build/package) under a virtual display: from launch to
// the service answering /api/health, to the main window being mapped, and to the window showing
// the painted workspace. Each run has its own temporary home; "first" runs start from an empty
// data folder, "again" runs reuse the one the previous run left (the usual case for a user).
import { spawn, execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

import { privateHome, removeWhenUnused, shownWindows, stopPrivateBus } from '../../desktop/tests/host_harness.mjs'

const packageDir = path.resolve(process.env.TOLVAREN_PACKAGE_DIR ?? new URL('../../build/package', import.meta.url).pathname)
const runs = Number(process.env.RUNS ?? 3)
const noteCount = 200
const shotDir = process.env.TOLVAREN_SCREENSHOT_DIR

if (!fs.existsSync(path.join(packageDir, 'tolvaren-desktop'))) {
  console.log(`no package at ${packageDir}: run make package`)
  process.exit(0)
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

async function until(check, timeoutMs, what) {
  const end = Date.now() + timeoutMs
  while (Date.now() < end) {
    const value = await check()
    if (value) return value
    await sleep(10)
  }
  throw new Error(`timed out waiting for ${what}`)
}

// A painted workspace: many colours on a light page (a blank or error page has few).
function painted(windowId, file) {
  try {
    execFileSync('import', ['-window', windowId, file], { stdio: 'ignore' })
    const [colours, mean] = execFileSync('convert', [file, '-format', '%k %[fx:mean]', 'info:'], { encoding: 'utf8' })
      .trim().split(' ').map(Number)
    return colours > 200 && mean > 0.8
  } catch {
    return false
  }
}

async function healthy(portFile) {
  try {
    const port = Number(fs.readFileSync(portFile, 'utf8'))
    const answer = await fetch(`http://127.0.0.1:${port}/api/health`)
    return answer.ok
  } catch {
    return false
  }
}

async function oneRun(scratch, label, shot) {
  const env = privateHome(scratch)
  const dataDir = path.join(scratch, 'data', 'app.tolvaren.desktop')
  const vault = path.join(dataDir, 'vault')
  if (!fs.existsSync(vault)) {
    fs.mkdirSync(vault, { recursive: true })
    for (let idx = 0; idx < noteCount; idx++)
      fs.writeFileSync(path.join(vault, `Note ${idx}.md`), `# Note ${idx}\n\nSee [[Note ${(idx + 1) % noteCount}]]. #bench\n`)
  }
  const portFile = path.join(dataDir, 'host-port')
  const started = performance.now()
  const host = spawn(path.join(packageDir, 'tolvaren-desktop'), [], { env, stdio: 'ignore' })
  const exited = new Promise((resolve) => host.on('close', resolve))
  const figures = { run: label }
  try {
    const first = (async () => {
      await until(() => healthy(portFile), 30000, 'the service')
      figures.healthMs = Math.round(performance.now() - started)
    })()
    const window = await until(() => shownWindows(host.pid).find((w) => w.title === 'Tolvaren'), 30000, 'the window')
    figures.windowMs = Math.round(performance.now() - started)
    const file = shot ?? path.join(scratch, 'window.png')
    await until(() => painted(window.id, file), 30000, 'the workspace to paint')
    figures.paintedMs = Math.round(performance.now() - started)
    await first
  } finally {
    const stopAt = performance.now()
    host.kill('SIGTERM')
    await exited
    figures.quitMs = Math.round(performance.now() - stopAt)
    stopPrivateBus(env)
  }
  return figures
}

const results = []
for (let round = 0; round < runs; round++) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvaren-bench-'))
  try {
    results.push(await oneRun(scratch, `first ${round + 1}`))
    const shot = shotDir && round === runs - 1 ? path.join(shotDir, 'host-startup.png') : undefined
    results.push(await oneRun(scratch, `again ${round + 1}`, shot))
  } finally {
    removeWhenUnused(scratch)
  }
}

console.log(`packaged app, ${noteCount}-note vault, ${os.cpus().length} cores (ms from launch; quit = SIGTERM to exit)`)
console.table(results)
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)]
for (const kind of ['first', 'again']) {
  const rows = results.filter((row) => row.run.startsWith(kind))
  console.log(`${kind}: median health ${median(rows.map((r) => r.healthMs))} ms, window ${median(rows.map((r) => r.windowMs))} ms, ` +
    `painted ${median(rows.map((r) => r.paintedMs))} ms, quit ${median(rows.map((r) => r.quitMs))} ms`)
}
