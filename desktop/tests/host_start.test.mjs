import assert from 'node:assert/strict'
import fs from 'node:fs'
import path from 'node:path'
import { describe, test } from 'node:test'

import { clickWindow, fakeService, haveDisplay, shownWindows, isAlive, makePackage, servicePids, startHost, waitFor, windowTitles } from './host_harness.mjs'

describe('the host starts the service and opens the workspace', { skip: !haveDisplay, concurrency: 3 }, () => {
  test('captures output, passes the environment, absorbs a second launch and stops the service on SIGTERM', async () => {
    const pkg = makePackage({
      service: fakeService(`
process.stdout.write('hello\\r\\n')
console.log('env ' + JSON.stringify({ port: process.env.QUOB_PORT, vault: process.env.QUOB_DEFAULT_VAULT,
  parent: process.env.QUOB_PARENT_PID, token: process.env.QUOB_TOKEN, path: process.env.PATH, cwd: process.cwd(),
  argv: process.argv.slice(1) }))
serve(healthy)
process.on('SIGTERM', () => { console.log('stopping'); process.exit(0) })`),
    })
    try {
      const host = startHost(pkg, { QUOB_TOKEN: 'must-not-reach-the-service', PATH: `/usr/bin:/bin:${path.dirname(process.execPath)}` })
      await waitFor(() => windowTitles(host.child.pid).includes('Tolvaren'), 15000, 'the main window')
      await waitFor(() => /^\[agentd\] env /m.test(host.stdout()), 10000, 'the environment line')
      assert.match(host.stdout(), /^\[agentd\] hello$/m)

      const env = JSON.parse(host.stdout().match(/^\[agentd\] env (.*)$/m)[1])
      assert.match(env.port, /^\d+$/)
      assert.equal(env.vault, path.join(pkg.dir, 'data', 'app.tolvaren.desktop', 'vault'))
      assert.equal(env.parent, String(host.child.pid))
      assert.equal(env.token, '')
      assert.equal(env.cwd, path.join(pkg.dir, 'runtime'))
      assert.deepEqual(env.argv, [path.join(pkg.dir, 'runtime', 'server', 'dorede.mjs'), '--serve'])
      // The fixed system folders come first, the inherited PATH follows with its duplicates.
      assert.ok(env.path.endsWith(`:/usr/bin:/bin:${path.dirname(process.execPath)}`), env.path)
      assert.ok(env.path.startsWith('/usr/local/bin:/usr/bin:/bin') || env.path.startsWith('/usr/bin:/bin'), env.path)

      const second = startHost(pkg)
      const secondExit = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r('still running'), 8000))])
      assert.deepEqual([secondExit.code, second.stdout(), second.stderr()], [0, '', ''])
      assert.equal(servicePids(pkg).length, 1, 'a second launch starts no second service')
      assert.deepEqual(windowTitles(host.child.pid), ['Tolvaren'])

      const [service] = servicePids(pkg)
      host.child.kill('SIGTERM')
      const exit = await host.exited
      assert.equal(exit.code, 0)
      assert.match(host.stdout(), /^\[agentd\] stopping$/m)
      assert.match(host.stdout(), /^\[agentd\] exited \(code: Some\(0\), signal: None\)$/m)
      assert.equal(isAlive(service), false)
    } finally {
      pkg.remove()
    }
  })

  test('waits through 503 answers and opens the window once the service answers 200', async () => {
    const pkg = makePackage({
      service: fakeService(`
const readyAt = Date.now() + 2000
serve((req, res) => {
  if (Date.now() < readyAt) { res.writeHead(503); res.end('starting'); return }
  healthy(req, res)
})`),
    })
    try {
      const started = Date.now()
      const host = startHost(pkg)
      await waitFor(() => windowTitles(host.child.pid).includes('Tolvaren'), 15000, 'the main window')
      assert.ok(Date.now() - started >= 2000)
      assert.equal(host.stderr().includes('[Tolvaren]'), false)
      host.child.kill('SIGINT')
      assert.equal((await host.exited).code, 0)
      assert.equal(servicePids(pkg).some(isAlive), false)
    } finally {
      pkg.remove()
    }
  })

  test('a service that exits by itself is logged and the application keeps running', async () => {
    const pkg = makePackage({
      service: fakeService(`
const server = serve(healthy)
console.error('fatal: \\u00ff lost the vault  ')
setTimeout(() => process.exit(3), 1500)`),
    })
    try {
      const host = startHost(pkg)
      await waitFor(() => host.stdout().includes('[agentd] exited'), 15000, 'the exit line')
      assert.match(host.stdout(), /^\[agentd:stderr\] fatal: ÿ lost the vault$/m)
      assert.match(host.stdout(), /^\[agentd\] exited \(code: Some\(3\), signal: None\)$/m)
      await new Promise((resolve) => setTimeout(resolve, 500))
      assert.deepEqual(windowTitles(host.child.pid), ['Tolvaren'])
      host.child.kill('SIGHUP')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })

  test('the page bridge admits the main window on 127.0.0.1 only and refuses ungranted commands', async () => {
    const pkg = makePackage({
      service: fakeService(`
const probe = (next) => \`<!doctype html><body><iframe src="http://localhost:\${port}/frame"></iframe><script>
const settle = (what, call) => { try { return call().then((ok) => ({ what, ok }), (err) => ({ what, err: String(err) })) }
  catch (err) { return Promise.resolve({ what, err: String(err) }) } }
const forged = () => window.webkit.messageHandlers.tolvaren.postMessage({ key: 'guess', cmd: 'app_identifier', args: '{}' })
  .then((reply) => { const outcome = JSON.parse(reply); if ('error' in outcome) throw outcome.error; return outcome.value })
Promise.all([
  settle('identifier', () => window.__TOLVAREN__.invoke('app_identifier')),
  settle('spawn', () => window.__TOLVAREN__.shell.spawn('/bin/sh', ['-c', 'true'])),
  settle('badAccount', () => window.__TOLVAREN__.invoke('keychain_get', { account: 'a/b' })),
  settle('unknown', () => window.__TOLVAREN__.invoke('fs_read_file', { path: '/etc/passwd' })),
  settle('forged', forged),
]).then((results) => fetch('/report', { method: 'POST', body: JSON.stringify({ origin: location.origin, results }) }))
  .then(() => { \${next} })
</script>\`
const frame = \`<!doctype html><script>
const report = (result) => fetch('/report', { method: 'POST', body: JSON.stringify({ origin: 'frame', results: [result] }) })
try {
  window.webkit.messageHandlers.tolvaren.postMessage({ key: 'guess', cmd: 'app_identifier', args: '{}' })
    .then((reply) => report({ what: 'frame', reply }), (err) => report({ what: 'frame', err: String(err) }))
} catch (err) { report({ what: 'frame', err: String(err) }) }
</script>\`
http.createServer((req, res) => {
  if (req.url === '/api/health') return healthy(req, res)
  if (req.url === '/report') return report(req, res)
  res.writeHead(200, { 'content-type': 'text/html' })
  if (req.url === '/frame') return res.end(frame)
  if (req.headers.host.startsWith('localhost')) return res.end(probe(''))
  res.end(probe(\`location.href = 'http://localhost:\${port}/second'\`))
}).listen(port, '127.0.0.1')`),
    })
    try {
      const host = startHost(pkg)
      const reports = () => [...host.stdout().matchAll(/^\[agentd\] report (.*)$/gm)].map((match) => JSON.parse(match[1]))
      await waitFor(() => reports().filter((report) => report.origin !== 'frame').length === 2, 20000, 'both pages to report')
      const byOrigin = Object.fromEntries(reports().map((report) => [report.origin.replace(/:\d+$/, ''), report.results]))
      const refused = (command) => `此页面无权调用宿主命令：${command}`
      assert.deepEqual(byOrigin['http://127.0.0.1'], [
        { what: 'identifier', ok: 'app.tolvaren.desktop' },
        { what: 'spawn', err: refused('shell_spawn') },
        { what: 'badAccount', err: 'account 只能包含字母、数字和 . _ - :' },
        { what: 'unknown', err: '未知的宿主命令：fs_read_file' },
        { what: 'forged', err: refused('app_identifier') },
      ])
      // Pages outside the rules get no bridge object, and a hand-made message is refused.
      const outside = byOrigin['http://localhost']
      assert.deepEqual(outside.map((result) => 'ok' in result), [false, false, false, false, false])
      assert.match(outside[0].err, /TypeError/)
      assert.deepEqual(outside.at(-1), { what: 'forged', err: refused('app_identifier') })
      // A frame of another origin inside the admitted page reaches the handler but not the host.
      await waitFor(() => reports().some((report) => report.origin === 'frame'), 15000, 'the frame to report')
      for (const report of reports().filter((report) => report.origin === 'frame'))
        assert.deepEqual(report.results, [{ what: 'frame', reply: JSON.stringify({ error: refused('app_identifier') }) }])
      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })

  test('a link the page opens in a new window goes to the user\'s browser, not into the host', async () => {
    const pkg = makePackage({
      service: fakeService(`
const linkPage = \`<!doctype html><body style="margin:0"><a href="https://example.invalid/outside?q=1" target="_blank"
  style="display:block;width:100vw;height:100vh">outside</a>
<script>window.open('mailto:nobody@example.invalid')</script>\`
http.createServer((req, res) => {
  if (req.url === '/api/health') return healthy(req, res)
  res.writeHead(200, { 'content-type': 'text/html' })
  res.end(linkPage)
}).listen(port, '127.0.0.1')`),
    })
    // The user's browser: a handler for web and mail addresses in the temporary XDG folders.
    const opened = path.join(pkg.dir, 'opened')
    fs.mkdirSync(path.join(pkg.env.XDG_DATA_HOME, 'applications'))
    fs.writeFileSync(path.join(pkg.env.XDG_DATA_HOME, 'applications', 'test-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test browser\nExec=/bin/sh -c 'echo "$1" >> ${opened}' sh %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n')
    fs.writeFileSync(path.join(pkg.env.XDG_CONFIG_HOME, 'mimeapps.list'), '[Default Applications]\n' +
      ['http', 'https', 'mailto'].map((scheme) => `x-scheme-handler/${scheme}=test-browser.desktop\n`).join(''))
    try {
      const host = startHost(pkg)
      const main = await waitFor(() => shownWindows(host.child.pid).find((w) => w.title === 'Tolvaren'), 15000, 'the main window')
      const read = () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8') : '')
      await waitFor(async () => {
        clickWindow(main.id)
        await new Promise((resolve) => setTimeout(resolve, 300))
        return read()
      }, 10000, 'the browser to be asked')
      await new Promise((resolve) => setTimeout(resolve, 300))
      // The click reached the browser; the page's own window.open without a click did not.
      assert.equal(read().trim().split('\n')[0], 'https://example.invalid/outside?q=1')
      assert.ok(!read().includes('mailto:'), read())
      assert.deepEqual(windowTitles(host.child.pid), ['Tolvaren'])
      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })

  test('a later launch gets the same port, so the page keeps its origin and its saved state', async () => {
    const pkg = makePackage({ service: fakeService(`console.log('port ' + port)
serve(healthy)`) })
    try {
      const ports = []
      for (let launch = 0; launch < 2; launch++) {
        const host = startHost(pkg)
        await waitFor(() => windowTitles(host.child.pid).includes('Tolvaren'), 15000, 'the main window')
        ports.push(await waitFor(() => host.stdout().match(/^\[agentd\] port (\d+)$/m)?.[1], 10000, 'the port line'))
        host.child.kill('SIGTERM')
        assert.equal((await host.exited).code, 0)
      }
      assert.equal(ports[0], ports[1])
    } finally {
      pkg.remove()
    }
  })

  test('a second launch while the first is still starting is absorbed without effect', async () => {
    // The service becomes healthy only when the test says so, however slow the machine is.
    const pkg = makePackage({ service: fakeService(`console.log('warming up')
const go = process.env.TEST_PID_FILE.replace(/service-pids$/, 'go')
const wait = setInterval(() => { if (fs.existsSync(go)) { clearInterval(wait); serve(healthy) } }, 50)`) })
    try {
      const host = startHost(pkg)
      await waitFor(() => host.stdout().includes('warming up'), 10000, 'the service to start')
      const second = startHost(pkg)
      const secondExit = await second.exited
      assert.deepEqual([secondExit.code, second.stdout(), second.stderr()], [0, '', ''])
      assert.deepEqual(windowTitles(host.child.pid), [], 'still starting')
      fs.writeFileSync(path.join(pkg.dir, 'go'), '')
      await waitFor(() => windowTitles(host.child.pid).includes('Tolvaren'), 15000, 'the main window')
      assert.equal(servicePids(pkg).length, 1)
      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })
})
