// The three writers. Each output is the exact text that goes into the vault file, so key order,
// indentation and line layout are part of the format.
import LZString from 'lz-string'
import { attachmentRefs, embeddedLine } from './embeddedFiles'
import { BOARD_SOURCE, BOARD_VERSION, inlineFiles, isLive, storedAppState } from './scene'
import {
  bodySections,
  ELEMENT_LINKS,
  EMBEDDED_FILES,
  sectionText,
  TEXT_ELEMENT_LINE,
  TEXT_ELEMENTS,
  type Section,
} from './sections'
import type { BoardElement, BoardScene, EmbeddedFileRef } from './types'

export const ENVELOPE_WARNING = '==⚠  Switch to EXCALIDRAW VIEW in the MORE OPTIONS menu of this document. ⚠=='
export const EXPORT_FRONT_MATTER = '---\nexcalidraw-plugin: parsed\ntags: [excalidraw]\n---\n\n'
const COMPRESSED_PIECE = 256

function sceneJson(scene: BoardScene, version: number, source: string, files: BoardScene['files']): string {
  return JSON.stringify(
    { type: 'excalidraw', version, source, elements: scene.elements, appState: storedAppState(scene.appState), files },
    null,
    2,
  )
}

/**
 * JSON inside a Markdown fence must not contain the fence marker. Backticks only occur inside
 * JSON strings, where the escape reads back as the same text.
 */
function fenceSafe(json: string): string {
  return json.replace(/`{3,}/g, (run) => '\\u0060'.repeat(run.length))
}

/** A value on one line of an index section: line breaks and the blanks around them become one blank. */
function oneLine(value: string): string {
  // Split rather than one regular expression: a pattern around line breaks backtracks over long
  // runs of blanks.
  const parts = value.split(/\r\n|\r|\n/)
  if (parts.length === 1) return value
  const last = parts.length - 1
  return parts
    .map((part, i) => (i === 0 ? part.trimEnd() : i === last ? part.trimStart() : part.trim()))
    .filter((part, i) => part !== '' || i === 0 || i === last)
    .join(' ')
}

export function serializeNativeBoard(scene: BoardScene, refs: readonly EmbeddedFileRef[] = []): string {
  const attachments = attachmentRefs(refs)
  const files = inlineFiles(scene.files, new Set(attachments.map((ref) => ref.fileId)))
  let body = '```excalidraw\n' + fenceSafe(sceneJson(scene, BOARD_VERSION, BOARD_SOURCE, files)) + '\n```\n'
  if (attachments.length > 0) body += '\n## Embedded Files\n' + attachments.map(embeddedLine).join('\n') + '\n'
  return body
}

export function serializeRawBoard(scene: BoardScene): string {
  return sceneJson(scene, BOARD_VERSION, BOARD_SOURCE, scene.files) + '\n'
}

export interface EnvelopeOptions {
  /** Default true. */
  compressed?: boolean
  /** The body being replaced: its own sections, block ids and image lines are carried over. */
  previous?: string
  refs?: readonly EmbeddedFileRef[]
}

function hasContainer(element: BoardElement): boolean {
  return element.containerId != null && element.containerId !== ''
}

function previousBlockIds(sections: readonly Section[]): Map<string, string[]> {
  const ids = new Map<string, string[]>()
  for (const section of sections) {
    if (section.title !== TEXT_ELEMENTS) continue
    for (const line of section.lines) {
      const match = TEXT_ELEMENT_LINE.exec(line.trimEnd())
      if (!match) continue
      const key = match[1].trim()
      ids.set(key, [...(ids.get(key) ?? []), match[2]])
    }
  }
  return ids
}

function textElementLines(elements: readonly BoardElement[], sections: readonly Section[]): string[] {
  const previous = previousBlockIds(sections)
  const used = new Set<string>()
  const lines: string[] = []
  for (const el of elements) {
    if (!isLive(el) || el.type !== 'text' || hasContainer(el)) continue
    if (typeof el.text !== 'string' || el.text.trim() === '' || typeof el.id !== 'string' || el.id === '') continue
    const line = oneLine(el.text)
    const blockId = previous.get(line.trim())?.find((id) => !used.has(id)) ?? el.id
    used.add(blockId)
    lines.push(`${line} ^${blockId}`)
  }
  return lines
}

function elementLinkLines(elements: readonly BoardElement[]): string[] {
  return elements
    .filter((el) => isLive(el) && typeof el.id === 'string' && typeof el.link === 'string' && el.link.trim() !== '')
    .map((el) => `${el.id}: ${oneLine(el.link as string)}`)
}

function mergedEmbeddedLines(previous: Section | undefined, refs: ReturnType<typeof attachmentRefs>): string[] {
  const lines = (previous?.lines ?? []).map((line) => line.trim()).filter((line) => line !== '')
  for (const ref of refs) {
    const line = embeddedLine(ref)
    let found = false
    for (let i = 0; i < lines.length; i++) {
      if (!lines[i].startsWith(`${ref.fileId}:`)) continue
      lines[i] = line
      found = true
    }
    if (!found) lines.push(line)
  }
  return lines
}

function pieces(data: string): string[] {
  const out: string[] = []
  for (let at = 0; at < data.length; at += COMPRESSED_PIECE) out.push(data.slice(at, at + COMPRESSED_PIECE))
  return out
}

export function serializeEnvelopeBoard(scene: BoardScene, options: EnvelopeOptions = {}): string {
  const compressed = options.compressed ?? true
  const sections = options.previous ? bodySections(options.previous) : []
  const attachments = attachmentRefs(options.refs ?? [])
  const out = [ENVELOPE_WARNING, '', '# Excalidraw Data', '']

  const texts = textElementLines(scene.elements, sections)
  if (texts.length > 0) out.push(`## ${TEXT_ELEMENTS}`, ...texts, '')
  const links = elementLinkLines(scene.elements)
  if (links.length > 0) out.push(`## ${ELEMENT_LINKS}`, ...links, '')

  const previousEmbedded = sections.find((section) => section.title === EMBEDDED_FILES)
  const writesEmbedded = attachments.length > 0
  if (writesEmbedded) out.push(`## ${EMBEDDED_FILES}`, ...mergedEmbeddedLines(previousEmbedded, attachments), '')

  for (const section of sections) {
    if (section.title === TEXT_ELEMENTS || section.title === ELEMENT_LINKS) continue
    if (writesEmbedded && section === previousEmbedded) continue
    out.push(sectionText(section), '')
  }

  const files = inlineFiles(scene.files, new Set(attachments.map((ref) => ref.fileId)))
  const json = sceneJson(scene, scene.version, scene.source || BOARD_SOURCE, files)
  out.push('%%', '## Drawing', compressed ? '```compressed-json' : '```json')
  out.push(compressed ? pieces(LZString.compressToBase64(json)).join('\n\n') : fenceSafe(json))
  out.push('```', '', '%%')
  return out.join('\n') + '\n'
}

/** A board as a stand-alone envelope file: front matter first, every image inside the scene. */
export function serializeEnvelopeFile(scene: BoardScene, previous?: string): string {
  return EXPORT_FRONT_MATTER + serializeEnvelopeBoard(scene, { compressed: true, previous })
}
