import assert from 'node:assert/strict'
import { describe, test } from 'node:test'

import { closeWindow, fakeService, haveDisplay, isAlive, makePackage, servicePids, shownWindows, startHost, waitFor, windowTitles } from './host_harness.mjs'

async function stopAfterReady(service, signal) {
  const pkg = makePackage({ service })
  try {
    const host = startHost(pkg)
    await waitFor(() => windowTitles(host.child.pid).includes('Tolvaren'), 15000, 'the main window')
    const [pid] = servicePids(pkg)
    const stopAt = Date.now()
    host.child.kill(signal)
    // The window goes at once, even while the service is still being stopped.
    await waitFor(() => windowTitles(host.child.pid).length === 0, 1500, 'the window to go')
    const exit = await host.exited
    return { exit, seconds: (exit.at - stopAt) / 1000, alive: isAlive(pid), stdout: host.stdout() }
  } finally {
    pkg.remove()
  }
}

describe('the host stops the service when it quits', { skip: !haveDisplay, concurrency: true }, () => {
  test('a service that ignores SIGTERM is killed about 4 s after the stop begins', async () => {
    const stopped = await stopAfterReady(
      fakeService(`serve(healthy)
process.on('SIGTERM', () => console.log('ignoring SIGTERM'))`),
      'SIGINT',
    )
    assert.equal(stopped.exit.code, 0)
    assert.ok(stopped.seconds >= 3.9 && stopped.seconds < 6, `stopped after ${stopped.seconds} s`)
    assert.equal(stopped.alive, false)
    assert.match(stopped.stdout, /^\[agentd\] ignoring SIGTERM$/m)
  })

  test('a service that ends on SIGTERM lets the host exit at once', async () => {
    const stopped = await stopAfterReady(fakeService(`serve(healthy)`), 'SIGTERM')
    assert.equal(stopped.exit.code, 0)
    assert.ok(stopped.seconds < 1.5, `stopped after ${stopped.seconds} s`)
    assert.equal(stopped.alive, false)
  })

  test('SIGTERM while the service is still starting ends the host without waiting out the probe', async () => {
    const pkg = makePackage({ service: fakeService(`console.log('starting slowly')
setInterval(() => {}, 1000)`) })
    try {
      const host = startHost(pkg)
      await waitFor(() => host.stdout().includes('starting slowly'), 10000, 'the service to start')
      const [pid] = servicePids(pkg)
      const stopAt = Date.now()
      host.child.kill('SIGTERM')
      const exit = await host.exited
      assert.equal(exit.code, 0)
      assert.ok((exit.at - stopAt) / 1000 < 2, 'the host did not wait for the 30 s deadline')
      assert.equal(isAlive(pid), false)
      assert.deepEqual(windowTitles(host.child.pid), [])
    } finally {
      pkg.remove()
    }
  })

  test('closing the main window quits the application and stops the service', async () => {
    const pkg = makePackage({ service: fakeService(`serve(healthy)
process.on('SIGTERM', () => { console.log('stopping'); process.exit(0) })`) })
    try {
      const host = startHost(pkg)
      const main = await waitFor(
        () => shownWindows(host.child.pid).find((window) => window.title === 'Tolvaren'),
        15000,
        'the main window',
      )
      const [pid] = servicePids(pkg)
      closeWindow(main.id)
      const exit = await host.exited
      assert.equal(exit.code, 0)
      assert.match(host.stdout(), /^\[agentd\] stopping$/m)
      assert.equal(isAlive(pid), false)
    } finally {
      pkg.remove()
    }
  })
})
