// Turning what the user typed or pasted into the web addresses to clip.

export const MAX_CLIP_ADDRESSES = 20

const SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i

/** The address a single token stands for, or null when it is none. */
export function normalizeClipUrl(token: string): string | null {
  const value = token.trim()
  if (value === '' || /\s/.test(value)) return null
  let url: URL
  try {
    url = new URL(SCHEME.test(value) ? value : `https://${value}`)
  } catch {
    return null
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null
  if (!url.hostname.includes('.') && url.hostname !== 'localhost') return null
  return url.href
}

const HOST_LIKE = /^(?:localhost|(?:[\p{L}\p{N}_-]+\.)+\p{L}{2,24})(?::\d+)?(?:[/?#]|$)/iu

function looksLikeAddress(part: string): boolean {
  return /^https?:\/\//i.test(part) || HOST_LIKE.test(part)
}

const PALETTE_ADDRESS = /^(?:https?:\/\/)?(?:[\p{L}\p{N}_-]+\.)+\p{L}{2,24}(?::\d+)?(?:[/?#]\S*)?$/iu
const PALETTE_LOCALHOST = /^https?:\/\/localhost(?::\d+)?(?:[/?#]\S*)?$/i

/** Whether a palette query reads as a web address worth offering to clip. */
export function looksLikeWebAddress(query: string): boolean {
  const value = query.trim()
  if (value === '' || /\s/.test(value)) return false
  return PALETTE_ADDRESS.test(value) || PALETTE_LOCALHOST.test(value)
}

// List markers: bullets, or numbers closed by ".", ")" or "、". A number with a dot needs the
// space after it, so a host such as "163.com" is not taken for one.
const LIST_MARKER = /^(?:[-*•·]|\d+[.)、])\s+|^(?:[-*•·]|\d+[)、])(?=\S)|^\d+\.(?=https?:\/\/)/i

const LEADING = /^[<>「『“‘'（(【[{"]+/
const TRAILING = /[,，;；。：]+$/
const CLOSING = new Set([')', '>', ']', '】', '」', '』', '”', '’', "'", '"'])
const OPENER: Record<string, string> = { ')': '(', ']': '[' }

function occurrences(value: string, char: string): number {
  let n = 0
  for (const c of value) if (c === char) n++
  return n
}

/** Strips the brackets, quotes and punctuation prose wraps around an address. */
export function cleanToken(token: string): string {
  let value = token.replace(LEADING, '').replace(TRAILING, '')
  while (value.length > 0) {
    const last = value[value.length - 1]
    if (!CLOSING.has(last)) break
    const opener = OPENER[last]
    // A bracket the address itself opened belongs to it, as in ".../A_(b)".
    if (opener && occurrences(value, opener) >= occurrences(value, last)) break
    value = value.slice(0, -1)
  }
  return value
}

/** Targets of Markdown links `[text](target)`; a target may hold balanced parentheses. */
function markdownTargets(line: string): string[] {
  const targets: string[] = []
  const opener = /\[[^\]]*\]\(/g
  let match: RegExpExecArray | null
  while ((match = opener.exec(line)) !== null) {
    let depth = 0
    let end = match.index + match[0].length
    const start = end
    for (; end < line.length; end++) {
      const c = line[end]
      if (/\s/.test(c)) break
      if (c === '(') depth++
      else if (c === ')') {
        if (depth === 0) break
        depth--
      }
    }
    const target = line.slice(start, end)
    if (/^https?:\/\//i.test(target)) targets.push(target)
    opener.lastIndex = Math.max(end, opener.lastIndex)
  }
  return targets
}

export interface ParsedAddresses {
  addresses: string[]
  invalid: string[]
}

export function parseClipText(input: string): ParsedAddresses {
  const found: string[] = []
  const invalid: string[] = []
  for (const raw of input.split(/\r?\n/)) {
    const line = raw.trim().replace(LIST_MARKER, '')
    if (line === '') continue
    const links = markdownTargets(line)
    const tokens = links.length > 0 ? links : line.split(/\s+/)
    for (const token of tokens) {
      const cleaned = cleanToken(token)
      if (cleaned === '') continue
      if (/[,，;；]/.test(cleaned)) {
        const parts = cleaned.split(/[,，;；]/).map((p) => p.trim()).filter((p) => p !== '')
        const normalized = parts.map(normalizeClipUrl)
        if (parts.length > 1 && parts.every(looksLikeAddress) && normalized.every((n) => n !== null)) {
          found.push(...(normalized as string[]))
          continue
        }
      }
      const address = normalizeClipUrl(cleaned)
      if (address) found.push(address)
      else invalid.push(cleaned)
    }
  }
  const seen = new Set<string>()
  const addresses: string[] = []
  for (const address of found) {
    const key = address.replace(/\/+$/, '')
    if (seen.has(key)) continue
    seen.add(key)
    addresses.push(address)
  }
  return { addresses, invalid }
}

/** Host without "www." and path without a trailing "/", for a compact list. */
export function shortAddress(address: string): string {
  try {
    const url = new URL(address)
    return url.host.replace(/^www\./i, '') + url.pathname.replace(/\/+$/, '')
  } catch {
    return address
  }
}
