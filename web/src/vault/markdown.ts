// Everything the client reads out of a note's Markdown. Extraction runs on the masked text, so
// `#tag` or `[[link]]` inside a fenced code block never counts.

const FENCE_OPEN = /^(`{3,}|~{3,})/

interface FencedBlock {
  /** Offset of the block's first character (the opening fence). */
  start: number
  /** Offset just past the block: after the closing fence line, or the end of the text. */
  end: number
}

function fencedBlocks(text: string): FencedBlock[] {
  const blocks: FencedBlock[] = []
  if (!text.includes('```') && !text.includes('~~~')) return blocks
  let open: { fence: string; start: number } | null = null
  let lineStart = 0
  while (lineStart <= text.length) {
    const newline = text.indexOf('\n', lineStart)
    const lineEnd = newline === -1 ? text.length : newline
    const line = text.slice(lineStart, lineEnd)
    if (open) {
      if (line.startsWith(open.fence)) {
        blocks.push({ start: open.start, end: lineEnd })
        open = null
      }
    } else {
      const match = FENCE_OPEN.exec(line)
      if (match) open = { fence: match[1], start: lineStart }
    }
    if (newline === -1) break
    lineStart = newline + 1
  }
  if (open) blocks.push({ start: open.start, end: text.length })
  return blocks
}

/** The text with every fenced code block blanked out; newlines stay, so offsets stay valid. */
export function maskCode(text: string): string {
  const blocks = fencedBlocks(text)
  if (blocks.length === 0) return text
  let out = ''
  let at = 0
  for (const block of blocks) {
    out += text.slice(at, block.start)
    out += text.slice(block.start, block.end).replace(/[^\n]/g, ' ')
    at = block.end
  }
  return out + text.slice(at)
}

function uniqueInsensitive(values: Iterable<string>): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const value of values) {
    const key = value.toLowerCase()
    if (seen.has(key)) continue
    seen.add(key)
    out.push(value)
  }
  return out
}

// [[target#heading|alias]]: the target stops at the first `]`, `|` or `#`.
const WIKI_LINK = /(?<!!)\[\[([^\]|#]*)(?:#[^\]|]*)?(?:\|[^\]]*)?\]\]/g
// Embeds have the same shape but none of their parts may cross a line break.
const EMBED = /!\[\[([^\]|#\n]*)(?:#[^\]|\n]*)?(?:\|[^\]\n]*)?\]\]/g

function targets(masked: string, pattern: RegExp): string[] {
  const found: string[] = []
  for (const match of masked.matchAll(pattern)) {
    const target = match[1].trim()
    if (target) found.push(target)
  }
  return uniqueInsensitive(found)
}

/** Wiki-link targets in text order, each in the form it first occurs in. */
export function extractLinks(markdown: string): string[] {
  return targets(maskCode(markdown), WIKI_LINK)
}

/** Embed targets (`![[…]]`), built like the links. */
export function extractEmbeds(markdown: string): string[] {
  return targets(maskCode(markdown), EMBED)
}

export interface MarkdownRefs {
  tags: string[]
  links: string[]
  embeds: string[]
}

/** Tags, links and embeds in one pass over the masked text. */
export function extractRefs(markdown: string): MarkdownRefs {
  const masked = maskCode(markdown)
  return { tags: tagsOfMasked(masked), links: targets(masked, WIKI_LINK), embeds: targets(masked, EMBED) }
}

// A `#` at the start of the text or after whitespace or one of ( （ ， 。 ； ; : ：.
// "C#" is therefore no tag, and neither is a URL fragment.
const TAG = /(?<=^|[\s(（，。；;:：])#([\p{L}\p{N}_][\p{L}\p{N}_/-]*)/gu
export const MAX_TAG_LENGTH = 40

/** Lower-cased tag names in text order; names longer than 40 characters are dropped. */
export function extractTags(markdown: string): string[] {
  return tagsOfMasked(maskCode(markdown))
}

function tagsOfMasked(masked: string): string[] {
  const seen = new Set<string>()
  const tags: string[] = []
  for (const match of masked.matchAll(TAG)) {
    const name = match[1].toLowerCase()
    if ([...name].length > MAX_TAG_LENGTH || seen.has(name)) continue
    seen.add(name)
    tags.push(name)
  }
  return tags
}

const CJK = /[\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF\u3040-\u30FF\uAC00-\uD7AF]/g
const LATIN_WORD = /[A-Za-z0-9]+(?:['’-][A-Za-z0-9]+)*/g

/** CJK characters plus Latin words, on the masked text. */
export function countWords(markdown: string): number {
  const masked = maskCode(markdown)
  const cjk = masked.match(CJK)?.length ?? 0
  const latin = masked.match(LATIN_WORD)?.length ?? 0
  return cjk + latin
}

function removeFencedBlocks(text: string): string {
  const blocks = fencedBlocks(text)
  let out = ''
  let at = 0
  for (const block of blocks) {
    out += text.slice(at, block.start)
    at = block.end
  }
  return out + text.slice(at)
}

/** The visible text of Markdown on one line: markup gone, whitespace collapsed. */
export function plainText(markdown: string): string {
  return removeFencedBlocks(markdown)
    .replace(/`([^`\n]*)`/g, '$1')
    .replace(/!\[([^\]\n]*)\]\([^)\n]*\)/g, '$1')
    .replace(/!\[\[([^\]|#\n]*)(?:#[^\]|\n]*)?(?:\|([^\]\n]*))?\]\]/g, (_, target: string, alias?: string) =>
      (alias ?? target).trim(),
    )
    .replace(/\[([^\]\n]*)\]\([^)\n]*\)/g, '$1')
    .replace(/\[\[([^\]|#]*)(?:#[^\]|]*)?(?:\|([^\]]*))?\]\]/g, (_, target: string, alias?: string) =>
      (alias ?? target).trim(),
    )
    .replace(/^[ \t]*(?:>[ \t]?)+/gm, '')
    .replace(/^[ \t]*#{1,6}[ \t]+/gm, '')
    .replace(/^[ \t]*(?:[-*+]|\d+[.)])[ \t]+(?:\[[ xX]\][ \t]+)?/gm, '')
    .replace(/(\*{1,3}|~{1,3})(?=\S)([^\n]*?\S)\1/g, '$2')
    // Underscores inside a word (snake_case) are no emphasis.
    .replace(/(?<![\p{L}\p{N}])(_{1,3})(?=\S)([^\n]*?\S)\1(?![\p{L}\p{N}])/gu, '$2')
    .replace(/\s+/g, ' ')
    .trim()
}

export const EXCERPT_LENGTH = 140

/** The plain text, cut to `length` characters with "…" when it is longer. */
export function excerpt(markdown: string, length = EXCERPT_LENGTH): string {
  const chars = [...plainText(markdown)]
  if (chars.length <= length) return chars.join('')
  return `${chars.slice(0, length).join('').trimEnd()}…`
}
