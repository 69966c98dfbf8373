// Live preview: every line but the ones holding the selection is shown in its rendered form by
// line classes, hidden markers, marks and widgets. Only the visible ranges are decorated, but the
// fence state is followed from the top so a block opened above the viewport is still known.
import { RangeSet, type EditorState, type Range, type Text } from '@codemirror/state'
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import { text } from './text'

export type PreviewPiece =
  | { kind: 'line'; from: number; className: string }
  | { kind: 'hide'; from: number; to: number }
  | { kind: 'mark'; from: number; to: number; className: string; wiki?: string }
  | { kind: 'check'; from: number; to: number; checked: boolean }
  | { kind: 'bullet'; from: number; to: number }

/** An open fence: the character it opened with. */
export type FenceState = '`' | '~' | null

const FENCE = /^ {0,3}(`{3,}|~{3,})/

/** The fence state after a line, given the state before it. */
export function fenceAfter(lineText: string, open: FenceState): FenceState {
  const match = FENCE.exec(lineText)
  if (!match) return open
  const char = match[1][0] as '`' | '~'
  if (open === null) return char
  return char === open ? null : open
}

const HEADING = /^(#{1,6})(\s+)/
const QUOTE = /^(\s*>(?:\s*>)*\s?)/
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:\s*\1){2,}\s*$/
const TASK = /^(\s*)([-*+]\s+)(\[[ xX]\])/
const BULLET = /^(\s*)([-*+])(\s+)/
const ORDERED = /^(\s*)(\d+[.)])(\s+)/

interface LineContext {
  from: number
  text: string
  raw: boolean
  pieces: PreviewPiece[]
  claimed: Array<[number, number]>
}

function hide(ctx: LineContext, start: number, end: number): void {
  if (end > start) ctx.pieces.push({ kind: 'hide', from: ctx.from + start, to: ctx.from + end })
}

function mark(ctx: LineContext, start: number, end: number, className: string, wiki?: string): void {
  if (end <= start) return
  const piece: PreviewPiece = { kind: 'mark', from: ctx.from + start, to: ctx.from + end, className }
  if (wiki !== undefined) piece.wiki = wiki
  ctx.pieces.push(piece)
}

function overlaps(ctx: LineContext, start: number, end: number): boolean {
  return ctx.claimed.some(([a, b]) => start < b && end > a)
}

type InlineRule = { pattern: RegExp; apply: (ctx: LineContext, m: RegExpExecArray, start: number, end: number) => void }

function hideMarkers(size: number, className?: string): InlineRule['apply'] {
  return (ctx, _m, start, end) => {
    hide(ctx, start, start + size)
    if (className) mark(ctx, start + size, end - size, className)
    hide(ctx, end - size, end)
  }
}

// In the order they claim text; a later rule never takes what an earlier one matched.
const INLINE_RULES: InlineRule[] = [
  { pattern: /`[^`\n]+`/g, apply: hideMarkers(1, 'cm-lp-code-inline') },
  {
    pattern: /(?<!!)\[\[([^\]|\n]+)(?:\|([^\]\n]+))?\]\]/g,
    apply(ctx, m, start, end) {
      const target = m[1]
      hide(ctx, start, start + 2)
      const shownFrom = m[2] === undefined ? start + 2 : start + 2 + target.length + 1
      if (m[2] !== undefined) hide(ctx, start + 2, shownFrom)
      mark(ctx, shownFrom, end - 2, 'cm-lp-wikilink', target.trim())
      hide(ctx, end - 2, end)
    },
  },
  {
    pattern: /!\[([^\]\n]*)\]\([^)\n]*\)/g,
    apply(ctx, m, start, end) {
      const altEnd = start + 2 + m[1].length
      hide(ctx, start, start + 2)
      mark(ctx, start + 2, altEnd, 'cm-lp-link')
      hide(ctx, altEnd, end)
    },
  },
  {
    pattern: /(?<!!)\[([^\]\n]+)\]\([^)\n]*\)/g,
    apply(ctx, m, start, end) {
      const textEnd = start + 1 + m[1].length
      hide(ctx, start, start + 1)
      mark(ctx, start + 1, textEnd, 'cm-lp-link')
      hide(ctx, textEnd, end)
    },
  },
  { pattern: /\*\*[^\n]+?\*\*|__[^\n]+?__/g, apply: hideMarkers(2) },
  { pattern: /~~[^\n]+?~~/g, apply: hideMarkers(2) },
  { pattern: /==[^\n]+?==/g, apply: hideMarkers(2, 'cm-lp-highlight') },
  { pattern: /(?<![\p{L}\p{N}_*])\*(?!\*)[^*\n]+?(?<!\*)\*(?!\*)/gu, apply: hideMarkers(1) },
  { pattern: /(?<![\p{L}\p{N}_])_(?!_)[^_\n]+?(?<!_)_(?![\p{L}\p{N}_])/gu, apply: hideMarkers(1) },
  {
    pattern: /(?<=^|[\s(])#[\p{L}\p{N}_/-]+/gu,
    apply: (ctx, _m, start, end) => mark(ctx, start, end, 'cm-lp-tag'),
  },
]

function inlineRules(ctx: LineContext): void {
  for (const rule of INLINE_RULES) {
    rule.pattern.lastIndex = 0
    for (let m = rule.pattern.exec(ctx.text); m; m = rule.pattern.exec(ctx.text)) {
      const start = m.index
      const end = start + m[0].length
      if (overlaps(ctx, start, end)) continue
      ctx.claimed.push([start, end])
      rule.apply(ctx, m, start, end)
    }
  }
}

/** Block rules at the line start; returns false when the line takes no inline rules. */
function blockRules(ctx: LineContext): boolean {
  const line = ctx.text
  const heading = HEADING.exec(line)
  if (heading) {
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: `cm-lp-heading cm-lp-h${heading[1].length}` })
    hide(ctx, 0, heading[0].length)
    ctx.claimed.push([0, heading[0].length])
    return true
  }
  const quote = QUOTE.exec(line)
  if (quote) {
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: 'cm-lp-quote' })
    hide(ctx, 0, quote[0].length)
    ctx.claimed.push([0, quote[0].length])
    return true
  }
  if (THEMATIC_BREAK.test(line)) {
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: 'cm-lp-hr' })
    hide(ctx, 0, line.length)
    return false
  }
  const task = TASK.exec(line)
  if (task) {
    const boxStart = task[1].length + task[2].length
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: 'cm-lp-list cm-lp-task' })
    hide(ctx, task[1].length, boxStart)
    ctx.pieces.push({
      kind: 'check',
      from: ctx.from + boxStart,
      to: ctx.from + boxStart + 3,
      checked: task[3] !== '[ ]',
    })
    ctx.claimed.push([0, boxStart + 3])
    return true
  }
  const bullet = BULLET.exec(line)
  if (bullet) {
    const start = bullet[1].length
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: 'cm-lp-list' })
    ctx.pieces.push({ kind: 'bullet', from: ctx.from + start, to: ctx.from + start + 1 })
    ctx.claimed.push([0, bullet[0].length])
    return true
  }
  const ordered = ORDERED.exec(line)
  if (ordered) {
    ctx.pieces.push({ kind: 'line', from: ctx.from, className: 'cm-lp-list cm-lp-ordered' })
    ctx.claimed.push([0, ordered[0].length])
  }
  return true
}

/**
 * The pieces for one line outside a code block (or opening/closing one), given the fence state
 * before it. Pure, so the rules can be checked line by line.
 */
export function previewLine(lineText: string, from: number, raw: boolean, open: FenceState): PreviewPiece[] {
  const ctx: LineContext = { from, text: lineText, raw, pieces: [], claimed: [] }
  const fence = FENCE.exec(lineText)
  if (open !== null) {
    ctx.pieces.push({ kind: 'line', from, className: 'cm-lp-code-line' })
    if (fence && fence[1][0] === open && !raw) hide(ctx, 0, lineText.length)
    return ctx.pieces
  }
  if (fence) {
    ctx.pieces.push({ kind: 'line', from, className: 'cm-lp-code-line cm-lp-code-lang' })
    if (!raw) hide(ctx, fence.index, fence[0].length)
    return ctx.pieces
  }
  if (raw || lineText.trim() === '') return ctx.pieces
  if (blockRules(ctx)) inlineRules(ctx)
  return ctx.pieces
}

/** Line numbers that hold a selection range. */
function rawLines(state: EditorState, focused: boolean): Set<number> {
  const lines = new Set<number>()
  if (!focused) return lines
  for (const range of state.selection.ranges) {
    const first = state.doc.lineAt(range.from).number
    const last = state.doc.lineAt(range.to).number
    for (let n = first; n <= last; n++) lines.add(n)
  }
  return lines
}

const CHECKPOINT_LINES = 256

/**
 * The fence state at the start of every 256th line, so a keystroke far down a long note does not
 * walk the whole note again. An edit drops the checkpoints after the first line it touches.
 */
export class FenceIndex {
  private doc: Text | null = null
  /** states[k] is the state before line k * 256 + 1. */
  private states: FenceState[] = [null]

  /** Keeps the checkpoints the edit cannot have changed. */
  update(doc: Text, previous: Text, changes: { iterChangedRanges: (f: (fromA: number) => void) => void }): void {
    if (this.doc !== previous) return this.reset(doc)
    let first = Infinity
    changes.iterChangedRanges((fromA) => (first = Math.min(first, fromA)))
    if (first !== Infinity) {
      const line = previous.lineAt(Math.min(first, previous.length)).number
      this.states.length = Math.min(this.states.length, Math.floor((line - 1) / CHECKPOINT_LINES) + 1)
    }
    this.doc = doc
  }

  private reset(doc: Text): void {
    this.doc = doc
    this.states = [null]
  }

  /** The fence state before the given line. */
  stateBefore(doc: Text, lineNumber: number): FenceState {
    if (this.doc !== doc) this.reset(doc)
    const target = Math.floor((lineNumber - 1) / CHECKPOINT_LINES)
    let k = Math.min(this.states.length - 1, target)
    let open = this.states[k]
    let n = k * CHECKPOINT_LINES + 1
    for (const lineText of doc.iterLines(n, lineNumber)) {
      if (lineText.includes('```') || lineText.includes('~~~')) open = fenceAfter(lineText, open)
      n++
      if ((n - 1) % CHECKPOINT_LINES === 0 && k < target) {
        k++
        this.states[k] = open
      }
    }
    return open
  }
}

/** The pieces of every line inside the given ranges, in document order. */
export function previewPieces(
  doc: Text,
  ranges: readonly { from: number; to: number }[],
  raw: Set<number>,
  fences: FenceIndex = new FenceIndex(),
): PreviewPiece[] {
  const pieces: PreviewPiece[] = []
  let n = 0
  let open: FenceState = null
  for (const range of ranges) {
    const firstLine = doc.lineAt(range.from).number
    const lastLine = doc.lineAt(range.to).number
    if (n < firstLine) {
      open = fences.stateBefore(doc, firstLine)
      n = firstLine
    }
    for (; n <= lastLine; n++) {
      const line = doc.line(n)
      pieces.push(...previewLine(line.text, line.from, raw.has(n), open))
      open = fenceAfter(line.text, open)
    }
  }
  return pieces
}

class CheckboxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super()
  }

  eq(other: CheckboxWidget): boolean {
    return other.checked === this.checked
  }

  toDOM(view: EditorView): HTMLElement {
    const box = document.createElement('span')
    box.className = 'cm-lp-check'
    box.setAttribute('role', 'checkbox')
    box.setAttribute('aria-checked', String(this.checked))
    box.title = this.checked ? text.checkboxDone : text.checkboxOpen
    box.addEventListener('mousedown', (event) => event.preventDefault())
    box.addEventListener('click', (event) => {
      event.preventDefault()
      toggleCheckboxAt(view, view.posAtDOM(box))
    })
    return box
  }

  ignoreEvent(): boolean {
    return true
  }
}

class BulletWidget extends WidgetType {
  eq(): boolean {
    return true
  }

  toDOM(): HTMLElement {
    const bullet = document.createElement('span')
    bullet.className = 'cm-lp-bullet'
    bullet.textContent = text.bullet
    return bullet
  }
}

/** Flips the task box whose three characters start at pos. */
export function toggleCheckboxAt(view: EditorView, pos: number): boolean {
  const box = view.state.sliceDoc(pos, pos + 3)
  if (!/^\[[ xX]\]$/.test(box)) return false
  view.dispatch({ changes: { from: pos, to: pos + 3, insert: box === '[ ]' ? '[x]' : '[ ]' }, userEvent: 'input' })
  return true
}

const hidden = Decoration.replace({})
const bulletWidget = Decoration.replace({ widget: new BulletWidget() })
const checkedWidget = Decoration.replace({ widget: new CheckboxWidget(true) })
const openWidget = Decoration.replace({ widget: new CheckboxWidget(false) })
const lineDecorations = new Map<string, Decoration>()
const markDecorations = new Map<string, Decoration>()

function lineDecoration(className: string): Decoration {
  let deco = lineDecorations.get(className)
  if (!deco) lineDecorations.set(className, (deco = Decoration.line({ class: className })))
  return deco
}

function markDecoration(className: string): Decoration {
  let deco = markDecorations.get(className)
  if (!deco) markDecorations.set(className, (deco = Decoration.mark({ class: className })))
  return deco
}

function toRange(piece: PreviewPiece): Range<Decoration> {
  switch (piece.kind) {
    case 'line':
      return lineDecoration(piece.className).range(piece.from)
    case 'hide':
      return hidden.range(piece.from, piece.to)
    case 'bullet':
      return bulletWidget.range(piece.from, piece.to)
    case 'check':
      return (piece.checked ? checkedWidget : openWidget).range(piece.from, piece.to)
    case 'mark':
      if (piece.wiki === undefined) return markDecoration(piece.className).range(piece.from, piece.to)
      return Decoration.mark({ class: piece.className, attributes: { 'data-wiki': piece.wiki } }).range(
        piece.from,
        piece.to,
      )
  }
}

export function buildPreview(view: EditorView, fences?: FenceIndex): DecorationSet {
  const raw = rawLines(view.state, view.hasFocus)
  const pieces = previewPieces(view.state.doc, view.visibleRanges, raw, fences)
  return RangeSet.of(pieces.map(toRange), true)
}

export const livePreviewPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet
    fences = new FenceIndex()

    constructor(view: EditorView) {
      this.decorations = buildPreview(view, this.fences)
    }

    update(update: ViewUpdate) {
      if (update.docChanged) this.fences.update(update.state.doc, update.startState.doc, update.changes)
      if (update.docChanged || update.selectionSet || update.viewportChanged || update.focusChanged) {
        this.decorations = buildPreview(update.view, this.fences)
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
)

export function livePreview() {
  return [livePreviewPlugin, EditorView.editorAttributes.of({ class: 'cm-lp-on' })]
}
