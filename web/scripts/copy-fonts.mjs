// Copies the drawing library's fonts into public/ so boards render their handwriting and CJK
// fonts without a network. The copy is generated, never committed.
import { cpSync, existsSync, mkdirSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

const from = fileURLToPath(new URL('../node_modules/@excalidraw/excalidraw/dist/prod/fonts', import.meta.url))
const to = fileURLToPath(new URL('../public/excalidraw/fonts', import.meta.url))

if (!existsSync(from)) {
  console.error(`drawing fonts not found at ${from}; run npm ci in web/ first`)
  process.exit(1)
}
mkdirSync(to, { recursive: true })
cpSync(from, to, { recursive: true })
