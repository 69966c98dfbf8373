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

// Deriving the plain text is the costly step; a palette query runs it per keystroke over the whole
// vault, so the text is kept per note until the content changes.
const textCache = new Map<string, { content: string; text: string; lower: string }>()

function searchableText(note: Note): { text: string; lower: string } {
  const cached = textCache.get(note.id)
  if (cached && cached.content === note.content) return cached
  const text = note.type === 'drawing' ? boardText(note.content) : plainText(note.content)
  const entry = { content: note.content, text, lower: text.toLowerCase() }
  textCache.set(note.id, entry)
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

function snippetAround(text: string, at: number, length: number): string {
  const start = Math.max(0, at - SNIPPET_BEFORE)
  const end = Math.min(text.length, at + length + SNIPPET_AFTER)
  const core = text.slice(start, end).trim()
  return `${start > 0 ? '…' : ''}${core}${end < text.length ? '…' : ''}`
}

export function searchNotes(notes: readonly Note[], query: string, limit = 20): SearchResult[] {
  const q = query.trim().toLowerCase()
  if (!q) return []
  const results: SearchResult[] = []
  for (const note of notes) {
    if (note.trashedAt || inUnderscoreFolder(note.path)) continue
    const matches: SearchMatch[] = []
    let score = titleScore(note.title.toLowerCase(), q)
    if (score > 0) matches.push('title')
    if (note.tags.some((tag) => tag.includes(q))) {
      score += 6
      matches.push('tag')
    }
    if (note.path.toLowerCase().includes(q)) {
      score += 3
      matches.push('path')
    }
    const { text, lower } = searchableText(note)
    const hit = lower.indexOf(q)
    if (hit !== -1) {
      score += 2 * countHits(lower, q, MAX_COUNTED_HITS)
      matches.push('content')
    }
    if (score === 0) continue
    // Lower-casing keeps offsets for nearly all text; when it does not, fall back to the lower form.
    const source = lower.length === text.length ? text : lower
    const snippet = hit !== -1 ? snippetAround(source, hit, q.length) : [...text].slice(0, SNIPPET_PLAIN).join('')
    results.push({ noteId: note.id, title: note.title, path: note.path, score, matches, snippet })
  }
  results.sort((a, b) => b.score - a.score || zhCollator.compare(a.title, b.title))
  return results.slice(0, limit)
}

/** Forgets cached search text, for tests and after a vault switch. */
export function clearSearchCache(): void {
  textCache.clear()
}
