// Set by an inline script of index.html before any module runs.
interface Window {
  /** Where the drawing library loads its fonts from (`{path}fonts/…`); served from our own files. */
  EXCALIDRAW_ASSET_PATH?: string
}
