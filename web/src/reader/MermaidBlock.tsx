import { Shapes } from 'lucide-react'
import { useEffect, useState } from 'react'
import { useResolvedTheme } from '../app/theme'
import { mermaidErrorText, renderMermaid } from './mermaid'
import { text } from './text'

type Result = { key: string; svg: string; error?: undefined } | { key: string; error: string; svg?: undefined }

export function MermaidBlock({ code }: { code: string }) {
  const theme = useResolvedTheme()
  // Results are keyed by the source alone: after a theme change the diagram on show stays until
  // its redraw is ready, but nothing drawn from other text is ever shown.
  const key = code
  const [result, setResult] = useState<Result | null>(null)

  useEffect(() => {
    const stale = new AbortController()
    renderMermaid(code, theme, stale.signal).then(
      (svg) => !stale.signal.aborted && setResult({ key, svg }),
      (err: unknown) => !stale.signal.aborted && setResult({ key, error: mermaidErrorText(err) }),
    )
    return () => stale.abort()
  }, [code, theme, key])

  const shown = result?.key === key ? result : null

  if (!shown) {
    return (
      <div className="mermaid-block" data-state="loading">
        <span className="mermaid-status">{text.mermaidLoading}</span>
      </div>
    )
  }
  if (shown.error !== undefined) {
    return (
      <div className="mermaid-block" data-state="error">
        <div className="mermaid-error">
          {text.mermaidFailed}
          {shown.error}
        </div>
        <pre className="mermaid-source">{code}</pre>
      </div>
    )
  }
  return (
    <div className="mermaid-block" data-state="ready">
      {/* The library sanitises its output under the strict security level. */}
      <div className="mermaid-svg" dangerouslySetInnerHTML={{ __html: shown.svg }} />
      {/* FIXME: Enable once diagrams can be converted into drawing notes. */}
      <button type="button" className="mermaid-convert" disabled title={text.toDrawing} aria-label={text.toDrawing}>
        <Shapes size={12} aria-hidden />
        {text.toDrawing}
      </button>
    </div>
  )
}
