// File names of boards: titles from names, the extension rule, and export names.
import { isEnvelopeBoard } from './parse'
import { drawingText as text } from './text'

/** The file extension a note's body calls for, given its current path. */
export function boardExtension(content: string, currentPath = ''): '.excalidraw.md' | '.excalidraw' | '.md' {
  if (isEnvelopeBoard(content)) return '.excalidraw.md'
  if (currentPath.toLowerCase().endsWith('.excalidraw')) return '.excalidraw'
  return '.md'
}

export function titleFromBoardFileName(name: string): string {
  return name.replace(/(?:\.excalidraw\.md|\.excalidraw|\.md)$/i, '')
}

/** The title of a board imported from a file, from the file's name alone. */
export function importedBoardTitle(fileName: string): string {
  const base = fileName.split(/[\\/]/).pop() ?? ''
  const title = base.replace(/(?:\.excalidraw\.md|\.md|\.markdown|\.excalidraw|\.json)$/i, '').trim()
  return title || text.importDefaultTitle
}

/** A title made safe as a download name. */
export function exportBaseName(title: string): string {
  return title.replace(/[\\/:*?"<>|]/g, '_').trim() || text.exportDefaultName
}

export type BoardExportFormat = 'png' | 'svg' | 'excalidraw'

const EXPORT_EXTENSIONS: Record<BoardExportFormat, string> = { png: '.png', svg: '.svg', excalidraw: '.excalidraw.md' }

export function exportFileName(title: string, format: BoardExportFormat): string {
  return exportBaseName(title) + EXPORT_EXTENSIONS[format]
}
