import { loadModule } from './lazyModule'

afterEach(() => {
  document.head.querySelectorAll('link').forEach((l) => l.remove())
})

describe('loadModule', () => {
  it('preloads dependencies the page lacks, waits for style sheets, then imports', async () => {
    const existing = document.createElement('link')
    existing.rel = 'modulepreload'
    existing.href = '/assets/shared.js'
    document.head.appendChild(existing)
    const importer = vi.fn(async () => ({ ok: true }))
    const loading = loadModule(importer, { scripts: ['/assets/shared.js', '/assets/graph.js'], styles: ['/assets/graph.css'] })
    await Promise.resolve()
    expect(importer).not.toHaveBeenCalled()
    const preloads = Array.from(document.head.querySelectorAll<HTMLLinkElement>('link[rel="modulepreload"]'))
    expect(preloads.map((l) => new URL(l.href).pathname)).toEqual(['/assets/shared.js', '/assets/graph.js'])
    document.head.querySelector('link[rel="stylesheet"]')!.dispatchEvent(new Event('load'))
    await expect(loading).resolves.toEqual({ ok: true })
    expect(importer).toHaveBeenCalledTimes(1)
  })

  it('rejects when a style sheet fails, without importing', async () => {
    const importer = vi.fn(async () => ({}))
    const loading = loadModule(importer, { styles: ['/assets/board.css'] })
    document.head.querySelector('link[rel="stylesheet"]')!.dispatchEvent(new Event('error'))
    await expect(loading).rejects.toThrow('Unable to preload CSS for /assets/board.css')
    expect(importer).not.toHaveBeenCalled()
  })
})
