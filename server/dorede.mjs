#!/usr/bin/env node
// Launcher of the local service: starts the native dorede beside this file with the same
// arguments and environment, passes stop signals on, and exits with the service's status.
import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const here = dirname(fileURLToPath(import.meta.url))
// In the package the binary sits beside this file; in a checkout it is in the CMake build tree.
const candidates = [join(here, 'dorede'), join(here, '..', 'build', 'cmake', 'server', 'dorede')]
const binary = candidates.find((path) => existsSync(path))

if (!binary) {
  process.stderr.write(`[dorede] 找不到本地服务程序 dorede（查找过：${candidates.join('、')}）\n`)
  process.exit(1)
}

const child = spawn(binary, process.argv.slice(2), { stdio: 'inherit', env: process.env })

for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => {
    if (child.exitCode === null && child.signalCode === null) child.kill(signal)
  })
}

child.on('error', (error) => {
  process.stderr.write(`[dorede] 无法启动本地服务：${error.message}\n`)
  process.exit(1)
})

child.on('exit', (code, signal) => {
  if (signal) process.exit(128 + (signalNumbers[signal] ?? 15))
  process.exit(code ?? 1)
})

const signalNumbers = { SIGHUP: 1, SIGINT: 2, SIGKILL: 9, SIGTERM: 15 }
