// Rewrites the vault's own syntax into plain Markdown links and images before parsing. The
// `/e/`, `/w/` and `/t/` URLs it produces never leave the renderer: its element handlers decode
// them back into embeds, wiki links and tags.

export const EMBED_PREFIX = '/e/'
export const WIKI_PREFIX = '/w/'
export const TAG_PREFIX = '/t/'

// Fenced blocks run from three backticks or tildes to the next identical three, or to the end;
// inline code runs from backtick to backtick on one line.
const CODE_REGION = /```[\s\S]*?(?:```|$)|~~~[\s\S]*?(?:~~~|$)|`[^`\n]*`/g

// Code regions are blanked with NUL before matching, and no pattern accepts NUL, so nothing
// matches into, out of or across code. A NUL is also never a tag's leading character.
const MASK = '\u0000'

const VAULT_SYNTAX = new RegExp(
  [
    // 1: embed target, 2: embed alias. No line breaks inside an embed.
    String.raw`!\[\[([^\]|#\n\u0000]*)(?:#[^\]|\n\u0000]*)?(?:\|([^\]\n\u0000]*))?\]\]`,
    // 3: link target, 4: link alias.
    String.raw`(?<!!)\[\[([^\]|#\u0000]*)(?:#[^\]|\u0000]*)?(?:\|([^\]\u0000]*))?\]\]`,
    // 5: tag name, after the start of the text, whitespace or one of these marks. A "(" right
    // after "]" opens a link destination, where "#name" is an anchor in the page.
    String.raw`(?<=^|[\s（，。；;:：、]|(?<!\])\()#([\p{L}\p{N}_][\p{L}\p{N}_/-]*)`,
  ].join('|'),
  'gu',
)

// The text of a Markdown link or image, `[text](`: a tag inside it would turn into a link
// within the link and break both apart, so "#" there stays as written.
const LINK_TEXT = /\[[^[\]\n\u0000]*\]\(/g

function maskCodeRegions(text: string): string {
  return text.replace(CODE_REGION, (region) => MASK.repeat(region.length))
}

/** The value as literal inline text: Markdown punctuation backslash-escaped. */
function literal(value: string): string {
  return value.replace(/[\\`*_~<>&[\]!|]/g, '\\$&')
}

/** URI-component encoding that also covers parentheses, so a destination never ends early. */
export function encodeTarget(value: string): string {
  return encodeURIComponent(value).replace(/\(/g, '%28').replace(/\)/g, '%29')
}

/** Decodes a `/e/`, `/w/` or `/t/` URL back to its target, or null for any other URL. */
export function decodeRendererUrl(url: string | undefined, prefix: string): string | null {
  if (!url || !url.startsWith(prefix)) return null
  const encoded = url.slice(prefix.length)
  try {
    return decodeURIComponent(encoded)
  } catch {
    return encoded
  }
}

function rewrite(match: string, groups: (string | undefined)[]): string {
  const [embedTarget, embedAlias, linkTarget, linkAlias, tag] = groups
  if (embedTarget !== undefined) {
    const target = embedTarget.trim()
    if (!target) return match
    const alt = (embedAlias ?? embedTarget).replace(/[[\]]/g, '').trim()
    return `![${literal(alt)}](${EMBED_PREFIX}${encodeTarget(target)})`
  }
  if (linkTarget !== undefined) {
    const target = linkTarget.trim()
    if (!target) return match
    const label = (linkAlias ?? linkTarget).trim() || target
    return `[${literal(label)}](${WIKI_PREFIX}${encodeTarget(target)})`
  }
  if (tag !== undefined) return `[${literal(`#${tag}`)}](${TAG_PREFIX}${encodeTarget(tag)})`
  return match
}

/**
 * Turns `![[embeds]]`, `[[wiki links]]` and `#tags` outside code into Markdown images and links.
 * Everything else, code included, is kept byte for byte.
 */
export function preprocessMarkdown(text: string): string {
  const masked = maskCodeRegions(text)
  const linkTexts = [...masked.matchAll(LINK_TEXT)].map((m) => [m.index, m.index + m[0].length] as const)
  let next = 0
  let out = ''
  let at = 0
  for (const match of masked.matchAll(VAULT_SYNTAX)) {
    const start = match.index
    const end = start + match[0].length
    out += text.slice(at, start)
    at = end
    if (match[5] !== undefined) {
      while (next < linkTexts.length && linkTexts[next][1] <= start) next++
      if (next < linkTexts.length && linkTexts[next][0] < start) {
        out += text.slice(start, end)
        continue
      }
    }
    out += rewrite(text.slice(start, end), match.slice(1))
  }
  return out + text.slice(at)
}
