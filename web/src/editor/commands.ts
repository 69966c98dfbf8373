// The `/` commands and the formatting commands, as data, and the edits they make.
import { EditorSelection, type ChangeSpec, type EditorState, type TransactionSpec } from '@codemirror/state'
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

export const SLASH_COMMANDS: readonly SlashCommand[] = [
  { id: 'h2', label: '二级标题', description: '插入章节标题', keywords: 'h2 标题 heading', snippet: '## $' },
  { id: 'h3', label: '三级标题', description: '插入小节标题', keywords: 'h3 标题 heading', snippet: '### $' },
  { id: 'bullet', label: '无序列表', description: '插入项目符号列表', keywords: 'list 列表 bullet', snippet: '- $' },
  { id: 'todo', label: '任务清单', description: '插入可勾选待办', keywords: 'todo task 待办 任务', snippet: '- [ ] $' },
  { id: 'quote', label: '引用', description: '插入引用块', keywords: 'quote 引用', snippet: '> $' },
  { id: 'code', label: '代码块', description: '插入围栏代码块', keywords: 'code 代码', snippet: `${FENCE}ts\n$\n${FENCE}` },
  {
    id: 'table',
    label: '表格',
    description: '插入三列表格骨架',
    keywords: 'table 表格',
    snippet: '| 列 1 | 列 2 | 列 3 |\n| --- | --- | --- |\n| $ |  |  |',
  },
  { id: 'divider', label: '分割线', description: '插入水平分割线', keywords: 'divider hr 分割线', snippet: '\n---\n$' },
  { id: 'wikilink', label: '双向链接', description: '链接到另一篇笔记', keywords: 'link wiki 链接 双链', snippet: '[[]]' },
  { id: 'tag', label: '标签', description: '插入行内标签', keywords: 'tag 标签', snippet: '#$' },
]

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
  if (mainOnly) {
    const range = state.selection.main
    const inner = range.empty ? placeholder : state.sliceDoc(range.from, range.to)
    const start = range.from + prefix.length
    return {
      changes: { from: range.from, to: range.to, insert: prefix + inner + suffix },
      selection: EditorSelection.single(start, start + inner.length),
      scrollIntoView: true,
    }
  }
  return {
    ...state.changeByRange((range) => {
      const inner = range.empty ? placeholder : state.sliceDoc(range.from, range.to)
      const start = range.from + prefix.length
      return {
        changes: { from: range.from, to: range.to, insert: prefix + inner + suffix },
        range: EditorSelection.range(start, start + inner.length),
      }
    }),
    scrollIntoView: true,
  }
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

export const FORMAT_COMMANDS: readonly FormatCommand[] = [
  { id: 'h1', label: '一级标题', shortcut: '#', effect: { kind: 'prefix', prefix: '# ' } },
  { id: 'h2', label: '二级标题', shortcut: '##', effect: { kind: 'prefix', prefix: '## ' } },
  { id: 'bold', label: '加粗', shortcut: 'Ctrl+B', effect: { kind: 'wrap', prefix: '**', suffix: '**', placeholder: text.boldText } },
  { id: 'italic', label: '斜体', shortcut: 'Ctrl+I', effect: { kind: 'wrap', prefix: '_', suffix: '_', placeholder: text.italicText } },
  {
    id: 'strike',
    label: '删除线',
    shortcut: 'Ctrl+Shift+X',
    effect: { kind: 'wrap', prefix: '~~', suffix: '~~', placeholder: text.strikeText },
  },
  { id: 'code', label: '行内代码', effect: { kind: 'wrap', prefix: '`', suffix: '`', placeholder: text.codeText } },
  { id: 'ul', label: '无序列表', effect: { kind: 'prefix', prefix: '- ' } },
  { id: 'ol', label: '有序列表', effect: { kind: 'prefix', prefix: '1. ' } },
  { id: 'todo', label: '任务清单', effect: { kind: 'prefix', prefix: '- [ ] ' } },
  { id: 'quote', label: '引用', effect: { kind: 'prefix', prefix: '> ' } },
  {
    id: 'link',
    label: '双向链接',
    shortcut: 'Ctrl+K',
    effect: { kind: 'wrap', prefix: '[[', suffix: ']]', placeholder: text.noteTitleText },
  },
  { id: 'attach', label: '插入附件', effect: { kind: 'attach' } },
  { id: 'divider', label: '分割线', effect: { kind: 'block', text: '\n\n---\n\n' } },
]

export function formatTooltip(command: FormatCommand): string {
  return command.shortcut ? `${command.label} (${command.shortcut})` : command.label
}
