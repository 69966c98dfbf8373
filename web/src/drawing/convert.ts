// Moving a board between the native and the envelope layout without losing its images.
import { attachmentRefs, readEmbeddedFiles } from './embeddedFiles'
import { isEnvelopeBoard, parseBoard, parseEnvelopeBoard } from './parse'
import { serializeEnvelopeBoard, serializeNativeBoard } from './serialize'
import type { BoardFile, BoardMode, BoardScene, EmbeddedFileRef } from './types'

export interface ConvertedBoard {
  content: string
  /** The note meta's new `excalidrawPlugin`; undefined removes it. */
  excalidrawPlugin: 'parsed' | undefined
}

function mimeTypeOf(dataURL: string): string {
  return /^data:([^;,]+)/i.exec(dataURL)?.[1] ?? 'image/png'
}

/**
 * The scene with the inline images of an "## Embedded Files" section added to its files, so a
 * body that drops that section still carries them.
 */
export function withInlineImages(scene: BoardScene, refs: readonly EmbeddedFileRef[], now = Date.now()): BoardScene {
  const added: [string, BoardFile][] = []
  for (const ref of refs) {
    if (!ref.dataURL || Object.hasOwn(scene.files, ref.fileId)) continue
    added.push([ref.fileId, { id: ref.fileId, mimeType: mimeTypeOf(ref.dataURL), dataURL: ref.dataURL, created: now }])
  }
  if (added.length === 0) return scene
  return { ...scene, files: Object.fromEntries([...Object.entries(scene.files), ...added]) }
}

/** The body in the other layout, or null when it already has that layout or does not parse. */
export function convertBoard(body: string, target: BoardMode): ConvertedBoard | null {
  const envelope = isEnvelopeBoard(body)
  const parsed = envelope ? parseEnvelopeBoard(body) : parseBoard(body)
  if (!parsed.ok) return null
  if (target === 'envelope') {
    if (envelope) return null
    return { content: serializeEnvelopeBoard(parsed.scene, { compressed: true, previous: body }), excalidrawPlugin: 'parsed' }
  }
  if (!envelope) return null
  const refs = readEmbeddedFiles(body)
  return { content: serializeNativeBoard(withInlineImages(parsed.scene, refs), attachmentRefs(refs)), excalidrawPlugin: undefined }
}
