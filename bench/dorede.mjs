// Benchmark of the local service on synthetic vaults of 5 000 and 50 000 notes: start-to-healthy,
// GET /api/vault time and size, PUT /api/note p50/p99 beside the bare HTTP round trip,
// external-edit-to-event latency, RSS.
// Vaults are generated once into bench/data/ (git-ignored). DOREDE_BENCH_SIZES=5000 limits the run.
import { spawn } from 'node:child_process'
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { ensureVault } from './lib/generate-vault.mjs'

const here = dirname(fileURLToPath(import.meta.url))
// The newer of the packaged binary and the build tree's.
const binary = [join(here, '../build/cmake/server/dorede'), join(here, '../build/package/runtime/server/dorede')]
  .filter(existsSync)
  .sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs)[0]
if (!binary) {
  console.error('没有找到 dorede，请先运行 make build')
  process.exit(1)
}
const sizes = (process.env.DOREDE_BENCH_SIZES ?? '5000,50000').split(',').map(Number)

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}
const ms = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ms`
const freePort = () =>
  new Promise((resolve) => {
    const server = createServer()
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })

async function run(count) {
  const source = ensureVault(join(here, 'data'), count)
  // A private copy, so the writes of one run never change the next run's vault.
  const scratch = mkdtempSync(join(tmpdir(), 'dorede-bench-'))
  const vault = join(scratch, 'vault')
  cpSync(source, vault, { recursive: true })
  rmSync(join(vault, '.quob'), { recursive: true, force: true })
  const port = await freePort()
  const base = `http://127.0.0.1:${port}`
  const started = performance.now()
  const child = spawn(binary, ['--serve'], {
    env: { PATH: process.env.PATH, HOME: scratch, QUOB_PORT: String(port), QUOB_VAULT: vault },
    stdio: ['ignore', 'ignore', 'inherit'],
  })
  let healthyMs = null
  while (healthyMs === null) {
    try {
      if ((await fetch(`${base}/api/health`)).status === 200) healthyMs = performance.now() - started
    } catch {}
    if (healthyMs === null) await sleep(5)
  }

  const listingTimes = []
  let size = 0
  let files = []
  for (let round = 0; round < 6; round++) {
    const t0 = performance.now()
    const res = await fetch(`${base}/api/vault`)
    const body = await res.arrayBuffer()
    listingTimes.push(performance.now() - t0)
    size = body.byteLength
    if (round === 0) files = JSON.parse(Buffer.from(body).toString('utf8')).files
  }
  const warm = percentile(listingTimes.slice(1), 50)

  // The bare HTTP round trip, to read the PUT figures against: what lies above it is the write.
  const healthTimes = []
  for (let i = 0; i < 300; i++) {
    const t0 = performance.now()
    await (await fetch(`${base}/api/health`)).json()
    healthTimes.push(performance.now() - t0)
  }

  const putTimes = []
  for (let i = 0; i < 300; i++) {
    const file = files[(i * 7919) % files.length]
    const t0 = performance.now()
    const res = await fetch(`${base}/api/note`, {
      method: 'PUT',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ id: file.id, path: file.path, content: `${file.content}\n编辑 ${i}`, meta: file.meta }),
    })
    await res.json()
    putTimes.push(performance.now() - t0)
  }

  // External edits: the time from a finished write to its note-changed on the stream.
  const controller = new AbortController()
  const stream = await fetch(`${base}/api/events`, { signal: controller.signal })
  const reader = stream.body.getReader()
  const decoder = new TextDecoder()
  let buffer = ''
  const waitFor = async (marker) => {
    while (!buffer.includes(marker)) {
      const { value, done } = await reader.read()
      if (done) throw new Error('event stream ended')
      buffer += decoder.decode(value, { stream: true })
    }
    buffer = buffer.slice(buffer.indexOf(marker) + marker.length)
  }
  const eventTimes = []
  for (let i = 0; i < 100; i++) {
    const file = files[(i * 104729 + 13) % files.length]
    const marker = `外部编辑标记-${i}-`
    const t0 = performance.now()
    writeFileSync(join(vault, file.path), `${readFileSync(join(vault, file.path), 'utf8')}\n${marker}\n`)
    await waitFor(marker)
    eventTimes.push(performance.now() - t0)
    await sleep(20)
  }
  controller.abort()

  const status = readFileSync(`/proc/${child.pid}/status`, 'utf8')
  const rssMb = Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024
  const hwmMb = Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024
  child.kill('SIGTERM')
  await new Promise((resolve) => child.on('exit', resolve))
  rmSync(scratch, { recursive: true, force: true })

  console.log(`dorede, ${count} notes:`)
  console.log(`  start to healthy        ${ms(healthyMs)}`)
  console.log(`  GET /api/vault          cold ${ms(listingTimes[0])}, warm p50 ${ms(warm)}, ${(size / 1048576).toFixed(1)} MiB`)
  console.log(`  PUT /api/note           p50 ${ms(percentile(putTimes, 50))}, p99 ${ms(percentile(putTimes, 99))} (fsync included)`)
  console.log(`  HTTP round trip         p50 ${ms(percentile(healthTimes, 50))} (GET /api/health)`)
  console.log(`  external edit to event  p50 ${ms(percentile(eventTimes, 50))}, p95 ${ms(percentile(eventTimes, 95))}`)
  console.log(`  RSS                     ${rssMb.toFixed(1)} MiB now, ${hwmMb.toFixed(1)} MiB peak`)
}

for (const count of sizes) await run(count)
