import { createElement, lazy, type ComponentType } from 'react'

/** Files a lazily loaded module needs beside its own chunk, fetched in parallel before it. */
export interface ModuleDependencies {
  scripts?: string[]
  styles?: string[]
}

function absolute(url: string): string {
  return new URL(url, document.baseURI).href
}

function hasScript(href: string): boolean {
  return Array.from(document.querySelectorAll<HTMLLinkElement | HTMLScriptElement>('link[rel="modulepreload"], script[src]')).some(
    (el) => absolute(el instanceof HTMLLinkElement ? el.href : el.src) === href,
  )
}

function hasStyle(href: string): boolean {
  return Array.from(document.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')).some((el) => absolute(el.href) === href)
}

function preloadScript(url: string): void {
  const href = absolute(url)
  if (hasScript(href)) return
  const link = document.createElement('link')
  link.rel = 'modulepreload'
  link.href = href
  document.head.appendChild(link)
}

function preloadStyle(url: string): Promise<void> {
  const href = absolute(url)
  if (hasStyle(href)) return Promise.resolve()
  return new Promise((resolve, reject) => {
    const link = document.createElement('link')
    link.rel = 'stylesheet'
    link.href = href
    link.addEventListener('load', () => resolve())
    link.addEventListener('error', () => {
      // A failed sheet must not count as present when the load is tried again.
      link.remove()
      reject(new Error(`Unable to preload CSS for ${url}`))
    })
    document.head.appendChild(link)
  })
}

/**
 * Preloads the dependencies (scripts as module preloads, style sheets awaited), skipping any the
 * page already has, then imports the module. A failed style sheet rejects the load; nothing is
 * retried, so the caller's error display shows what went wrong.
 */
export async function loadModule<T>(importer: () => Promise<T>, dependencies: ModuleDependencies = {}): Promise<T> {
  for (const script of dependencies.scripts ?? []) preloadScript(script)
  await Promise.all((dependencies.styles ?? []).map(preloadStyle))
  return importer()
}

// Resets of views whose load failed. React keeps a failed lazy load for good, so the error
// boundary's retry asks for fresh ones; until then the failure stays on screen.
const failedViews = new Set<() => void>()

/** Lets every view whose load failed fetch its module again on its next render. */
export function retryFailedLoads(): void {
  const resets = [...failedViews]
  failedViews.clear()
  for (const reset of resets) reset()
}

/** A component loaded on first render; wrap it in `<Suspense>` under a `ViewErrorBoundary`. */
export function lazyView<P extends object>(
  importer: () => Promise<{ default: ComponentType<P> }>,
  dependencies?: ModuleDependencies,
): ComponentType<P> {
  const fresh = () =>
    lazy(() =>
      loadModule(importer, dependencies).catch((err: unknown) => {
        failedViews.add(() => {
          current = fresh()
        })
        throw err
      }),
    )
  let current = fresh()
  return function LazyView(props: P) {
    return createElement(current, props)
  }
}
