import { act, fireEvent, render, screen } from '@testing-library/react'
import { createRef } from 'react'
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { MarkdownEditor, type MarkdownEditorHandle } from './MarkdownEditor'

// jsdom lays nothing out; the editor measures text ranges for the cursor and selection.
beforeAll(() => {
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList
  Range.prototype.getBoundingClientRect = () => new DOMRect()
})
afterEach(() => vi.useRealTimers())

function setup(value = '', props: Partial<React.ComponentProps<typeof MarkdownEditor>> = {}) {
  const handle = createRef<MarkdownEditorHandle>()
  const onChange = vi.fn()
  const utils = render(<MarkdownEditor ref={handle} value={value} onChange={onChange} autoFocus {...props} />)
  const view = handle.current!.view()!
  /** Types text at the cursor as the keyboard would. */
  const type = (text: string) =>
    act(() => {
      for (const ch of text) {
        const at = view.state.selection.main.head
        view.dispatch({ changes: { from: at, insert: ch }, selection: { anchor: at + 1 }, userEvent: 'input.type' })
      }
    })
  const key = (k: string) => act(() => void fireEvent.keyDown(view.contentDOM, { key: k }))
  return { ...utils, handle, view, type, key, onChange }
}

describe('editor popups', () => {
  it('opens nothing for a slash after a word', () => {
    const { type } = setup()
    type('and/ta')
    expect(screen.queryByRole('listbox')).toBeNull()
  })

  it('offers 表格 for /ta and replaces the trigger with the table skeleton', () => {
    const { type, key, view, onChange } = setup('intro\n')
    act(() => view.dispatch({ selection: { anchor: view.state.doc.length } }))
    type('/ta')
    expect(screen.getByText('命令')).toBeInTheDocument()
    const options = screen.getAllByRole('option').map((o) => o.textContent)
    expect(options.some((o) => o?.startsWith('表格'))).toBe(true)
    key('ArrowDown')
    key('ArrowUp')
    key('ArrowUp')
    // Wrapped around to the last entry; choose the table by name instead.
    fireEvent.mouseDown(screen.getAllByRole('option').find((o) => o.textContent?.startsWith('表格'))!)
    expect(view.state.doc.toString()).toBe('intro\n| 列 1 | 列 2 | 列 3 |\n| --- | --- | --- |\n|  |  |  |')
    expect(view.state.selection.main.head).toBe('intro\n| 列 1 | 列 2 | 列 3 |\n| --- | --- | --- |\n| '.length)
    expect(screen.queryByRole('listbox')).toBeNull()
    expect(onChange).toHaveBeenLastCalledWith(view.state.doc.toString())
  })

  it('leaves the cursor on the empty middle line of a chosen code block', () => {
    const { type, key, view } = setup()
    type('/代码')
    key('Enter')
    expect(view.state.doc.toString()).toBe('```ts\n\n```')
    expect(view.state.doc.lineAt(view.state.selection.main.head).number).toBe(2)
  })

  it('completes a link title with Tab and closes on Escape', () => {
    const { type, key, view } = setup('', { noteTitles: ['Alpha', 'Beta', 'alphabet'] })
    type('see [[alp')
    expect(screen.getByText('链接到笔记')).toBeInTheDocument()
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Alpha', 'alphabet'])
    key('ArrowDown')
    key('Tab')
    expect(view.state.doc.toString()).toBe('see [[alphabet]]')
    type(' [[')
    expect(screen.getAllByRole('option')).toHaveLength(3)
    key('Escape')
    expect(screen.queryByRole('listbox')).toBeNull()
    // Escape went to the popup, not the editor: the text is unchanged.
    expect(view.state.doc.toString()).toBe('see [[alphabet]] [[')
  })

  it('leaves Enter to an input method that is composing', () => {
    const { type, view } = setup()
    type('/代')
    act(() => void fireEvent.keyDown(view.contentDOM, { key: 'Enter', isComposing: true }))
    expect(view.state.doc.toString()).not.toContain('```')
  })

  it('closes shortly after the editor loses focus', () => {
    vi.useFakeTimers()
    const { type, view } = setup()
    type('/')
    expect(screen.getByRole('listbox')).toBeInTheDocument()
    act(() => {
      view.contentDOM.blur()
      fireEvent.blur(view.contentDOM)
      vi.advanceTimersByTime(130)
    })
    expect(screen.queryByRole('listbox')).toBeNull()
  })
})

describe('editor handle and value', () => {
  it('wraps the main selection, toggles prefixes and inserts blocks', () => {
    const { handle, view } = setup('one\ntwo')
    act(() => view.dispatch({ selection: { anchor: 0, head: 3 } }))
    act(() => handle.current!.wrapSelection('**'))
    expect(view.state.doc.toString()).toBe('**one**\ntwo')
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe('one')
    act(() => view.dispatch({ selection: { anchor: 0, head: view.state.doc.length } }))
    act(() => handle.current!.toggleLinePrefix('> '))
    expect(view.state.doc.toString()).toBe('> **one**\n> two')
    act(() => view.dispatch({ selection: { anchor: view.state.doc.length } }))
    act(() => handle.current!.wrapSelection('`', undefined, 'code'))
    expect(view.state.doc.toString()).toBe('> **one**\n> two`code`')
  })

  it('takes a new value without reporting it as an edit, also one equal to an earlier edit', () => {
    const { rerender, view, onChange, handle, type } = setup('old')
    rerender(<MarkdownEditor ref={handle} value="from disk" onChange={onChange} />)
    expect(view.state.doc.toString()).toBe('from disk')
    expect(onChange).not.toHaveBeenCalled()
    type('!')
    rerender(<MarkdownEditor ref={handle} value="from disk!" onChange={onChange} />)
    rerender(<MarkdownEditor ref={handle} value="again from disk" onChange={onChange} />)
    rerender(<MarkdownEditor ref={handle} value="from disk!" onChange={onChange} />)
    expect(view.state.doc.toString()).toBe('from disk!')
    expect(onChange).toHaveBeenCalledTimes(1)
  })

  it('hands a primary press on a wiki link to onOpenWikiLink', () => {
    const onOpenWikiLink = vi.fn()
    const { view } = setup('text\n[[Target|Shown]]', { onOpenWikiLink, autoFocus: false })
    const link = view.contentDOM.querySelector('.cm-lp-wikilink')!
    expect(link.textContent).toBe('Shown')
    fireEvent.mouseDown(link, { button: 0 })
    expect(onOpenWikiLink).toHaveBeenCalledWith('Target')
  })
})

describe('attachments in the editor', () => {
  function filePaste(view: import('@codemirror/view').EditorView, files: File[]) {
    const event = new Event('paste', { bubbles: true, cancelable: true })
    Object.defineProperty(event, 'clipboardData', { value: { files, getData: () => '' } })
    view.contentDOM.dispatchEvent(event)
  }

  it.each([
    ['text|', 'text\n\n![[a.png]]\n![[b.pdf]]\n|'],
    ['one\n|\ntwo', 'one\n![[a.png]]\n![[b.pdf]]\n|\ntwo'],
  ])('inserts the snippets by the line rule: %j', async (marked, expected) => {
    const doc = marked.replace('|', '')
    const onAttachFiles = vi.fn(async () => ['![[a.png]]', '![[b.pdf]]'])
    const { view } = setup(doc, { onAttachFiles })
    act(() => view.dispatch({ selection: { anchor: marked.indexOf('|') } }))
    await act(async () => filePaste(view, [new File(['x'], 'a.png')]))
    const head = view.state.selection.main.head
    const shown = view.state.doc.toString()
    expect(shown.slice(0, head) + '|' + shown.slice(head)).toBe(expected)
  })

  it('keeps the place while the upload runs and text is typed above it', async () => {
    let finish: (snippets: string[]) => void = () => {}
    const onAttachFiles = vi.fn(() => new Promise<string[]>((resolve) => (finish = resolve)))
    const { view, type } = setup('top\nbody', { onAttachFiles })
    act(() => view.dispatch({ selection: { anchor: view.state.doc.length } }))
    act(() => filePaste(view, [new File(['x'], 'a.png')]))
    act(() => view.dispatch({ selection: { anchor: 0 } }))
    type('new ')
    await act(async () => finish(['![[a.png]]']))
    expect(view.state.doc.toString()).toBe('new top\nbody\n\n![[a.png]]\n')
  })

  it('shows the overlay while files are dragged over', () => {
    const { view } = setup('x')
    const drag = (type: string) => {
      const event = new Event(type, { bubbles: true, cancelable: true })
      Object.defineProperty(event, 'dataTransfer', { value: { types: ['Files'], files: [], dropEffect: 'none' } })
      act(() => void view.contentDOM.dispatchEvent(event))
      return event
    }
    expect(drag('dragover').defaultPrevented).toBe(true)
    expect(screen.getByText('松开以插入附件')).toBeInTheDocument()
    drag('dragleave')
    expect(screen.queryByText('松开以插入附件')).toBeNull()
  })
})
