import { act, render, screen } from '@testing-library/react'
import { setTheme } from '../app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { MarkdownView } from './MarkdownView'
import { mermaidErrorText } from './mermaid'

// The diagram library stands in as a stub whose renders the test settles one by one.
const library = vi.hoisted(() => {
  const pending: { id: string; code: string; resolve: (svg: string) => void; reject: (err: unknown) => void }[] = []
  return {
    pending,
    initialize: vi.fn(),
    render: vi.fn(
      (id: string, code: string) =>
        new Promise<{ svg: string }>((resolve, reject) => {
          pending.push({ id, code, resolve: (svg) => resolve({ svg }), reject })
        }),
    ),
  }
})
vi.mock('mermaid', () => ({ default: { initialize: library.initialize, render: library.render } }))

async function settle(index: number, outcome: { svg: string } | { error: unknown }) {
  await act(async () => {
    const render = library.pending[index]
    if ('svg' in outcome) render.resolve(outcome.svg)
    else render.reject(outcome.error)
  })
}

const waitForRenders = (n: number) => vi.waitFor(() => expect(library.pending).toHaveLength(n))
const block = (container: HTMLElement) => container.querySelector<HTMLElement>('.mermaid-block')!

// Renders run one at a time, so a test must not leave one unsettled for the next.
afterEach(async () => {
  let settled = 0
  while (settled < library.pending.length) {
    const unsettled = library.pending.slice(settled)
    settled = library.pending.length
    await act(async () => {
      for (const render of unsettled) render.resolve('<svg></svg>')
    })
  }
})

beforeEach(() => {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  library.pending.length = 0
  library.initialize.mockClear()
  library.render.mockClear()
})

const fence = (code: string) => `\`\`\`mermaid\n${code}\n\`\`\``

describe('diagram blocks', () => {
  test('loading, then the SVG with the conversion button; strict, fresh ids, theme variables', async () => {
    const { container } = render(<MarkdownView content={fence('graph TD; A-->B')} onOpenLink={() => {}} />)
    expect(block(container)).toHaveAttribute('data-state', 'loading')
    expect(block(container)).toHaveTextContent('正在渲染流程图…')
    await waitForRenders(1)
    await settle(0, { svg: '<svg data-diagram="1"></svg>' })
    expect(block(container)).toHaveAttribute('data-state', 'ready')
    expect(container.querySelector('.mermaid-svg svg')).not.toBeNull()
    const convert = screen.getByRole('button', { name: '转为画板' })
    expect(convert).toBeDisabled()
    expect(convert).toHaveAttribute('title', '转为画板')

    expect(library.initialize).toHaveBeenLastCalledWith(
      expect.objectContaining({
        startOnLoad: false,
        securityLevel: 'strict',
        suppressErrorRendering: true,
        theme: 'base',
        htmlLabels: false,
        themeVariables: expect.objectContaining({ darkMode: false, background: '#fafaf8', lineColor: '#6a6a63' }),
      }),
    )

    // A theme change renders again under a new id with the dark table; the diagram stays meanwhile.
    act(() => setTheme('dark'))
    expect(container.querySelector('[data-diagram]')).not.toBeNull()
    await waitForRenders(2)
    await settle(1, { svg: '<svg data-dark="1"></svg>' })
    expect(container.querySelector('[data-dark]')).not.toBeNull()
    const [first, second] = library.render.mock.calls.map((call) => call[0])
    expect(first).toMatch(/^quob-mermaid-\d+$/)
    expect(Number(second.slice('quob-mermaid-'.length))).toBe(Number(first.slice('quob-mermaid-'.length)) + 1)
    expect(library.initialize).toHaveBeenLastCalledWith(
      expect.objectContaining({ themeVariables: expect.objectContaining({ darkMode: true, background: '#202026' }) }),
    )
  })

  test('a result for older text is never shown for new text', async () => {
    const { container, rerender } = render(<MarkdownView content={fence('graph TD; A-->B')} onOpenLink={() => {}} />)
    await waitForRenders(1)
    rerender(<MarkdownView content={fence('graph TD; A-->C')} onOpenLink={() => {}} />)
    await settle(0, { svg: '<svg data-old="1"></svg>' })
    expect(block(container)).toHaveAttribute('data-state', 'loading')
    expect(container.querySelector('[data-old]')).toBeNull()
    await waitForRenders(2)
    expect(library.pending[1].code).toBe('graph TD; A-->C\n')
    await settle(1, { svg: '<svg data-new="1"></svg>' })
    expect(container.querySelector('[data-new]')).not.toBeNull()
  })

  test('a paragraph written above a drawn diagram leaves it as it is', async () => {
    const note = (line: string) => `${line}\n\n${fence('graph TD; A-->B')}\n\n后文`
    const { container, rerender } = render(<MarkdownView content={note('前文')} onOpenLink={() => {}} />)
    await waitForRenders(1)
    await settle(0, { svg: '<svg data-diagram="1"></svg>' })
    const drawn = container.querySelector('[data-diagram]')
    rerender(<MarkdownView content={note('前文\n\n新写的一段')} onOpenLink={() => {}} />)
    expect(container).toHaveTextContent('新写的一段')
    expect(container.querySelector('[data-diagram]')).toBe(drawn)
    expect(library.render).toHaveBeenCalledTimes(1)
  })

  test('a syntax error shows the first line of the message and the source; the rest renders', async () => {
    const source = 'graph TD; A--'
    const { container } = render(<MarkdownView content={`前文\n\n${fence(source)}\n\n后文`} onOpenLink={() => {}} />)
    await waitForRenders(1)
    await settle(0, { error: new Error('\n  Parse error on line 1:  \ngraph TD; A--\n---^') })
    expect(block(container)).toHaveAttribute('data-state', 'error')
    expect(block(container)).toHaveTextContent('流程图渲染失败：Parse error on line 1:')
    expect(block(container).querySelector('pre')).toHaveTextContent(source)
    expect(screen.queryByRole('button', { name: '转为画板' })).toBeNull()
    expect(container).toHaveTextContent('后文')
  })

  test.each([
    [new Error(''), '语法有误'],
    [{ message: 'Lexical error\nmore' }, 'Lexical error'],
    ['  \n', '语法有误'],
    [new Error('x'.repeat(200)), 'x'.repeat(160)],
    [undefined, '语法有误'],
  ])('error text of %o', (err, expected) => {
    expect(mermaidErrorText(err)).toBe(expected)
  })
})
