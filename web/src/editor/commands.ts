// The `/` commands and the formatting commands, as data, and the edits they make.
import { EditorSelection, type ChangeSpec, type EditorState, type SelectionRange, type TransactionSpec } from '@codemirror/state'
import { text } from './text'

export interface SlashCommand {
  id: string
  label: string
  description: string
  keywords: string
  /** `$` marks the cursor; without it the cursor ends after the snippet. */
  snippet: string
}

const FENCE = '```'

const SNIPPETS: Record<keyof typeof text.slash, string> = {
  h2: '## $',
  h3: '### $',
  bullet: '- $',
  todo: '- [ ] $',
  quote: '> $',
  code: `${FENCE}ts\n$\n${FENCE}`,
  table: text.tableSnippet,
  divider: '\n---\n$',
  wikilink: '[[]]',
  tag: '#$',
}

export const SLASH_COMMANDS: readonly SlashCommand[] = (Object.keys(SNIPPETS) as (keyof typeof SNIPPETS)[]).map((id) => ({
  id,
  ...text.slash[id],
  snippet: SNIPPETS[id],
}))

export function matchSlashCommands(query: string): SlashCommand[] {
  const q = query.toLowerCase()
  if (!q) return [...SLASH_COMMANDS]
  return SLASH_COMMANDS.filter((c) => c.label.toLowerCase().includes(q) || c.keywords.toLowerCase().includes(q))
}

/** Replaces from–to with the snippet and places the cursor at its `$`. */
export function applySnippet(from: number, to: number, snippet: string): TransactionSpec {
  const mark = snippet.indexOf('$')
  const insert = mark === -1 ? snippet : snippet.slice(0, mark) + snippet.slice(mark + 1)
  const cursor = from + (mark === -1 ? insert.length : mark)
  return { changes: { from, to, insert }, selection: { anchor: cursor }, scrollIntoView: true }
}

/**
 * Wraps each range (or only the main one) in prefix and suffix, filling an empty range with the
 * placeholder, and selects the inner text of each.
 */
export function wrapRanges(
  state: EditorState,
  prefix: string,
  suffix: string,
  placeholder: string,
  mainOnly: boolean,
): TransactionSpec {
  const wrap = (range: SelectionRange) => {
    const inner = range.empty ? placeholder : state.sliceDoc(range.from, range.to)
    const start = range.from + prefix.length
    return {
      changes: { from: range.from, to: range.to, insert: prefix + inner + suffix },
      range: EditorSelection.range(start, start + inner.length),
    }
  }
  if (mainOnly) {
    const { changes, range } = wrap(state.selection.main)
    return { changes, selection: EditorSelection.create([range]), scrollIntoView: true }
  }
  return { ...state.changeByRange(wrap), scrollIntoView: true }
}

/** Toggles the prefix on every line the main selection touches, in one change. */
export function togglePrefix(state: EditorState, prefix: string): TransactionSpec {
  const { from, to } = state.selection.main
  const first = state.doc.lineAt(from).number
  const last = state.doc.lineAt(to).number
  const changes: ChangeSpec[] = []
  for (let n = first; n <= last; n++) {
    const line = state.doc.line(n)
    if (line.text.startsWith(prefix)) changes.push({ from: line.from, to: line.from + prefix.length })
    else changes.push({ from: line.from, insert: prefix })
  }
  return { changes, scrollIntoView: true }
}

export function insertAt(state: EditorState, insert: string): TransactionSpec {
  const at = state.selection.main.from
  return { changes: { from: at, insert }, selection: { anchor: at + insert.length }, scrollIntoView: true }
}

export type FormatCommandId =
  | 'h1'
  | 'h2'
  | 'bold'
  | 'italic'
  | 'strike'
  | 'code'
  | 'ul'
  | 'ol'
  | 'todo'
  | 'quote'
  | 'link'
  | 'attach'
  | 'divider'

export type FormatEffect =
  | { kind: 'prefix'; prefix: string }
  | { kind: 'wrap'; prefix: string; suffix: string; placeholder: string }
  | { kind: 'block'; text: string }
  | { kind: 'attach' }

export interface FormatCommand {
  id: FormatCommandId
  label: string
  shortcut?: string
  effect: FormatEffect
}

const FORMAT_EFFECTS: Array<[FormatCommandId, FormatEffect, string?]> = [
  ['h1', { kind: 'prefix', prefix: '# ' }, '#'],
  ['h2', { kind: 'prefix', prefix: '## ' }, '##'],
  ['bold', { kind: 'wrap', prefix: '**', suffix: '**', placeholder: text.boldText }, 'Ctrl+B'],
  ['italic', { kind: 'wrap', prefix: '_', suffix: '_', placeholder: text.italicText }, 'Ctrl+I'],
  ['strike', { kind: 'wrap', prefix: '~~', suffix: '~~', placeholder: text.strikeText }, 'Ctrl+Shift+X'],
  ['code', { kind: 'wrap', prefix: '`', suffix: '`', placeholder: text.codeText }],
  ['ul', { kind: 'prefix', prefix: '- ' }],
  ['ol', { kind: 'prefix', prefix: '1. ' }],
  ['todo', { kind: 'prefix', prefix: '- [ ] ' }],
  ['quote', { kind: 'prefix', prefix: '> ' }],
  ['link', { kind: 'wrap', prefix: '[[', suffix: ']]', placeholder: text.noteTitleText }, 'Ctrl+K'],
  ['attach', { kind: 'attach' }],
  ['divider', { kind: 'block', text: '\n\n---\n\n' }],
]

/** In the order the menu shows them. */
export const FORMAT_COMMANDS: readonly FormatCommand[] = FORMAT_EFFECTS.map(([id, effect, shortcut]) => {
  const command: FormatCommand = { id, label: text.formatLabels[id], effect }
  if (shortcut) command.shortcut = shortcut
  return command
})

export function formatTooltip(command: FormatCommand): string {
  return command.shortcut ? `${command.label} (${command.shortcut})` : command.label
}
