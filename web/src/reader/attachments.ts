// How an attachment reference written in a note becomes a kind, a display name and a URL of the
// service.

export type AttachmentKind = 'image' | 'audio' | 'video' | 'file'

const KIND_BY_EXTENSION: Record<string, AttachmentKind> = {}
for (const [kind, extensions] of [
  ['image', 'png jpg jpeg gif webp avif svg bmp ico'],
  ['audio', 'mp3 wav ogg m4a flac aac'],
  ['video', 'mp4 webm mov ogv'],
  ['file', 'pdf doc docx xls xlsx ppt pptx zip gz tar 7z canvas excalidraw json csv txt'],
] as const) {
  for (const ext of extensions.split(' ')) KIND_BY_EXTENSION[ext] = kind
}

/** A URL scheme, a protocol-relative URL or a data URL: never a vault file. */
export function isExternalReference(reference: string): boolean {
  return /^[a-z0-9+.-]+:/i.test(reference) || reference.startsWith('//') || /^data:/i.test(reference)
}

/** The lower-cased extension of the last path segment, ignoring any query or fragment. */
export function attachmentExtension(reference: string): string {
  const path = reference.split(/[?#]/, 1)[0]
  const segment = path.slice(path.lastIndexOf('/') + 1)
  const dot = segment.lastIndexOf('.')
  return dot === -1 ? '' : segment.slice(dot + 1).toLowerCase()
}

export function attachmentKind(reference: string): AttachmentKind | null {
  if (isExternalReference(reference)) return null
  return Object.hasOwn(KIND_BY_EXTENSION, attachmentExtension(reference))
    ? KIND_BY_EXTENSION[attachmentExtension(reference)]
    : null
}

/** The last path segment (either slash separates), percent-decoded when it decodes. */
export function attachmentName(reference: string): string {
  const segment = reference.slice(Math.max(reference.lastIndexOf('/'), reference.lastIndexOf('\\')) + 1)
  try {
    return decodeURIComponent(segment)
  } catch {
    return segment
  }
}

export function attachmentUrl(reference: string, from: string | undefined, assetVersion: number): string {
  const name = reference.replace(/^(?:\.\/)+/, '')
  let url = `/api/asset?name=${encodeURIComponent(name)}`
  if (from) url += `&from=${encodeURIComponent(from)}`
  if (assetVersion > 0) url += `&v=${assetVersion}`
  return url
}

export interface AttachmentLabel {
  width?: number
  caption?: string
}

/** Two to five digits from 20 to 4000 are a width; any other label unlike the name is a caption. */
export function readLabel(label: string | undefined, name: string): AttachmentLabel {
  const value = (label ?? '').trim()
  if (/^\d{2,5}$/.test(value)) {
    const width = Number(value)
    if (width >= 20 && width <= 4000) return { width }
  }
  if (value && value !== name) return { caption: value }
  return {}
}
