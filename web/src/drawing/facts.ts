// What the notes model and search need to know about a board without opening it.
import { parseBoard } from './parse'
import { isLive } from './scene'
import type { BoardElement, BoardScene } from './types'

/** Shared between callers: treat as read-only. */
export interface BoardFacts {
  /** Elements not deleted; 0 when the body does not parse. */
  elementCount: number
  /** The trimmed texts of the live text elements, one per line. */
  text: string
  /** Wiki-link targets in the live elements' links, without case-insensitive repeats. */
  readonly links: readonly string[]
}

const WIKI_LINK = /\[\[([^\]|#]*)(?:#[^\]|]*)?(?:\|[^\]]*)?\]\]/g
const SINGLE_WIKI_LINK = /^\s*\[\[([^\]|#]*)(?:#[^\]|]*)?(?:\|[^\]]*)?\]\]\s*$/

export function sceneText(elements: readonly BoardElement[]): string {
  return elements
    .filter((el) => isLive(el) && el.type === 'text' && typeof el.text === 'string')
    .map((el) => (el.text as string).trim())
    .filter((line) => line !== '')
    .join('\n')
}

export function sceneLinks(elements: readonly BoardElement[]): string[] {
  const seen = new Set<string>()
  const links: string[] = []
  for (const el of elements) {
    if (!isLive(el) || typeof el.link !== 'string') continue
    for (const match of el.link.matchAll(WIKI_LINK)) {
      const target = match[1].trim()
      const key = target.toLowerCase()
      if (!target || seen.has(key)) continue
      seen.add(key)
      links.push(target)
    }
  }
  return links
}

export function sceneFacts(scene: BoardScene): BoardFacts {
  return { elementCount: scene.elements.filter(isLive).length, text: sceneText(scene.elements), links: sceneLinks(scene.elements) }
}

const NO_FACTS: BoardFacts = { elementCount: 0, text: '', links: [] }

// The notes model re-derives links on every save and views count elements on every render;
// remembering the facts per body spares re-parsing (and decompressing) unchanged boards. The keys
// are the notes' own content strings, but a key outlives its note's edits, so the cache is bounded
// by characters as well as entries: a board with large inline images must not pin its old bodies.
const CACHE_ENTRIES = 256
const CACHE_CHARS = 8_000_000
const cache = new Map<string, BoardFacts>()
let cachedChars = 0

export function boardFacts(content: string): BoardFacts {
  const hit = cache.get(content)
  if (hit) {
    // Most recently used last, so eviction drops the coldest body first.
    cache.delete(content)
    cache.set(content, hit)
    return hit
  }
  const parsed = parseBoard(content)
  const facts = parsed.ok ? sceneFacts(parsed.scene) : NO_FACTS
  if (content.length > CACHE_CHARS / 4) return facts
  cache.set(content, facts)
  cachedChars += content.length
  while (cache.size > CACHE_ENTRIES || cachedChars > CACHE_CHARS) {
    const oldest = cache.keys().next().value!
    cache.delete(oldest)
    cachedChars -= oldest.length
  }
  return facts
}

export const boardElementCount = (content: string): number => boardFacts(content).elementCount
export const boardText = (content: string): string => boardFacts(content).text
/** A copy, so callers may keep or change it. */
export const boardLinks = (content: string): string[] => [...boardFacts(content).links]

/** The target of a link that is exactly one wiki link (blanks around it allowed), else null. */
export function singleLinkTarget(link: string): string | null {
  const match = SINGLE_WIKI_LINK.exec(link)
  const target = match?.[1].trim()
  return target ? target : null
}
