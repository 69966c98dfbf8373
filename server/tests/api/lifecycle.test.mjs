import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { once } from 'node:events'
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, test } from 'node:test'
import { api, makeSandbox, sleep, startService } from './service.mjs'

const body = (n, version) => `# note ${n} v${version}\n${'正文 text '.repeat(4000)}\nEND ${n} ${version}\n`

describe('lifecycle', () => {
  test('SIGTERM during a burst of writes ends the service promptly and leaves every file whole', async () => {
    const sandbox = makeSandbox()
    const service = await startService(sandbox, { viaLauncher: true })
    try {
      let answered = 0
      const writes = []
      for (let round = 0; round < 6; round++) {
        for (let n = 0; n < 40; n++) {
          writes.push(
            api(service, 'PUT', '/api/note', { id: `note_${n}`, path: `burst/${n}.md`, content: body(n, round), meta: { type: 'note' } })
              .then((res) => {
                if (res.status === 200) answered++
                return { n, round, status: res.status }
              })
              .catch(() => ({ n, round, status: 0 })),
          )
        }
      }
      while (answered < 30) await sleep(2)
      const signalled = performance.now()
      service.child.kill('SIGTERM')
      const { code } = await service.exited
      const stopMs = performance.now() - signalled
      const results = await Promise.all(writes)
      assert.equal(code, 0, service.log)
      assert.ok(stopMs < 4000, `took ${stopMs} ms`)

      const files = readdirSync(join(sandbox.vault, 'burst'))
      assert.deepEqual(files.filter((name) => !name.endsWith('.md')), [], 'no temp files left')
      for (const name of files) {
        const n = Number(name.replace('.md', ''))
        const text = readFileSync(join(sandbox.vault, 'burst', name), 'utf8')
        const match = /^---\ntype: note\n---\n# note (\d+) v(\d+)\n/.exec(text)
        assert.ok(match, `${name} starts whole`)
        assert.equal(text, `---\ntype: note\n---\n${body(n, Number(match[2]))}`, `${name} is one complete version`)
      }
      // Every write the service confirmed is on disk.
      for (const { n, status } of results.filter((r) => r.status === 200)) assert.ok(files.includes(`${n}.md`))
    } finally {
      await service.stop()
      sandbox.cleanup()
    }
  })

  test('the service ends when its host process goes away', async () => {
    const sandbox = makeSandbox()
    const host = spawn('sleep', ['60'])
    const service = await startService(sandbox, { env: { QUOB_PARENT_PID: String(host.pid) } })
    try {
      host.kill('SIGKILL')
      const exited = await Promise.race([service.exited, sleep(4000).then(() => null)])
      assert.ok(exited, 'still running after the host died')
      assert.match(service.log, /宿主进程已退出/)
    } finally {
      host.kill('SIGKILL')
      await service.stop()
      sandbox.cleanup()
    }
  })

  test('a port in use is a clear start-up failure, not a second service on it', async () => {
    const sandbox = makeSandbox()
    const first = await startService(sandbox)
    try {
      const second = spawn(process.env.DOREDE_BINARY, ['--serve'], {
        env: { ...process.env, HOME: sandbox.home, QUOB_PORT: String(first.port), QUOB_VAULT: sandbox.vault },
      })
      let log = ''
      second.stderr.on('data', (chunk) => (log += chunk))
      const [code] = await once(second, 'exit')
      assert.equal(code, 1)
      assert.match(log, /端口可能已被占用/)
    } finally {
      await first.stop()
      sandbox.cleanup()
    }
  })
})
