import { render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { LazySlot } from './ui/LazySlot'
import { ViewErrorBoundary } from './ui/ViewErrorBoundary'
import { lazyView, loadModule } from './lazyModule'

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
    const failed = document.head.querySelector('link[rel="stylesheet"]')!
    failed.dispatchEvent(new Event('error'))
    await expect(loading).rejects.toThrow('Unable to preload CSS for /assets/board.css')
    expect(importer).not.toHaveBeenCalled()
    // Tried again, the sheet is requested anew and awaited rather than taken as already there.
    const again = loadModule(importer, { styles: ['/assets/board.css'] })
    await Promise.resolve()
    expect(importer).not.toHaveBeenCalled()
    const sheets = document.head.querySelectorAll('link[rel="stylesheet"]')
    expect(sheets).toHaveLength(1)
    expect(sheets[0]).not.toBe(failed)
    sheets[0].dispatchEvent(new Event('load'))
    await again
    expect(importer).toHaveBeenCalledTimes(1)
  })
})

describe('lazyView', () => {
  it('fetches the module again when the boundary retries a failed load', async () => {
    const user = userEvent.setup()
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const importer = vi
      .fn<() => Promise<{ default: () => React.JSX.Element }>>()
      .mockRejectedValueOnce(new Error('Failed to fetch dynamically imported module'))
      .mockResolvedValue({ default: () => <p>关系图</p> })
    const Graph = lazyView(importer)
    render(
      <ViewErrorBoundary title="标签页加载失败">
        <LazySlot>
          <Graph />
        </LazySlot>
      </ViewErrorBoundary>,
    )
    expect(await screen.findByText('Failed to fetch dynamically imported module')).toBeInTheDocument()
    await user.click(screen.getByRole('button', { name: '重试' }))
    expect(await screen.findByText('关系图')).toBeInTheDocument()
    expect(importer).toHaveBeenCalledTimes(2)
    logged.mockRestore()
  })
})
