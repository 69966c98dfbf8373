// Reading a board body in any of its three forms. Readers never throw: every failure is one of
// the messages in text.ts, which the caller shows.
// The package is CommonJS; its default export is what every loader agrees on.
import LZString from 'lz-string'
import { emptyScene, parseSceneJson } from './scene'
import { drawingText as text } from './text'
import type { BoardParse, EnvelopeParse } from './types'

const FRONT_MATTER = /^---[ \t]*\r?\n([\s\S]*?)\r?\n---[ \t]*(?:\r?\n|$)/
const PLUGIN_KEY = /^excalidraw-plugin[ \t]*:/m
const DATA_HEADING = /^#[ \t]*Excalidraw Data/m
const DRAWING_HEADING = /##[ \t]*Drawing/
const DATA_FENCE = /```(?:compressed-json|json)/
const SCENE_FENCE = /^```excalidraw[^\r\n]*\r?\n([\s\S]*?)```/im
const DRAWING_BLOCK = /##[ \t]*Drawing[ \t]*(?:\r?\n)+```(compressed-json|json)[ \t]*\r?\n([\s\S]*?)```/g

/** Whether the body uses the envelope layout (or is an exported envelope file with front matter). */
export function isEnvelopeBoard(body: string): boolean {
  const front = FRONT_MATTER.exec(body)
  if (front && PLUGIN_KEY.test(front[1])) return true
  return DATA_HEADING.test(body) && DRAWING_HEADING.test(body) && DATA_FENCE.test(body)
}

function lastDrawingBlock(body: string): { compressed: boolean; data: string } | null {
  // The writer puts the data block last; an earlier match can only be text the user wrote.
  let found: RegExpExecArray | null = null
  for (const match of body.matchAll(DRAWING_BLOCK)) found = match
  return found ? { compressed: found[1] === 'compressed-json', data: found[2] } : null
}

/** Whether the body's Drawing block is compressed; null when it has none. */
export function drawingBlockCompressed(body: string): boolean | null {
  return lastDrawingBlock(body)?.compressed ?? null
}

/** Reads only the "## Drawing" block of an envelope body. */
export function parseEnvelopeBoard(body: string): EnvelopeParse {
  const block = lastDrawingBlock(body)
  if (!block) return { ok: false, error: text.noDrawingBlock, compressed: false }
  const { compressed } = block
  if (block.data.trim() === '') return { ok: false, error: text.drawingBlockEmpty, compressed }

  let json = block.data
  if (compressed) {
    // Editors re-wrap and indent long lines; base64 carries no whitespace of its own.
    try {
      json = LZString.decompressFromBase64(block.data.replace(/\s+/g, '')) ?? ''
    } catch (err) {
      const message = err instanceof Error ? err.message : String(err)
      return { ok: false, error: message ? text.decompressFailedWith(message) : text.decompressFailed, compressed }
    }
    if (!json) return { ok: false, error: text.decompressFailed, compressed }
  }
  if (json.trim() === '') return { ok: false, error: text.sceneEmpty, compressed }
  return { ...parseSceneJson(json), compressed }
}

/** Reads a native body, a raw scene file or an envelope body. An empty body is an empty board. */
export function parseBoard(body: string): BoardParse {
  const fence = SCENE_FENCE.exec(body)
  if (fence) return parseSceneJson(fence[1])
  if (body.trim().startsWith('{')) return parseSceneJson(body)
  if (lastDrawingBlock(body)) {
    const { compressed: _compressed, ...outcome } = parseEnvelopeBoard(body)
    return outcome
  }
  if (body.trim() === '') return { ok: true, scene: emptyScene() }
  return { ok: false, error: text.noFence }
}
