// Images a board keeps as vault attachments, read back so previews show them like the editor does.
import { readEmbeddedFiles, type BoardFile } from '../drawing'
import { assetDataUrl } from '../vault/assets'

function mimeTypeOf(dataUrl: string): string {
  return /^data:([^;,]+)/.exec(dataUrl)?.[1] ?? 'application/octet-stream'
}

/** The board's attachment images by file id; one that cannot be read is left out. */
export async function loadBoardImages(content: string): Promise<Record<string, BoardFile>> {
  const refs = readEmbeddedFiles(content).filter((ref) => ref.path !== undefined)
  const loaded = await Promise.all(
    refs.map(async (ref) => {
      const dataURL = await assetDataUrl(ref.path!)
      return dataURL ? ([ref.fileId, { id: ref.fileId, mimeType: mimeTypeOf(dataURL), dataURL, created: Date.now() }] as const) : null
    }),
  )
  return Object.fromEntries(loaded.filter((entry) => entry !== null))
}
