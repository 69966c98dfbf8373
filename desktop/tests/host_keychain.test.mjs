// The keychain commands as a page calls them, against the gnome-keyring that with_keyring.sh starts.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { test } from 'node:test'

import { fakeService, haveDisplay, makePackage, startHost, waitFor } from './host_harness.mjs'

test('a page in the main window sets, reads and deletes a keychain secret', { skip: !haveDisplay }, async () => {
  const pkg = makePackage({
    ownBus: false,
    service: fakeService(`
const steps = \`<!doctype html><script>
const k = window.__TOLVAREN__
const settle = (p) => p.then((ok) => ({ ok }), (err) => ({ err: String(err) }))
;(async () => {
  const results = []
  results.push(await settle(k.invoke('keychain_get', { account: 'page:token' })))
  results.push(await settle(k.invoke('keychain_set', { account: '  page:token ', secret: 'from the page' })))
  results.push(await settle(k.invoke('keychain_get', { account: 'page:token' })))
  results.push(await settle(k.invoke('keychain_set', { account: 'page:token' })))
  results.push(await settle(k.invoke('keychain_set', { account: 'kept', secret: 'stays' })))
  results.push(await settle(k.invoke('keychain_delete', { account: 'page:token' })))
  results.push(await settle(k.invoke('keychain_delete', { account: 'page:token' })))
  results.push(await settle(k.invoke('keychain_get', { account: 'page:token' })))
  await fetch('/report', { method: 'POST', body: JSON.stringify(results) })
})()
</script>\`
http.createServer((req, res) => {
  if (req.url === '/api/health') return healthy(req, res)
  if (req.url === '/report') return report(req, res)
  res.writeHead(200, { 'content-type': 'text/html' })
  res.end(steps)
}).listen(port, '127.0.0.1')`),
  })
  try {
    const host = startHost(pkg)
    const report = await waitFor(() => host.stdout().match(/^\[agentd\] report (.*)$/m)?.[1], 20000, 'the page to report')
    assert.deepEqual(JSON.parse(report), [
      { ok: null },
      { ok: null },
      { ok: 'from the page' },
      { err: '缺少参数：secret' },
      { ok: null },
      { ok: null },
      { ok: null },
      { ok: null },
    ])
    const lookup = (account) =>
      execFileSync('secret-tool', ['lookup', 'service', 'app.tolvaren.desktop', 'account', account], { encoding: 'utf8' })
    assert.equal(lookup('tolvaren.kept'), 'stays')
    host.child.kill('SIGTERM')
    assert.equal((await host.exited).code, 0)
  } finally {
    pkg.remove()
  }
})
