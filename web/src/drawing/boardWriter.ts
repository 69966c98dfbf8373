// Which writer a stored board is saved with, so an edit never changes its form.
import { attachmentRefs, readEmbeddedFiles } from './embeddedFiles'
import { drawingBlockCompressed, isEnvelopeBoard } from './parse'
import { serializeEnvelopeBoard, serializeNativeBoard, serializeRawBoard } from './serialize'
import type { BoardScene } from './types'

export interface StoredBoard {
  path: string
  /** The stored body. */
  content: string
  /** Attachment paths by file id, stored since the board was opened; they win over the body's. */
  added?: Readonly<Record<string, string>>
}

/**
 * The writer for a board: scene files keep the scene as it is with every image inside; envelopes
 * keep their compression, sections and block ids; everything else is written native.
 */
export function boardWriter(board: StoredBoard): (scene: BoardScene) => string {
  if (board.path.toLowerCase().endsWith('.excalidraw')) return serializeRawBoard
  const added = Object.entries(board.added ?? {}).map(([fileId, path]) => ({ fileId, path }))
  const refs = attachmentRefs([...readEmbeddedFiles(board.content), ...added])
  if (isEnvelopeBoard(board.content)) {
    // A body without a Drawing block gets a compressed one.
    const compressed = drawingBlockCompressed(board.content) ?? true
    return (scene) => serializeEnvelopeBoard(scene, { compressed, previous: board.content, refs })
  }
  return (scene) => serializeNativeBoard(scene, refs)
}
