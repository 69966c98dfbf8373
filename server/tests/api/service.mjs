// Starts the real dorede on a temporary vault and speaks HTTP to it, for the API tests.
import { spawn } from 'node:child_process'
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs'
import { createServer, request as httpRequest } from 'node:http'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

const binary = process.env.DOREDE_BINARY
if (!binary) throw new Error('DOREDE_BINARY must name the dorede binary (CTest sets it)')
export const launcher = process.env.DOREDE_LAUNCHER

export function freePort() {
  return new Promise((resolve) => {
    const server = createServer()
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

export function makeSandbox() {
  const root = mkdtempSync(join(tmpdir(), 'dorede-test-'))
  const sandbox = { root, home: join(root, 'home'), vault: join(root, 'vault') }
  mkdirSync(sandbox.home, { recursive: true })
  mkdirSync(sandbox.vault, { recursive: true })
  sandbox.cleanup = () => rmSync(root, { recursive: true, force: true })
  return sandbox
}

/** Starts dorede (or the launcher with `viaLauncher`) and waits until /api/health answers 200. */
export async function startService(sandbox, { env = {}, viaLauncher = false, port } = {}) {
  port ??= await freePort()
  const fullEnv = {
    PATH: process.env.PATH,
    HOME: sandbox.home,
    XDG_CONFIG_HOME: join(sandbox.home, '.config'),
    XDG_DATA_HOME: join(sandbox.home, '.local/share'),
    QUOB_PORT: String(port),
    QUOB_TOKEN: '',
    ...(sandbox.vault && !('QUOB_VAULT' in env) ? { QUOB_VAULT: sandbox.vault } : {}),
    ...env,
  }
  for (const [key, value] of Object.entries(fullEnv)) if (value === undefined) delete fullEnv[key]
  const command = viaLauncher ? process.execPath : binary
  const args = viaLauncher ? [launcher, '--serve'] : ['--serve']
  const child = spawn(command, args, { env: fullEnv, cwd: sandbox.root, stdio: ['ignore', 'pipe', 'pipe'] })
  const service = { child, port, base: `http://127.0.0.1:${port}`, log: '' }
  child.stdout.on('data', (chunk) => (service.log += chunk))
  child.stderr.on('data', (chunk) => (service.log += chunk))
  service.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })))
  service.stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM')
    return service.exited
  }
  const started = Date.now()
  while (Date.now() - started < 10000) {
    if (child.exitCode !== null) throw new Error(`dorede exited early:\n${service.log}`)
    try {
      const res = await fetch(`${service.base}/api/health`)
      if (res.status === 200) return service
    } catch {}
    await sleep(20)
  }
  throw new Error(`dorede did not become healthy:\n${service.log}`)
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

export async function api(service, method, path, body) {
  const res = await fetch(service.base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
  })
  const text = await res.text()
  let json = null
  try {
    json = JSON.parse(text)
  } catch {}
  return { status: res.status, headers: res.headers, json, text }
}

/** A raw request, for headers fetch will not send as given (Host, Origin). */
export function rawRequest(service, { method = 'GET', path = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      { host: '127.0.0.1', port: service.port, method, path, headers, setHost: !('Host' in headers) },
      (res) => {
        let text = ''
        res.setEncoding('utf8')
        res.on('data', (chunk) => (text += chunk))
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, text }))
      },
    )
    req.on('error', reject)
    if (body !== undefined) req.write(body)
    req.end()
  })
}

export async function listing(service) {
  const { json } = await api(service, 'GET', '/api/vault')
  return json
}

export async function fileByPath(service, path) {
  return (await listing(service)).files.find((file) => file.path === path)
}

/** Opens /api/events and collects named events; `next(name, predicate)` waits for one. */
export async function openEvents(service) {
  const controller = new AbortController()
  const res = await fetch(`${service.base}/api/events`, { signal: controller.signal })
  const events = []
  const waiters = []
  const stream = { events, close: () => controller.abort() }
  let buffer = ''
  ;(async () => {
    const decoder = new TextDecoder()
    try {
      for await (const chunk of res.body) {
        buffer += decoder.decode(chunk, { stream: true })
        let end
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end)
          buffer = buffer.slice(end + 2)
          const name = /^event: (.*)$/m.exec(frame)?.[1]
          if (!name) continue
          const data = frame
            .split('\n')
            .filter((line) => line.startsWith('data: '))
            .map((line) => line.slice(6))
            .join('\n')
          const event = { name, data: JSON.parse(data), at: performance.now() }
          events.push(event)
          for (const waiter of [...waiters]) waiter()
        }
      }
    } catch {}
  })()
  stream.next = (name, predicate = () => true, timeoutMs = 3000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = events.find((event) => !event.taken && event.name === name && predicate(event.data))
        if (!found) return false
        found.taken = true
        waiters.splice(waiters.indexOf(check), 1)
        clearTimeout(timer)
        resolve(found)
        return true
      }
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(check), 1)
        reject(new Error(`no ${name} event within ${timeoutMs} ms; got ${events.map((e) => e.name).join(', ')}`))
      }, timeoutMs)
      waiters.push(check)
      check()
    })
  await sleep(30)
  return stream
}
