// Drawing previews in the page: the board's own SVG export, without its background, so the
// drawing sits on the page like the text around it.
import type { BoardFile, BoardScene } from '../drawing'
import { loadPreviewLibrary, renderSceneSvg, type PreviewLibrary } from '../drawing/preview'

type ExportOptions = Parameters<PreviewLibrary['exportToSvg']>[0]

async function withoutBackground(): Promise<PreviewLibrary> {
  const library = await loadPreviewLibrary()
  return {
    restoreElements: library.restoreElements,
    exportToSvg: (options: ExportOptions) => library.exportToSvg({ ...options, appState: { ...options.appState, exportBackground: false } }),
  }
}

/**
 * The scene as SVG markup, with `files` standing in for images kept outside the scene. A failed
 * library load or export rejects with its message.
 */
export async function exportSceneSvg(scene: BoardScene, dark: boolean, files: Record<string, BoardFile> = {}): Promise<string> {
  const outcome = await renderSceneSvg(scene, { dark, files, library: withoutBackground })
  if (!outcome.ok) throw new Error(outcome.error)
  return new XMLSerializer().serializeToString(outcome.svg)
}
