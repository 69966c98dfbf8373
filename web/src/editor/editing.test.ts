import { EditorSelection, EditorState } from '@codemirror/state'
import { EditorView, runScopeHandlers } from '@codemirror/view'
import { afterEach, describe, expect, it } from 'vitest'
import { applySnippet, insertAt, SLASH_COMMANDS, togglePrefix, wrapRanges } from './commands'
import { editingKeymap, urlPaste, urlPasteHandler } from './editing'
import { detectPopup, popupEntries, popupPosition } from './popup'

let view: EditorView | null = null
afterEach(() => {
  view?.destroy()
  view?.dom.remove()
  view = null
})

/** `|` marks the cursor; `«` and `»` mark selection ranges; the first one is the main range. */
function mount(marked: string): EditorView {
  const ranges = []
  let doc = ''
  let anchor = -1
  for (const ch of marked) {
    if (ch === '|') ranges.push(EditorSelection.cursor(doc.length))
    else if (ch === '«') anchor = doc.length
    else if (ch === '»') ranges.push(EditorSelection.range(anchor, doc.length))
    else doc += ch
  }
  const parent = document.body.appendChild(document.createElement('div'))
  view = new EditorView({
    parent,
    state: EditorState.create({
      doc,
      selection: EditorSelection.create(ranges.length ? ranges : [EditorSelection.cursor(0)]),
      extensions: [EditorState.allowMultipleSelections.of(true), editingKeymap, urlPasteHandler],
    }),
  })
  return view
}

/** The document with its cursors and ranges marked as `mount` reads them. */
function shown(v: EditorView): string {
  let out = v.state.doc.toString()
  const ranges = [...v.state.selection.ranges].sort((a, b) => b.from - a.from)
  for (const r of ranges) {
    out = r.empty ? out.slice(0, r.from) + '|' + out.slice(r.from) : out.slice(0, r.from) + '«' + out.slice(r.from, r.to) + '»' + out.slice(r.to)
  }
  return out
}

function press(v: EditorView, key: string, mods: { ctrl?: boolean; shift?: boolean } = {}) {
  const event = new KeyboardEvent('keydown', { key, ctrlKey: mods.ctrl, shiftKey: mods.shift, bubbles: true })
  return runScopeHandlers(v, event, 'editor')
}

describe('list continuation on Enter', () => {
  it.each([
    ['- [ ] buy milk|', '- [ ] buy milk\n- [ ] |'],
    ['  * [X] done|', '  * [X] done\n  * [ ] |'],
    ['9) step|', '9) step\n10) |'],
    ['41. a|b', '41. a\n42. |b'],
    ['+ item|', '+ item\n+ |'],
    ['- [ ] |', '|'],
    ['text\n  - |', 'text\n|'],
    ['plain|', 'plain\n|'],
    // In the marker itself Enter is a plain new line.
    ['-| item', '-\n|item'],
  ])('%j → %j', (before, after) => {
    const v = mount(before)
    expect(press(v, 'Enter')).toBe(true)
    expect(shown(v)).toBe(after)
  })
})

describe('wrapping and line prefixes', () => {
  it('wraps every range, fills empty ones and selects the inner text', () => {
    const v = mount('«one» two |')
    press(v, 'b', { ctrl: true })
    expect(shown(v)).toBe('**«one»** two **«加粗文本»**')
    press(v, 'x', { ctrl: true, shift: true })
    expect(shown(v)).toBe('**~~«one»~~** two **~~«加粗文本»~~**')
  })

  it.each([
    ['mod-k', 'k', '[[«笔记标题»]]'],
    ['mod-i', 'i', '_«斜体文本»_'],
  ])('%s on an empty cursor', (_name, key, expected) => {
    const v = mount('|')
    press(v, key, { ctrl: true })
    expect(shown(v)).toBe(expected)
  })

  it('wraps only the main range for the imperative form', () => {
    const v = mount('«a» «b»')
    v.dispatch(wrapRanges(v.state, '`', '`', 'code', true))
    expect(v.state.doc.toString()).toBe('`a` b')
  })

  it('toggles a prefix on every touched line in one change, line by line', () => {
    const v = mount('«- a\nb\n- c»')
    v.dispatch(togglePrefix(v.state, '- '))
    expect(v.state.doc.toString()).toBe('a\n- b\nc')
    v.dispatch({ selection: { anchor: 0 } })
    v.dispatch(togglePrefix(v.state, '# '))
    expect(v.state.doc.toString()).toBe('# a\n- b\nc')
  })

  it('inserts a block at the start of the selection and moves past it', () => {
    const v = mount('x«sel»y')
    v.dispatch(insertAt(v.state, '\n\n---\n\n'))
    expect(shown(v)).toBe('x\n\n---\n\n|sely')
  })
})

describe('URL paste over a selection', () => {
  it.each([
    ['«Tolvaren» site', '  https://example.com/a?b=1 \n', '[Tolvaren](https://example.com/a?b=1)| site'],
    ['«Tolvaren»', 'ftp://example.com', null],
    ['«Tolvaren»', 'https://a.com and more', null],
    ['|x', 'https://a.com', null],
    ['«  »x', 'https://a.com', null],
    ['«a\nb»', 'https://a.com', null],
  ])('%j with %j', (doc, pasted, expected) => {
    const v = mount(doc)
    const edit = urlPaste(v.state, pasted)
    if (expected === null) {
      expect(edit).toBeNull()
      return
    }
    v.dispatch(edit!)
    expect(shown(v)).toBe(expected)
  })

  it('takes over the paste event', () => {
    const v = mount('«word»')
    const event = new Event('paste', { bubbles: true, cancelable: true })
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => 'https://a.com', files: [] } })
    v.contentDOM.dispatchEvent(event)
    expect(v.state.doc.toString()).toBe('[word](https://a.com)')
    expect(event.defaultPrevented).toBe(true)
  })
})

describe('popups', () => {
  it.each([
    ['word/ta|', null],
    ['/ta|', { mode: 'slash', query: 'ta', from: 0 }],
    ['x /|', { mode: 'slash', query: '', from: 2 }],
    ['/a/b|', null],
    ['a [[No|', { mode: 'wikilink', query: 'No', from: 2 }],
    ['[[done]] |', null],
    ['[[a]]b|', null],
  ])('%j', (doc, expected) => {
    const v = mount(doc)
    const trigger = detectPopup(v.state)
    if (expected === null) expect(trigger).toBeNull()
    else expect(trigger).toMatchObject({ ...expected, to: v.state.selection.main.head })
  })

  it('offers commands by label or keyword, and at most eight titles', () => {
    const labels = (query: string) =>
      popupEntries({ mode: 'slash', query, from: 0, to: 0 }, []).map((e) => (e.kind === 'command' ? e.command.label : ''))
    expect(labels('ta')).toContain('表格')
    expect(labels('表格')).toEqual(['表格'])
    expect(labels('HEADING')).toEqual(['二级标题', '三级标题'])
    expect(labels('')).toHaveLength(SLASH_COMMANDS.length)
    const titles = Array.from({ length: 12 }, (_, i) => `Note ${i}`)
    expect(popupEntries({ mode: 'wikilink', query: 'note', from: 0, to: 0 }, titles)).toHaveLength(8)
    expect(popupEntries({ mode: 'wikilink', query: 'zz', from: 0, to: 0 }, titles)).toEqual([])
  })

  it.each(['code', 'table', 'divider', 'wikilink'])('the %s snippet puts the cursor where it belongs', (id) => {
    const v = mount('/co|')
    const command = SLASH_COMMANDS.find((c) => c.id === id)!
    v.dispatch(applySnippet(0, 3, command.snippet))
    expect(shown(v)).toBe(
      {
        code: '```ts\n|\n```',
        table: '| 列 1 | 列 2 | 列 3 |\n| --- | --- | --- |\n| | |  |  |',
        divider: '\n---\n|',
        wikilink: '[[]]|',
      }[id],
    )
  })

  it('sits under the cursor, clamped inside the editor', () => {
    const editor = { left: 100, top: 50, width: 600 }
    expect(popupPosition({ left: 150, bottom: 80 }, editor)).toEqual({ x: 50, y: 36 })
    expect(popupPosition({ left: 101, bottom: 80 }, editor).x).toBe(8)
    expect(popupPosition({ left: 690, bottom: 80 }, editor).x).toBe(600 - 320 - 8)
  })
})
