// Note search for the command palette: a small scoring over title, tags, path and text.
import { boardText } from './board'
import { zhCollator } from './folders'
import { plainText } from './markdown'
import { inUnderscoreFolder } from './paths'
import type { Note } from './types'

export type SearchMatch = 'title' | 'tag' | 'path' | 'content'

export interface SearchResult {
  noteId: string
  title: string
  path: string
  score: number
  matches: SearchMatch[]
  snippet: string
}

const SNIPPET_BEFORE = 30
const SNIPPET_AFTER = 50
const SNIPPET_PLAIN = 80
const MAX_COUNTED_HITS = 5

interface Searchable {
  content: string
  title: string
  path: string
  text: string
  lower: string
  lowerTitle: string
  lowerPath: string
  hidden: boolean
}

// Deriving the plain text is the costly step; a palette query runs it per keystroke over the whole
// vault, so the derived forms are kept per note until its content, title or path changes.
const cache = new Map<string, Searchable>()

function searchable(note: Note): Searchable {
  const cached = cache.get(note.id)
  if (cached && cached.content === note.content && cached.title === note.title && cached.path === note.path) return cached
  const text = note.type === 'drawing' ? boardText(note.content) : plainText(note.content)
  const entry: Searchable = {
    content: note.content,
    title: note.title,
    path: note.path,
    text,
    lower: text.toLowerCase(),
    lowerTitle: note.title.toLowerCase(),
    lowerPath: note.path.toLowerCase(),
    hidden: inUnderscoreFolder(note.path),
  }
  cache.set(note.id, entry)
  return entry
}

function isSubsequence(query: string, title: string): boolean {
  let at = 0
  for (const ch of query) {
    const found = title.indexOf(ch, at)
    if (found === -1) return false
    at = found + ch.length
  }
  return true
}

function titleScore(title: string, query: string): number {
  if (title === query) return 16
  if (title.startsWith(query)) return 12
  if (title.includes(query)) return 9
  if (isSubsequence(query, title)) return 4
  return 0
}

function countHits(haystack: string, needle: string, cap: number): number {
  let count = 0
  for (let at = haystack.indexOf(needle); at !== -1 && count < cap; at = haystack.indexOf(needle, at + needle.length)) {
    count++
  }
  return count
}

const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff

// Characters are counted as code points, so a cut never splits an emoji or a rare CJK character
// into half a surrogate pair.
function stepBack(text: string, from: number, count: number): number {
  let at = from
  for (let n = 0; n < count && at > 0; n++) at -= at > 1 && isLowSurrogate(text.charCodeAt(at - 1)) ? 2 : 1
  return at
}

function stepForward(text: string, from: number, count: number): number {
  let at = from
  for (let n = 0; n < count && at < text.length; n++) at += isLowSurrogate(text.charCodeAt(at + 1)) ? 2 : 1
  return Math.min(at, text.length)
}

function snippetOf(entry: Searchable, hit: number, queryLength: number): string {
  if (hit === -1) return [...entry.text].slice(0, SNIPPET_PLAIN).join('')
  // Lower-casing keeps offsets for nearly all text; when it does not, cut the lower form instead.
  const text = entry.lower.length === entry.text.length ? entry.text : entry.lower
  const start = stepBack(text, hit, SNIPPET_BEFORE)
  const end = stepForward(text, hit + queryLength, SNIPPET_AFTER)
  return `${start > 0 ? '…' : ''}${text.slice(start, end).trim()}${end < text.length ? '…' : ''}`
}

interface Candidate {
  note: Note
  entry: Searchable
  score: number
  matches: SearchMatch[]
  hit: number
}

const byRank = (a: Candidate, b: Candidate) => b.score - a.score || zhCollator.compare(a.note.title, b.note.title)

/**
 * The best `limit` candidates in rank order. Collation is slow, and a common word can match most
 * of a large vault, so only candidates that can still make the cut are compared by title.
 */
function best(candidates: Candidate[], limit: number): Candidate[] {
  if (candidates.length <= limit) return candidates.sort(byRank)
  const scores = candidates.map((c) => c.score).sort((a, b) => b - a)
  const threshold = scores[limit - 1]
  const kept = candidates.filter((c) => c.score > threshold)
  const tied = candidates.filter((c) => c.score === threshold)
  const top: Candidate[] = []
  for (const c of tied) {
    // A bounded insertion keeps the tie-break at about n·log(limit) comparisons.
    let lo = 0
    let hi = top.length
    while (lo < hi) {
      const mid = (lo + hi) >> 1
      if (zhCollator.compare(top[mid].note.title, c.note.title) <= 0) lo = mid + 1
      else hi = mid
    }
    if (lo < limit - kept.length) {
      top.splice(lo, 0, c)
      if (top.length > limit - kept.length) top.pop()
    }
  }
  return [...kept.sort(byRank), ...top]
}

export function searchNotes(notes: readonly Note[], query: string, limit = 20): SearchResult[] {
  const q = query.trim().toLowerCase()
  if (!q || limit <= 0) return []
  const candidates: Candidate[] = []
  for (const note of notes) {
    if (note.trashedAt) continue
    const entry = searchable(note)
    if (entry.hidden) continue
    const matches: SearchMatch[] = []
    let score = titleScore(entry.lowerTitle, q)
    if (score > 0) matches.push('title')
    if (note.tags.some((tag) => tag.includes(q))) {
      score += 6
      matches.push('tag')
    }
    if (entry.lowerPath.includes(q)) {
      score += 3
      matches.push('path')
    }
    const hit = entry.lower.indexOf(q)
    if (hit !== -1) {
      score += 2 * countHits(entry.lower, q, MAX_COUNTED_HITS)
      matches.push('content')
    }
    if (score > 0) candidates.push({ note, entry, score, matches, hit })
  }
  return best(candidates, limit).map(({ note, entry, score, matches, hit }) => ({
    noteId: note.id,
    title: note.title,
    path: note.path,
    score,
    matches,
    snippet: snippetOf(entry, hit, q.length),
  }))
}

/** Forgets the cached search text, for tests and after a vault switch. */
export function clearSearchCache(): void {
  cache.clear()
}
