import { EditorState, Text } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { afterEach, describe, expect, it } from 'vitest'
import { ChangeSet } from '@codemirror/state'
import { FenceIndex, livePreview, previewLine, previewPieces, type FenceState, type PreviewPiece } from './livePreview'

/** Pieces of one line as short strings, so a table can state them. */
function describeLine(line: string, raw = false, open: FenceState = null): string[] {
  return previewLine(line, 0, raw, open).map((p: PreviewPiece) => {
    switch (p.kind) {
      case 'line':
        return `line ${p.className}`
      case 'hide':
        return `hide "${line.slice(p.from, p.to)}"`
      case 'mark':
        return `${p.className} "${line.slice(p.from, p.to)}"${p.wiki !== undefined ? ` wiki=${p.wiki}` : ''}`
      case 'check':
        return `check ${p.checked ? 'x' : ' '} "${line.slice(p.from, p.to)}"`
      case 'bullet':
        return `bullet "${line.slice(p.from, p.to)}"`
    }
  })
}

describe('live preview of a line', () => {
  it.each<[string, string[]]>([
    ['## 标题', ['line cm-lp-heading cm-lp-h2', 'hide "## "']],
    ['###### six', ['line cm-lp-heading cm-lp-h6', 'hide "###### "']],
    ['#nospace', ['cm-lp-tag "#nospace"']],
    ['> > quoted **bold**', ['line cm-lp-quote', 'hide "> > "', 'hide "**"', 'hide "**"']],
    ['* * *', ['line cm-lp-hr', 'hide "* * *"']],
    ['---', ['line cm-lp-hr', 'hide "---"']],
    ['  - [x] done', ['line cm-lp-list cm-lp-task', 'hide "- "', 'check x "[x]"']],
    ['- [ ] open #todo', ['line cm-lp-list cm-lp-task', 'hide "- "', 'check   "[ ]"', 'cm-lp-tag "#todo"']],
    ['* item', ['line cm-lp-list', 'bullet "*"']],
    ['9) step', ['line cm-lp-list cm-lp-ordered']],
    ['   ', []],
  ])('%j', (line, expected) => {
    expect(describeLine(line)).toEqual(expected)
  })

  it.each<[string, string[]]>([
    ['`a*b*` and *c*', ['hide "`"', 'cm-lp-code-inline "a*b*"', 'hide "`"', 'hide "*"', 'hide "*"']],
    [
      'see [[Target|Alias]] and ![[img.png]]',
      ['hide "[["', 'hide "Target|"', 'cm-lp-wikilink "Alias" wiki=Target', 'hide "]]"'],
    ],
    ['[[Plain]]', ['hide "[["', 'cm-lp-wikilink "Plain" wiki=Plain', 'hide "]]"']],
    ['![alt](a.png) [site](https://x.y)', ['hide "!["', 'cm-lp-link "alt"', 'hide "](a.png)"', 'hide "["', 'cm-lp-link "site"', 'hide "](https://x.y)"']],
    ['~~gone~~ ==mark==', ['hide "~~"', 'hide "~~"', 'hide "=="', 'cm-lp-highlight "mark"', 'hide "=="']],
    ['__b__ _i_ snake_case_name', ['hide "__"', 'hide "__"', 'hide "_"', 'hide "_"']],
    ['(#tag/sub-x) a#no', ['cm-lp-tag "#tag/sub-x"']],
    // The link text is claimed by the link rule, so the tag inside it is left alone.
    ['[#notatag](u)', ['hide "["', 'cm-lp-link "#notatag"', 'hide "](u)"']],
  ])('inline %j', (line, expected) => {
    expect(describeLine(line)).toEqual(expected)
  })

  it('leaves a raw line as source, but keeps the code line class without hiding its fence', () => {
    expect(describeLine('## 标题', true)).toEqual([])
    expect(describeLine('```ts', true)).toEqual(['line cm-lp-code-line cm-lp-code-lang'])
  })
})

describe('live preview over a document', () => {
  const doc = Text.of(['# Title', '```js', '# not a heading', '~~~', '```', 'after **b**', '~~~', 'x'])

  it('follows fences: the lines inside get only the code class, the closing fence is hidden', () => {
    const pieces = previewPieces(doc, [{ from: 0, to: doc.length }], new Set())
    const byLine = (n: number) =>
      pieces.filter((p) => doc.lineAt(p.from).number === n).map((p) => (p.kind === 'line' ? p.className : p.kind))
    expect(byLine(1)).toEqual(['cm-lp-heading cm-lp-h1', 'hide'])
    expect(byLine(2)).toEqual(['cm-lp-code-line cm-lp-code-lang', 'hide'])
    expect(byLine(3)).toEqual(['cm-lp-code-line'])
    // A tilde fence does not close a backtick block.
    expect(byLine(4)).toEqual(['cm-lp-code-line'])
    expect(byLine(5)).toEqual(['cm-lp-code-line', 'hide'])
    expect(byLine(6)).toEqual(['hide', 'hide'])
    expect(byLine(7)).toEqual(['cm-lp-code-line cm-lp-code-lang', 'hide'])
    expect(byLine(8)).toEqual(['cm-lp-code-line'])
  })

  it('decorates only the visible range, with the fence state of the lines above it', () => {
    const line3 = doc.line(3)
    const pieces = previewPieces(doc, [{ from: line3.from, to: line3.to }], new Set())
    expect(pieces).toEqual([{ kind: 'line', from: line3.from, className: 'cm-lp-code-line' }])
  })
})

describe('the fence checkpoints', () => {
  it('agree with a walk from the top after edits above, inside and below fences', () => {
    const lines = Array.from({ length: 3000 }, (_, i) => (i % 97 === 0 ? '```' : i % 89 === 0 ? '~~~' : `line ${i}`))
    let doc = Text.of(lines)
    const fences = new FenceIndex()
    let seed = 7
    const random = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n)
    for (let step = 0; step < 60; step++) {
      const at = doc.line(1 + random(doc.lines)).from
      const insert = ['```', 'x', '\n~~~\n', '\n'][random(4)]
      const changes = ChangeSet.of({ from: at, insert }, doc.length)
      const next = changes.apply(doc)
      fences.update(next, doc, changes)
      doc = next
      const line = doc.line(1 + random(doc.lines))
      const range = [{ from: line.from, to: line.to }]
      expect(previewPieces(doc, range, new Set(), fences)).toEqual(previewPieces(doc, range, new Set()))
    }
  })
})

describe('live preview in the editor', () => {
  let view: EditorView | null = null
  afterEach(() => {
    view?.destroy()
    view?.dom.remove()
    view = null
  })

  function mount(doc: string, cursor: number) {
    const parent = document.body.appendChild(document.createElement('div'))
    view = new EditorView({ parent, state: EditorState.create({ doc, selection: { anchor: cursor }, extensions: [livePreview()] }) })
    view.focus()
    // Focus arrives through a DOM event; moving the selection makes the plugin see it now.
    view.dispatch({ selection: { anchor: cursor } })
    return view
  }

  it('shows the heading marks on the cursor line only', () => {
    const v = mount('# One\n\n## Two', 0)
    const lines = () => Array.from(v.contentDOM.querySelectorAll('.cm-line')).map((l) => l.textContent)
    expect(lines()).toEqual(['# One', '', 'Two'])
    v.dispatch({ selection: { anchor: v.state.doc.length } })
    expect(lines()).toEqual(['One', '', '## Two'])
  })

  it.each([
    ['- [x] done', '- [ ] done', 'false'],
    ['- [ ] todo', '- [x] todo', 'true'],
  ])('clicking the box of %j gives %j', (line, expected, checked) => {
    const v = mount(`${line}\nother`, line.length + 3)
    const box = v.contentDOM.querySelector('.cm-lp-check') as HTMLElement
    expect(box.getAttribute('role')).toBe('checkbox')
    box.dispatchEvent(new MouseEvent('click', { bubbles: true }))
    expect(v.state.doc.line(1).text).toBe(expected)
    expect(v.contentDOM.querySelector('.cm-lp-check')?.getAttribute('aria-checked')).toBe(checked)
  })
})
