// Scenes for the board tests: our own source, no view settings and no images unless given.
import type { BoardFile, BoardScene } from './types'

/** A tiny PNG as a data URL, enough for the writers and readers to carry around. */
export const PNG = 'data:image/png;base64,iVBORw0KGgo='

export function testFile(id: string, dataURL = PNG, created = 1): BoardFile {
  return { id, mimeType: 'image/png', dataURL, created }
}

export function testScene(extra: Partial<BoardScene> = {}): BoardScene {
  return { type: 'excalidraw', version: 2, source: 'quob', elements: [], appState: {}, files: {}, ...extra }
}
