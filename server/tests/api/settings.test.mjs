import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, test } from 'node:test'
import { api, listing, makeSandbox, openEvents, startService } from './service.mjs'

describe('vault location', () => {
  test('the environment choice is reported, and checks expand ~ and count Markdown', async () => {
    const sandbox = makeSandbox()
    const service = await startService(sandbox, { env: { QUOB_DEFAULT_VAULT: join(sandbox.root, 'host-default') } })
    try {
      const settings = await api(service, 'GET', '/api/vault/settings')
      assert.deepEqual(settings.json, {
        vault: sandbox.vault,
        source: 'env',
        noteCount: 0,
        defaultVault: join(sandbox.root, 'host-default'),
        fallbackVault: sandbox.vault,
        envVault: sandbox.vault,
        configPath: join(sandbox.home, '.config/tolvaren/vault.json'),
      })

      mkdirSync(join(sandbox.home, 'notes/deep'), { recursive: true })
      writeFileSync(join(sandbox.home, 'notes/a.md'), 'a')
      writeFileSync(join(sandbox.home, 'notes/deep/b.md'), 'b')
      const big = join(sandbox.root, 'big')
      mkdirSync(big)
      for (let i = 0; i <= 5000; i++) writeFileSync(join(big, `${i}.md`), '')
      const cases = [
        ['~/notes', { exists: true, truncated: false, noteCount: 2, realPath: join(sandbox.home, 'notes'), canCreate: false }],
        ['  ~/notes/  ', { exists: true, truncated: false, noteCount: 2, realPath: join(sandbox.home, 'notes'), canCreate: false }],
        [big, { exists: true, truncated: true, noteCount: 5000, realPath: big, canCreate: false }],
        [join(sandbox.root, 'missing/deeper'), { exists: false, truncated: false, noteCount: 0, canCreate: true }],
        [join(sandbox.home, 'notes/a.md/x'), { exists: false, truncated: false, noteCount: 0, canCreate: false }],
      ]
      for (const [path, expected] of cases) {
        const res = await api(service, 'POST', '/api/vault/settings/check', { path })
        assert.equal(res.status, 200, path)
        assert.deepEqual(res.json, expected, path)
      }
      assert.ok(!existsSync(join(sandbox.root, 'missing')), 'a check creates nothing')
      for (const body of ['nope', { path: 3 }, {}]) {
        assert.equal((await api(service, 'POST', '/api/vault/settings/check', body)).status, 400)
      }
    } finally {
      await service.stop()
      sandbox.cleanup()
    }
  })

  test('switching is live, saved outside the vault, carries the model settings, and the default comes back', async () => {
    const sandbox = makeSandbox()
    const first = join(sandbox.root, 'first')
    const defaultVault = join(sandbox.root, 'host-default')
    mkdirSync(join(first, '.quob'), { recursive: true })
    writeFileSync(join(first, 'one.md'), 'one')
    writeFileSync(join(first, '.quob/llm.json'), '{"apiKey":"sk-test"}', { mode: 0o600 })
    const env = { QUOB_VAULT: undefined, QUOB_DEFAULT_VAULT: defaultVault }
    const saved = { ...sandbox, vault: undefined }
    let service = await startService(saved, { env: { ...env, QUOB_VAULT: first } })
    try {
      const events = await openEvents(service)
      const target = join(sandbox.home, 'Second Vault')
      const switched = await api(service, 'PUT', '/api/vault/settings', { path: '~/Second Vault', migrateSettings: true })
      assert.equal(switched.status, 200, switched.text)
      assert.equal(switched.json.vault, target)
      assert.equal(switched.json.source, 'settings')
      assert.equal(switched.json.noteCount, 0)
      assert.equal((await events.next('vault-changed')).data.vault, target)
      assert.equal((await api(service, 'GET', '/api/health')).json.vault, target)
      assert.deepEqual((await listing(service)).files, [])
      assert.equal(readFileSync(join(target, '.quob/llm.json'), 'utf8'), '{"apiKey":"sk-test"}')
      assert.equal(statSync(join(target, '.quob/llm.json')).mode & 0o777, 0o600)
      assert.deepEqual(JSON.parse(readFileSync(join(sandbox.home, '.config/tolvaren/vault.json'), 'utf8')), { vault: target })
      assert.ok(existsSync(join(first, 'one.md')), 'the old vault is left as it was')
      // Writes now land in the new vault.
      await api(service, 'PUT', '/api/note', { id: 'note_new', path: 'here.md', content: 'x', meta: {} })
      assert.ok(existsSync(join(target, 'here.md')))
      for (const body of [{ path: 'relative/dir' }, { path: '' }, {}, 'not json']) {
        assert.equal((await api(service, 'PUT', '/api/vault/settings', body)).status, 400, JSON.stringify(body))
      }
      events.close()
      await service.stop()

      // Without the environment's choice the saved setting wins at the next start.
      service = await startService(saved, { env })
      const reopened = await api(service, 'GET', '/api/vault/settings')
      assert.equal(reopened.json.vault, target)
      assert.equal(reopened.json.source, 'settings')
      assert.equal(reopened.json.envVault, undefined)

      const reset = await api(service, 'DELETE', '/api/vault/settings')
      assert.equal(reset.status, 200)
      assert.equal(reset.json.vault, defaultVault)
      assert.equal(reset.json.source, 'default')
      assert.ok(statSync(defaultVault).isDirectory(), 'the default folder is created')
      assert.ok(!existsSync(join(sandbox.home, '.config/tolvaren/vault.json')))
    } finally {
      await service.stop()
      sandbox.cleanup()
    }
  })

  test('a saved folder that cannot be opened falls back to the default instead of failing to start', async () => {
    const sandbox = makeSandbox()
    const defaultVault = join(sandbox.root, 'default')
    mkdirSync(join(sandbox.home, '.config/tolvaren'), { recursive: true })
    writeFileSync(join(sandbox.root, 'a-file'), 'not a folder')
    writeFileSync(join(sandbox.home, '.config/tolvaren/vault.json'), JSON.stringify({ vault: join(sandbox.root, 'a-file') }))
    const service = await startService({ ...sandbox, vault: undefined }, { env: { QUOB_DEFAULT_VAULT: defaultVault } })
    try {
      assert.equal((await api(service, 'GET', '/api/health')).json.vault, defaultVault)
    } finally {
      await service.stop()
      sandbox.cleanup()
    }
  })
})
