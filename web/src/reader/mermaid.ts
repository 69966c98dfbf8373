// The diagram library, loaded on first use and shared by every diagram block of the page.
import type { ResolvedTheme } from '../app/theme'
import { text } from './text'

type MermaidApi = (typeof import('mermaid'))['default']

const FONT_FAMILY = 'ui-sans-serif, system-ui, -apple-system, "PingFang SC", "Microsoft YaHei", sans-serif'

export const MERMAID_THEME_VARIABLES: Record<ResolvedTheme, Record<string, string | boolean>> = {
  light: {
    darkMode: false,
    background: '#fafaf8',
    primaryColor: '#ededfd',
    primaryTextColor: '#1b1b19',
    primaryBorderColor: '#c9c9f4',
    secondaryColor: '#f0f0ec',
    tertiaryColor: '#ffffff',
    mainBkg: '#ededfd',
    nodeBorder: '#c9c9f4',
    nodeTextColor: '#1b1b19',
    lineColor: '#6a6a63',
    textColor: '#34342f',
    titleColor: '#1b1b19',
    clusterBkg: '#f4f4f1',
    clusterBorder: '#d7d6ce',
    edgeLabelBackground: '#ffffff',
  },
  dark: {
    darkMode: true,
    background: '#202026',
    primaryColor: '#23233a',
    primaryTextColor: '#ececf1',
    primaryBorderColor: '#3a3a5c',
    secondaryColor: '#26262d',
    tertiaryColor: '#1b1b20',
    mainBkg: '#23233a',
    nodeBorder: '#3a3a5c',
    nodeTextColor: '#ececf1',
    lineColor: '#9b9ba6',
    textColor: '#d2d2da',
    titleColor: '#ececf1',
    clusterBkg: '#26262d',
    clusterBorder: '#3b3b45',
    edgeLabelBackground: '#1b1b20',
  },
}

let loading: Promise<MermaidApi> | null = null
let renderCount = 0

function loadMermaid(): Promise<MermaidApi> {
  loading ??= import('mermaid').then(
    (module) => module.default,
    (err: unknown) => {
      // A failed chunk load is reported by the block that asked; the next render tries again.
      loading = null
      throw err
    },
  )
  return loading
}

/** Element ids must be fresh for every render: the library leaves nodes behind under them. */
export function nextMermaidId(): string {
  renderCount += 1
  return `quob-mermaid-${renderCount}`
}

// Renders run one after another: the library keeps one global configuration, which each render
// sets for its own theme.
let queue: Promise<unknown> = Promise.resolve()

/** Renders the source to SVG markup; a render whose signal aborted before its turn is skipped. */
export function renderMermaid(code: string, theme: ResolvedTheme, signal?: AbortSignal): Promise<string> {
  const run = queue.then(async () => {
    signal?.throwIfAborted()
    const mermaid = await loadMermaid()
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: 'strict',
      suppressErrorRendering: true,
      theme: 'base',
      fontFamily: FONT_FAMILY,
      htmlLabels: false,
      themeVariables: MERMAID_THEME_VARIABLES[theme],
    })
    const { svg } = await mermaid.render(nextMermaidId(), code)
    return svg
  })
  queue = run.catch(() => undefined)
  return run
}

const MAX_ERROR_LENGTH = 160

/** The first non-blank line of the error, trimmed and shortened; a fixed text when there is none. */
export function mermaidErrorText(err: unknown): string {
  const message =
    typeof err === 'string'
      ? err
      : typeof err === 'object' && err !== null && typeof (err as { message?: unknown }).message === 'string'
        ? (err as { message: string }).message
        : ''
  const line = message
    .split(/\r?\n/)
    .map((l) => l.trim())
    .find((l) => l !== '')
  return line ? [...line].slice(0, MAX_ERROR_LENGTH).join('') : text.mermaidSyntax
}
