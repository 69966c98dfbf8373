// The palette's list: an offer to clip a typed address, then notes, then commands.
import { FileText, Scissors, type LucideIcon } from 'lucide-react'
import { looksLikeWebAddress } from '../../vault/clip/addresses'
import { openNote, recentNotes, searchNotes, type Note } from '../../vault'
import { openClipDialog } from '../uiOps'
import { filterCommands, type PaletteCommand } from './commands'
import { text } from './text'

export interface PaletteEntry {
  id: string
  label: string
  hint?: string
  group: string
  icon: LucideIcon
  run: () => void
}

export const NOTE_RESULT_LIMIT = 8
export const RECENT_LIMIT = 5

export function buildPaletteEntries(query: string, notes: readonly Note[], commands: readonly PaletteCommand[]): PaletteEntry[] {
  const entries: PaletteEntry[] = []
  const trimmed = query.trim()
  if (looksLikeWebAddress(trimmed)) {
    entries.push({
      id: 'clip-url',
      label: text.clipEntry(trimmed),
      hint: text.clipEntryHint,
      group: text.groupClip,
      icon: Scissors,
      run: () => openClipDialog(trimmed),
    })
  }
  if (trimmed !== '') {
    const byId = new Map(notes.map((n) => [n.id, n]))
    for (const result of searchNotes(notes, trimmed, NOTE_RESULT_LIMIT)) {
      entries.push({
        id: `note-${result.noteId}`,
        label: byId.get(result.noteId)?.title ?? result.noteId,
        hint: result.path,
        group: text.groupNotes,
        icon: FileText,
        run: () => void openNote(result.noteId),
      })
    }
  } else {
    for (const note of recentNotes(notes, RECENT_LIMIT)) {
      entries.push({
        id: `note-${note.id}`,
        label: note.title,
        hint: note.path,
        group: text.groupRecent,
        icon: FileText,
        run: () => void openNote(note.id),
      })
    }
  }
  for (const command of filterCommands(commands, trimmed)) {
    entries.push({ id: `command-${command.id}`, label: command.label, hint: command.hint, group: command.group, icon: command.icon, run: command.run })
  }
  return entries
}
