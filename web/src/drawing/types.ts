// The board scene as it is stored in the vault, and the references that tie its images to
// attachment files.

/** A drawing element. Fields beyond `type` and `id` pass through untouched. */
export interface BoardElement {
  type: string
  id?: string
  isDeleted?: boolean
  text?: unknown
  link?: unknown
  containerId?: unknown
  [field: string]: unknown
}

/** An image kept inside the scene. */
export interface BoardFile {
  id: string
  mimeType: string
  /** A `data:` URL, base64. */
  dataURL: string
  /** Milliseconds since the epoch. */
  created: number
  [field: string]: unknown
}

/** The view settings a board keeps; everything else of the editor's state is transient. */
export interface BoardAppState {
  viewBackgroundColor?: string | null
  gridSize?: number | null
  [field: string]: unknown
}

export interface BoardScene {
  type: 'excalidraw'
  version: number
  source: string
  elements: BoardElement[]
  appState: BoardAppState
  files: Record<string, BoardFile>
}

/** One line of a board's "## Embedded Files" section: an attachment path or an inline image. */
export type EmbeddedFileRef = { fileId: string; path: string; dataURL?: undefined } | { fileId: string; dataURL: string; path?: undefined }

/** An image stored as a vault attachment. */
export interface AttachmentRef {
  fileId: string
  path: string
}

/** The two Markdown layouts a board body can have; `.excalidraw` files have no mode. */
export type BoardMode = 'native' | 'envelope'

export type BoardParse = { ok: true; scene: BoardScene } | { ok: false; error: string }

/** A Drawing-block read, which also reports whether the block was compressed. */
export type EnvelopeParse = BoardParse & { compressed: boolean }
