import { useEffect, useMemo, useState, type MouseEvent } from 'react'
import { useResolvedTheme } from '../app/theme'
import { parseBoard } from '../drawing'
import { useWorkspaceStore } from '../app/workspaceStore'
import { loadBoardImages } from './boardImages'
import { exportSceneSvg } from './drawingExport'
import { text } from './text'

type Result = { key: string; svg: string; error?: undefined } | { key: string; error: string; svg?: undefined }

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message
  return typeof err === 'string' ? err : ''
}

// Element links become anchors in the exported picture. A preview is a picture: following one
// would replace the whole page, so clicks go to whatever holds the preview instead.
function keepPage(event: MouseEvent) {
  if (event.target instanceof Element && event.target.closest('a')) event.preventDefault()
}

/** A drawing document (any of the board forms) shown as a read-only picture. */
export function DrawingPreview({ code }: { code: string }) {
  const theme = useResolvedTheme()
  const parsed = useMemo(() => parseBoard(code), [code])
  // Keyed by the document text, like diagrams: a theme change keeps the picture until redrawn.
  const key = code
  const [result, setResult] = useState<Result | null>(null)

  const local = useWorkspaceStore((s) => s.vault.mode === 'vault')
  // A new asset version may bring changed images; the picture on show stays until it is redrawn.
  const assetVersion = useWorkspaceStore((s) => s.assetVersion)

  useEffect(() => {
    if (!parsed.ok) return
    let current = true
    const images = local ? loadBoardImages(code) : Promise.resolve({})
    images
      .then((files) => exportSceneSvg(parsed.scene, theme === 'dark', files))
      .then(
        (svg) => current && setResult({ key, svg }),
        (err: unknown) => current && setResult({ key, error: messageOf(err) }),
      )
    return () => {
      current = false
    }
  }, [parsed, code, theme, key, local, assetVersion])

  if (!parsed.ok) {
    return (
      <div className="drawing-embed" data-state="error">
        {text.drawingFailed}
        {parsed.error}
      </div>
    )
  }
  const shown = result?.key === key ? result : null
  if (!shown) {
    return (
      <div className="drawing-embed" data-state="loading">
        {text.drawingLoading}
      </div>
    )
  }
  if (shown.error !== undefined) {
    return (
      <div className="drawing-embed" data-state="error">
        {text.drawingFailed}
        {shown.error}
      </div>
    )
  }
  // The exporter writes the SVG itself from the scene; element text is escaped and element links
  // are sanitised in it.
  return (
    <div className="drawing-embed" data-state="ready" onClick={keepPage} dangerouslySetInnerHTML={{ __html: shown.svg }} />
  )
}
