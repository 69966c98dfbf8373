// Reading a board file the user picked into the body of a new native board.
import { readEmbeddedFiles } from './embeddedFiles'
import { withInlineImages } from './convert'
import { importedBoardTitle } from './names'
import { parseBoard, parseEnvelopeBoard } from './parse'
import { serializeNativeBoard } from './serialize'
import { drawingText as text } from './text'

export const BOARD_IMPORT_ACCEPT = '.md,.markdown,.excalidraw,application/json,text/markdown'

export type BoardImport =
  | { ok: true; title: string; content: string; elementCount: number }
  | { ok: false; error: string }

/**
 * The new board for an imported file. Images the file keeps as vault paths cannot come along;
 * inline images do, whether they sat in the scene or in its image list.
 */
export function prepareBoardImport(fileName: string, fileText: string): BoardImport {
  if (fileText.trim() === '') return { ok: false, error: text.importEmptyFile }
  const envelope = parseEnvelopeBoard(fileText)
  const parsed = envelope.ok ? envelope : parseBoard(fileText)
  if (!parsed.ok) {
    return { ok: false, error: parsed.error || (!envelope.ok && envelope.error) || text.importNoData }
  }
  const scene = withInlineImages(parsed.scene, readEmbeddedFiles(fileText))
  return {
    ok: true,
    title: importedBoardTitle(fileName),
    content: serializeNativeBoard(scene),
    elementCount: scene.elements.filter((el) => el.isDeleted !== true).length,
  }
}

/** Lets the user pick one board file and reads it as text; null when the choice is cancelled. */
export function chooseBoardFile(): Promise<{ name: string; text: string } | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.accept = BOARD_IMPORT_ACCEPT
    input.addEventListener('change', () => {
      const file = input.files?.[0]
      if (!file) return resolve(null)
      file.text().then(
        (content) => resolve({ name: file.name, text: content }),
        () => resolve(null),
      )
    })
    input.addEventListener('cancel', () => resolve(null))
    input.click()
  })
}
