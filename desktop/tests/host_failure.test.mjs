import assert from 'node:assert/strict'
import path from 'node:path'
import { describe, test } from 'node:test'

import { fakeService, haveDisplay, isAlive, makePackage, servicePids, startHost, waitFor, windowTitles } from './host_harness.mjs'

const errorTitle = 'Tolvaren 启动失败'

describe('a failed start shows the error window', { skip: !haveDisplay, concurrency: true }, () => {
  test('a package without the service names the runtime folder; a second launch and SIGTERM behave', async () => {
    const pkg = makePackage()
    try {
      const host = startHost(pkg)
      await waitFor(() => windowTitles(host.child.pid).includes(errorTitle), 15000, 'the error window')
      await waitFor(() => host.stderr().endsWith('\n'), 10000, 'the start-up message')
      assert.equal(
        host.stderr(),
        `[Tolvaren] 找不到 agentd 运行时（已检查：${path.join(pkg.dir, 'runtime')}）。\n请在仓库根目录运行 pnpm desktop:prepare 后重试。\n`,
      )
      // The error window carries the label "main", so a second launch goes to it.
      const second = startHost(pkg)
      assert.equal((await second.exited).code, 0)
      assert.equal(second.stderr(), '')
      assert.deepEqual(windowTitles(host.child.pid), [errorTitle])

      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })

  test('a missing runtime executable is a start failure', async () => {
    const pkg = makePackage({ service: fakeService('serve(healthy)'), node: false })
    try {
      const host = startHost(pkg)
      await waitFor(() => windowTitles(host.child.pid).includes(errorTitle), 15000, 'the error window')
      await waitFor(() => host.stderr().endsWith('\n'), 10000, 'the start-up message')
      assert.match(host.stderr(), /^\[Tolvaren\] 启动 Node sidecar 失败：.*node/)
      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
    } finally {
      pkg.remove()
    }
  })

  test('a service that never listens times out after 30 s with its last 20 lines and is stopped at quit', async () => {
    const pkg = makePackage({
      service: fakeService(`
for (let line = 1; line <= 35; line++) console.log('line ' + line)
setInterval(() => {}, 1000)`),
    })
    try {
      const started = Date.now()
      const host = startHost(pkg)
      await waitFor(() => host.stderr().includes('\n'), 40000, 'the start-up message')
      const seconds = (Date.now() - started) / 1000
      assert.ok(seconds >= 29.5 && seconds < 36, `timed out after ${seconds} s`)
      const tail = Array.from({ length: 20 }, (_, idx) => `[agentd] line ${idx + 16}`).join('\n')
      await waitFor(() => host.stderr().endsWith(`${tail}\n`), 10000, 'the whole message')
      assert.equal(host.stderr(), `[Tolvaren] dorede 没有在 30 秒内就绪。\n\n${tail}\n`)
      await waitFor(() => windowTitles(host.child.pid).includes(errorTitle), 10000, 'the error window')

      const [pid] = servicePids(pkg)
      assert.equal(isAlive(pid), true, 'the service is not stopped by the timeout')
      host.child.kill('SIGTERM')
      assert.equal((await host.exited).code, 0)
      assert.equal(isAlive(pid), false)
    } finally {
      pkg.remove()
    }
  })
})
