// Board previews as SVG for the reading view. The drawing library is loaded on first use only,
// so importing this module costs nothing until a preview is drawn.
import type * as DrawingLibrary from '@excalidraw/excalidraw'
import { parseBoard } from './parse'
import { isLive, storedAppState } from './scene'
import type { BoardFile, BoardScene } from './types'

export type PreviewLibrary = Pick<typeof DrawingLibrary, 'exportToSvg' | 'restoreElements'>

let loading: Promise<PreviewLibrary> | null = null

/** The drawing library, loaded once; a failed load is retried on the next call. */
export function loadPreviewLibrary(): Promise<PreviewLibrary> {
  loading ??= import('@excalidraw/excalidraw').catch((err: unknown) => {
    loading = null
    throw err
  })
  return loading
}

export interface PreviewOptions {
  dark?: boolean
  /** Images read from the board's attachment references, by file id; they win over the scene's. */
  files?: Readonly<Record<string, BoardFile>>
  padding?: number
  /** Draw the board's background colour (default); a page that shows the board inline leaves it out. */
  background?: boolean
  /** Stands in for the drawing library where it cannot load. */
  library?: () => Promise<PreviewLibrary>
}

export type PreviewOutcome = { ok: true; svg: SVGSVGElement } | { ok: false; error: string }

type LibraryElements = Parameters<PreviewLibrary['restoreElements']>[0]
type LibraryFiles = Parameters<PreviewLibrary['exportToSvg']>[0]['files']

export async function renderSceneSvg(scene: BoardScene, options: PreviewOptions = {}): Promise<PreviewOutcome> {
  try {
    const library = await (options.library ?? loadPreviewLibrary)()
    // Restoring fills the fields that hand-written or converted scenes leave out.
    const elements = library.restoreElements(scene.elements.filter(isLive) as unknown as LibraryElements, null, {
      repairBindings: true,
    })
    const svg = await library.exportToSvg({
      elements: elements.filter((el) => !el.isDeleted),
      appState: {
        ...storedAppState(scene.appState),
        exportBackground: options.background !== false,
        exportWithDarkMode: options.dark === true,
      },
      files: { ...scene.files, ...options.files } as unknown as LibraryFiles,
      exportPadding: options.padding ?? 10,
    })
    return { ok: true, svg }
  } catch (err) {
    return { ok: false, error: err instanceof Error && err.message ? err.message : String(err) }
  }
}

/** Parses a board body and draws it; a body that does not parse yields its parse message. */
export async function renderBoardPreview(content: string, options: PreviewOptions = {}): Promise<PreviewOutcome> {
  const parsed = parseBoard(content)
  if (!parsed.ok) return parsed
  return renderSceneSvg(parsed.scene, options)
}
