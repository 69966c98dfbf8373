// The "## Embedded Files" section: which images of a board live in vault attachments.
import { findEmbeddedSection, isPercentLine, splitLines } from './sections'
import type { AttachmentRef, EmbeddedFileRef } from './types'

const LINK_LINE = /^([A-Za-z0-9_-]+):[ \t]*!?\[\[([^\]]*)\]\]/
const DATA_LINE = /^([A-Za-z0-9_-]+):[ \t]*(data:image\/[^;\s]+;base64,\S*)/i

export function parseEmbeddedLine(line: string): EmbeddedFileRef | null {
  const trimmed = line.trim()
  const link = LINK_LINE.exec(trimmed)
  if (link) {
    const path = link[2].split('|')[0].split('#')[0].trim()
    return path ? { fileId: link[1], path } : null
  }
  const data = DATA_LINE.exec(trimmed)
  return data ? { fileId: data[1], dataURL: data[2] } : null
}

export function embeddedLine(ref: AttachmentRef): string {
  return `${ref.fileId}: [[${ref.path}]]`
}

export function readEmbeddedFiles(body: string): EmbeddedFileRef[] {
  const lines = splitLines(body)
  const section = findEmbeddedSection(lines)
  if (!section) return []
  const refs: EmbeddedFileRef[] = []
  for (const line of lines.slice(section.heading + 1, section.end)) {
    const ref = parseEmbeddedLine(line)
    if (ref) refs.push(ref)
  }
  return refs
}

/** The references that point at vault files, one per file id; a later reference wins. */
export function attachmentRefs(refs: readonly EmbeddedFileRef[]): AttachmentRef[] {
  const byId = new Map<string, string>()
  for (const ref of refs) {
    const path = ref.path?.trim()
    if (path && ref.fileId) byId.set(ref.fileId, path)
  }
  return [...byId].map(([fileId, path]) => ({ fileId, path }))
}

const SIZE_HINT = /\s*(\{[^{}]*\})\s*$/

/** The body with the one reference of `fileId` pointing at `path`; blank arguments change nothing. */
export function setEmbeddedFile(body: string, fileId: string, path: string): string {
  const id = fileId.trim()
  const target = path.trim()
  if (!id || !target) return body
  const line = embeddedLine({ fileId: id, path: target })
  const lines = splitLines(body)
  const section = findEmbeddedSection(lines)

  if (!section) {
    const marker = lines.findIndex(isPercentLine)
    if (marker >= 0) {
      lines.splice(marker, 0, '## Embedded Files', line, '')
      return lines.join('\n')
    }
    return `${body.trimEnd()}\n\n## Embedded Files\n${line}\n`
  }

  let matched = false
  for (let i = section.heading + 1; i < section.end; i++) {
    const old = lines[i]
    const indent = /^\s*/.exec(old)![0]
    if (!old.slice(indent.length).startsWith(`${id}:`)) continue
    const hint = SIZE_HINT.exec(old)
    lines[i] = hint ? `${indent}${line} ${hint[1]}` : `${indent}${line}`
    matched = true
  }
  if (!matched) {
    let last = section.end - 1
    while (last > section.heading && lines[last].trim() === '') last--
    lines.splice(last + 1, 0, line)
  }
  return lines.join('\n')
}
