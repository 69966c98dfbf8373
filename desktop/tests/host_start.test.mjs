import assert from 'node:assert/strict'
import path from 'node:path'
import { describe, test } from 'node:test'

import { fakeService, haveDisplay, isAlive, makePackage, servicePids, startHost, waitFor, windowTitles } from './host_harness.mjs'

describe('the host starts the service and opens the workspace', { skip: !haveDisplay, concurrency: true }, () => {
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
})
