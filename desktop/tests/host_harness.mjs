// Runs the real host from a throw-away package: the host executable copied into a folder (its
// resource directory), `node` beside it, and a small fake service as runtime/server/dorede.mjs.
// HOME and the XDG folders point into the package folder, so runs never meet each other.
import { spawn, execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

export const hostExecutable = process.env.TOLVAREN_DESKTOP_EXE
export const haveDisplay = Boolean(process.env.DISPLAY) && Boolean(hostExecutable)

// `ownBus: false` keeps the caller's session bus, for a run inside with_keyring.sh, whose bus
// already has temporary folders and carries the test keyring.
export function makePackage({ service, node = true, ownBus = true } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvaren-host-'))
  fs.copyFileSync(hostExecutable, path.join(dir, 'tolvaren-desktop'))
  fs.chmodSync(path.join(dir, 'tolvaren-desktop'), 0o755)
  if (node) fs.symlinkSync(process.execPath, path.join(dir, 'node'))
  if (service !== undefined) {
    fs.mkdirSync(path.join(dir, 'runtime', 'server'), { recursive: true })
    fs.writeFileSync(path.join(dir, 'runtime', 'server', 'dorede.mjs'), service)
  }
  const env = { ...privateHome(dir, { ownBus }), TEST_PID_FILE: path.join(dir, 'service-pids') }
  const pkg = { dir, env, hosts: [] }
  // A failed assertion must not leave a host or a service running, or the test would never end.
  pkg.remove = () => {
    for (const host of pkg.hosts) if (host.exitCode === null && host.signalCode === null) host.kill('SIGKILL')
    for (const pid of servicePids(pkg)) if (isAlive(pid)) process.kill(pid, 'SIGKILL')
    stopPrivateBus(env)
    removeWhenUnused(dir)
  }
  return pkg
}

/**
 * The environment of a host run inside `dir`: HOME and the XDG folders there, and a session bus of
 * its own started with that environment. Services the bus starts on demand (the accessibility bus
 * the web view asks for, the settings store) inherit the bus's environment, not the host's, so a
 * shared bus would have them write into the real home folder.
 */
export function privateHome(dir, { ownBus = true } = {}) {
  for (const folder of ['home', 'data', 'config', 'cache', 'run']) fs.mkdirSync(path.join(dir, folder), { recursive: true, mode: 0o700 })
  const env = {
    ...process.env,
    HOME: path.join(dir, 'home'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_CACHE_HOME: path.join(dir, 'cache'),
    XDG_RUNTIME_DIR: path.join(dir, 'run'),
    NO_AT_BRIDGE: '1',
    GSETTINGS_BACKEND: 'memory',
  }
  if (!ownBus) return env
  const [address, pid] = execFileSync(
    'dbus-daemon',
    ['--session', '--fork', '--print-address=1', '--print-pid=1', `--address=unix:path=${path.join(dir, 'run', 'bus')}`],
    { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
  ).trim().split('\n')
  return { ...env, DBUS_SESSION_BUS_ADDRESS: address, TEST_BUS_PID: pid }
}

/** Ends the bus of `privateHome`; what it started leaves with it. */
export function stopPrivateBus(env) {
  const pid = Number(env.TEST_BUS_PID)
  if (pid && isAlive(pid)) process.kill(pid, 'SIGTERM')
}

/** Processes whose environment mentions `dir` (the web view's helpers outlive the host briefly). */
export function processesUsing(dir) {
  return fs.readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) return false
    try {
      return fs.readFileSync(`/proc/${entry}/environ`, 'utf8').includes(dir)
    } catch {
      return false
    }
  })
}

export function removeWhenUnused(dir) {
  const pause = new Int32Array(new SharedArrayBuffer(4))
  for (let round = 0; round < 100 && processesUsing(dir).length > 0; round++) Atomics.wait(pause, 0, 0, 100)
  fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 })
}

export function startHost(pkg, extraEnv = {}) {
  const child = spawn(path.join(pkg.dir, 'tolvaren-desktop'), [], { env: { ...pkg.env, ...extraEnv } })
  pkg.hosts.push(child)
  let stdout = ''
  let stderr = ''
  child.stdout.on('data', (chunk) => (stdout += chunk))
  child.stderr.on('data', (chunk) => (stderr += chunk))
  const exited = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal, at: Date.now() })))
  return { child, exited, stdout: () => stdout, stderr: () => stderr }
}

export async function waitFor(check, timeoutMs, what) {
  const until = Date.now() + timeoutMs
  while (Date.now() < until) {
    const value = await check()
    if (value) return value
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  throw new Error(`timed out waiting for ${what}`)
}

/** Titles of the shown top-level windows that belong to process `pid`. */
export function windowTitles(pid) {
  return shownWindows(pid).map((window) => window.title)
}

/** Closes a window as its close button would. */
export function closeWindow(id) {
  execFileSync(process.env.TOLVAREN_X_WINDOW, ['close', id])
}

/** Clicks the middle of a window as a user would. */
export function clickWindow(id) {
  execFileSync(process.env.TOLVAREN_X_WINDOW, ['click', id])
}

// Listing the root's children names each one; a window that goes away meanwhile fails the whole
// listing with BadWindow, so ask again.
function rootChildren(options) {
  for (let attempt = 1; ; attempt++) {
    try {
      return execFileSync('xwininfo', ['-root', '-children'], options)
    } catch (error) {
      if (attempt === 5) throw error
    }
  }
}

/** The shown top-level windows of process `pid`, as { id, title }. */
export function shownWindows(pid) {
  const quiet = { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }
  const tree = rootChildren(quiet)
  const titles = []
  for (const match of tree.matchAll(/^\s+(0x[0-9a-f]+) "(.*)":/gm)) {
    let owner = ''
    try {
      owner = execFileSync('xprop', ['-id', match[1], '_NET_WM_PID'], quiet)
    } catch {
      continue // the window went away meanwhile
    }
    if (!owner.trim().endsWith(`= ${pid}`)) continue
    // GTK also keeps an unmapped leader window named after the application.
    let info = ''
    try {
      info = execFileSync('xwininfo', ['-id', match[1]], quiet)
    } catch {
      continue
    }
    if (info.includes('Map State: IsViewable')) titles.push({ id: match[1], title: match[2] })
  }
  return titles
}

export function servicePids(pkg) {
  try {
    return fs.readFileSync(pkg.env.TEST_PID_FILE, 'utf8').split('\n').filter(Boolean).map(Number)
  } catch {
    return []
  }
}

/** Whether `pid` is a live process (a zombie left for init counts as gone). */
export function isAlive(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8')
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z'
  } catch {
    return false
  }
}

/** A fake service: records its pid, then runs `body` (which may use `port`, `http`, `serve`, `healthy`, `report`). */
export function fakeService(body) {
  return `import http from 'node:http'
import fs from 'node:fs'
fs.appendFileSync(process.env.TEST_PID_FILE, process.pid + '\\n')
const port = Number(process.env.QUOB_PORT)
const page = '<!doctype html><title>fake</title><h1>fake workspace</h1>'
function serve(health) {
  return http.createServer((req, res) => {
    if (req.url === '/api/health') return health(req, res)
    res.writeHead(200, { 'content-type': 'text/html' })
    res.end(page)
  }).listen(port, '127.0.0.1')
}
const healthy = (req, res) => { res.writeHead(200, { 'content-type': 'application/json' }); res.end('{"name":"dorede"}') }
// A test page posts what it saw to /report; it reaches the test as a line of the service's output.
const report = (req, res) => {
  let body = ''
  req.on('data', (chunk) => (body += chunk))
  req.on('end', () => { console.log('report ' + body); res.end('{}') })
}
${body}
`
}
