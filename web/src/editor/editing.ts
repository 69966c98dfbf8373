// Key bindings and paste rules of the Markdown editor: list continuation, wrapping, indentation
// and a URL pasted over a selection.
import { indentLess, indentMore, insertNewlineAndIndent } from '@codemirror/commands'
import type { EditorState, TransactionSpec } from '@codemirror/state'
import { EditorView, keymap, type Command } from '@codemirror/view'
import { wrapRanges } from './commands'
import { text } from './text'

const LIST_PREFIX = /^(\s*)([-*+]|\d+[.)])(\s+)(\[[ xX]\]\s+)?/

/** The edit Enter makes on a list line, or null when the line is not one (or the cursor sits in its prefix). */
export function listContinuation(state: EditorState): TransactionSpec | null {
  const range = state.selection.main
  if (!range.empty || state.selection.ranges.length > 1) return null
  const line = state.doc.lineAt(range.head)
  const match = LIST_PREFIX.exec(line.text)
  if (!match) return null
  const prefixEnd = line.from + match[0].length
  if (range.head < prefixEnd) return null
  if (line.text.slice(match[0].length).trim() === '') {
    return { changes: { from: line.from, to: line.to }, selection: { anchor: line.from }, scrollIntoView: true }
  }
  const [, indent, marker, , box] = match
  const numbered = /^(\d+)([.)])$/.exec(marker)
  const next = numbered ? `${Number(numbered[1]) + 1}${numbered[2]}` : marker
  const insert = `\n${indent}${next} ${box ? '[ ] ' : ''}`
  return {
    changes: { from: range.head, insert },
    selection: { anchor: range.head + insert.length },
    scrollIntoView: true,
  }
}

const continueList: Command = (view) => {
  const edit = listContinuation(view.state)
  if (!edit) return false
  view.dispatch(view.state.update(edit, { userEvent: 'input' }))
  return true
}

function wrapCommand(prefix: string, suffix: string, placeholder: string): Command {
  return (view) => {
    view.dispatch(view.state.update(wrapRanges(view.state, prefix, suffix, placeholder, false), { userEvent: 'input' }))
    return true
  }
}

export const editingKeymap = keymap.of([
  { key: 'Enter', run: (view) => continueList(view) || insertNewlineAndIndent(view) },
  { key: 'Mod-b', run: wrapCommand('**', '**', text.boldText) },
  { key: 'Mod-i', run: wrapCommand('_', '_', text.italicText) },
  { key: 'Mod-Shift-x', run: wrapCommand('~~', '~~', text.strikeText) },
  { key: 'Mod-k', run: wrapCommand('[[', ']]', text.noteTitleText) },
  { key: 'Tab', run: indentMore, shift: indentLess },
])

const SINGLE_URL = /^https?:\/\/\S+$/

/** The edit for pasted text over the selection when it is a lone URL, else null. */
export function urlPaste(state: EditorState, pasted: string): TransactionSpec | null {
  const url = pasted.trim()
  if (!SINGLE_URL.test(url)) return null
  const range = state.selection.main
  if (range.empty) return null
  if (state.doc.lineAt(range.from).number !== state.doc.lineAt(range.to).number) return null
  const selected = state.sliceDoc(range.from, range.to)
  if (selected.trim() === '') return null
  const insert = `[${selected}](${url})`
  return {
    changes: { from: range.from, to: range.to, insert },
    selection: { anchor: range.from + insert.length },
    scrollIntoView: true,
  }
}

export const urlPasteHandler = EditorView.domEventHandlers({
  paste(event, view) {
    const pasted = event.clipboardData?.getData('text/plain')
    if (!pasted) return false
    const edit = urlPaste(view.state, pasted)
    if (!edit) return false
    event.preventDefault()
    view.dispatch(view.state.update(edit, { userEvent: 'input.paste' }))
    return true
  },
})
