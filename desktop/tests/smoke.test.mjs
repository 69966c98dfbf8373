// The packaged app as a user starts it (build/package from `make package`): the real service on a
// temporary vault, the real client in the window.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'

import { isAlive, privateHome, removeWhenUnused, stopPrivateBus, waitFor, windowTitles } from './host_harness.mjs'

const packageDir = process.env.TOLVAREN_PACKAGE_DIR ?? ''
const ready =
  Boolean(process.env.DISPLAY) &&
  fs.existsSync(path.join(packageDir, 'tolvaren-desktop')) &&
  fs.existsSync(path.join(packageDir, 'runtime', 'server', 'dorede')) &&
  fs.existsSync(path.join(packageDir, 'runtime', 'dist', 'index.html'))

test('the packaged host shows the workspace on a temporary vault', { skip: !ready && 'no package: run make package' }, async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvaren-smoke-'))
  const env = privateHome(scratch)
  const vault = path.join(scratch, 'data', 'app.tolvaren.desktop', 'vault')
  fs.mkdirSync(vault, { recursive: true })
  fs.writeFileSync(path.join(vault, 'Smoke test.md'), '# Smoke test\n\nWritten before the app started.\n')

  const host = spawn(path.join(packageDir, 'tolvaren-desktop'), [], { env })
  let stdout = ''
  host.stdout.on('data', (chunk) => (stdout += chunk))
  const exited = new Promise((resolve) => host.on('close', (code) => resolve(code)))
  try {
    await waitFor(() => windowTitles(host.pid).includes('Tolvaren'), 30000, 'the main window')
    const port = stdout.match(/http:\/\/127\.0\.0\.1:(\d+)\//)?.[1]
    assert.ok(port, stdout)
    const health = await (await fetch(`http://127.0.0.1:${port}/api/health`)).json()
    assert.equal(health.vault, vault)
    assert.equal(health.notes, 1)

    // Wait until the client has painted: a light page with real text, not a blank or error page.
    const shot = path.join(process.env.TOLVAREN_SCREENSHOT_DIR ?? scratch, 'desktop-smoke.png')
    const windowId = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' })
      .split('\n')
      .map((line) => line.match(/^\s+(0x[0-9a-f]+) "Tolvaren":/)?.[1])
      .filter(Boolean)
      .find((id) => execFileSync('xprop', ['-id', id, '_NET_WM_PID'], { encoding: 'utf8' }).trim().endsWith(`= ${host.pid}`) &&
        execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' }).includes('IsViewable'))
    const painted = await waitFor(() => {
      execFileSync('import', ['-window', windowId, shot])
      const [colours, mean] = execFileSync('convert', [shot, '-format', '%k %[fx:mean]', 'info:'], { encoding: 'utf8' })
        .trim().split(' ').map(Number)
      return colours > 200 && mean > 0.8 ? { colours, mean } : null
    }, 20000, 'the workspace to paint')
    assert.ok(painted.colours > 200)

    // The launcher and the service binary it starts: neither may outlive the host.
    const services = fs.readdirSync('/proc').filter((entry) => {
      try { return fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes(`${packageDir}/runtime/server/dorede`) &&
        fs.readFileSync(`/proc/${entry}/environ`, 'utf8').includes(`XDG_RUNTIME_DIR=${env.XDG_RUNTIME_DIR}`) } catch { return false }
    }).map(Number)
    assert.ok(services.length >= 2, `launcher and service: ${services}`)
    host.kill('SIGTERM')
    assert.equal(await exited, 0)
    assert.deepEqual(services.filter(isAlive), [])
  } finally {
    if (host.exitCode === null) host.kill('SIGKILL')
    stopPrivateBus(env)
    removeWhenUnused(scratch)
  }
})
