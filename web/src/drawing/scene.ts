// The scene value itself: checking parsed JSON and shaping what the writers store.
import { drawingText as text } from './text'
import type { BoardAppState, BoardElement, BoardFile, BoardParse, BoardScene } from './types'

export const BOARD_SOURCE = 'quob'
export const BOARD_VERSION = 2

export function emptyScene(): BoardScene {
  return { type: 'excalidraw', version: BOARD_VERSION, source: BOARD_SOURCE, elements: [], appState: {}, files: {} }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function isElement(value: unknown): value is BoardElement {
  return isRecord(value) && typeof value.type === 'string'
}

/** Turns parsed JSON into a scene; elements that are not drawable objects are dropped silently. */
export function validateScene(value: unknown): BoardParse {
  if (!isRecord(value)) return { ok: false, error: text.notObject }
  if (!Array.isArray(value.elements)) return { ok: false, error: text.noElements }
  const scene: BoardScene = {
    type: 'excalidraw',
    version: typeof value.version === 'number' && Number.isFinite(value.version) ? value.version : BOARD_VERSION,
    source: typeof value.source === 'string' && value.source !== '' ? value.source : BOARD_SOURCE,
    elements: value.elements.filter(isElement),
    appState: isRecord(value.appState) ? (value.appState as BoardAppState) : {},
    files: isRecord(value.files) ? (value.files as Record<string, BoardFile>) : {},
  }
  return { ok: true, scene }
}

/** Parses JSON text and checks it as a scene. Never throws. */
export function parseSceneJson(json: string): BoardParse {
  let value: unknown
  try {
    value = JSON.parse(json)
  } catch (err) {
    const message = err instanceof Error ? err.message : ''
    return { ok: false, error: message ? text.jsonFailedWith(message) : text.jsonFailed }
  }
  return validateScene(value)
}

/** Only the background colour and the grid size are stored, each only when set. */
export function storedAppState(appState: BoardAppState): BoardAppState {
  const stored: BoardAppState = {}
  if (appState.viewBackgroundColor != null) stored.viewBackgroundColor = appState.viewBackgroundColor
  if (appState.gridSize != null) stored.gridSize = appState.gridSize
  return stored
}

/** The scene's images without those kept as vault attachments. */
export function inlineFiles(files: Record<string, BoardFile>, attachedIds: ReadonlySet<string>): Record<string, BoardFile> {
  // fromEntries defines own properties, so an id such as "__proto__" stays an ordinary key.
  return Object.fromEntries(Object.entries(files).filter(([id]) => !attachedIds.has(id)))
}

export function isLive(element: BoardElement): boolean {
  return element.isDeleted !== true
}
