// The `/` and `[[` popups: when one opens, what it offers and where it sits.
import type { EditorState } from '@codemirror/state'
import { matchSlashCommands, type SlashCommand } from './commands'

export type PopupMode = 'slash' | 'wikilink'

export interface PopupTrigger {
  mode: PopupMode
  query: string
  /** The range the chosen entry replaces. */
  from: number
  to: number
}

export const POPUP_WIDTH = 320
export const MAX_LINK_ENTRIES = 8

const WIKI_TRIGGER = /\[\[([^\]\n]*)$/
const SLASH_TRIGGER = /(?:^|\s)\/([^\s/]*)$/

export function detectPopup(state: EditorState): PopupTrigger | null {
  const range = state.selection.main
  if (!range.empty) return null
  const line = state.doc.lineAt(range.head)
  const before = line.text.slice(0, range.head - line.from)
  const wiki = WIKI_TRIGGER.exec(before)
  if (wiki) return { mode: 'wikilink', query: wiki[1], from: range.head - wiki[0].length, to: range.head }
  const slash = SLASH_TRIGGER.exec(before)
  if (slash) return { mode: 'slash', query: slash[1], from: range.head - slash[1].length - 1, to: range.head }
  return null
}

export type PopupEntry = { kind: 'command'; command: SlashCommand } | { kind: 'note'; title: string }

export function popupEntries(trigger: PopupTrigger, noteTitles: readonly string[]): PopupEntry[] {
  if (trigger.mode === 'slash') return matchSlashCommands(trigger.query).map((command) => ({ kind: 'command', command }))
  const q = trigger.query.toLowerCase()
  const entries: PopupEntry[] = []
  for (const title of noteTitles) {
    if (entries.length >= MAX_LINK_ENTRIES) break
    if (title.toLowerCase().includes(q)) entries.push({ kind: 'note', title })
  }
  return entries
}

/** The popup's place inside the editor, under the cursor and clamped to the editor's width. */
export function popupPosition(cursor: { left: number; bottom: number }, editor: { left: number; top: number; width: number }) {
  const x = Math.max(8, Math.min(cursor.left - editor.left, editor.width - POPUP_WIDTH - 8))
  return { x, y: cursor.bottom - editor.top + 6 }
}
