// The lists the shell shows beside the tree: favourites, recent notes, tags and statistics.
import { boardText } from './board'
import { compareNotes, zhCollator } from './folders'
import { countWords } from './markdown'
import { inUnderscoreFolder } from './paths'
import type { Note } from './types'

const live = (note: Note) => !note.trashedAt

export function favoriteNotes(notes: readonly Note[]): Note[] {
  return notes.filter((n) => live(n) && n.favorite).sort(compareNotes)
}

export function recentNotes(notes: readonly Note[], limit = 6): Note[] {
  return notes
    .filter((n): n is Note & { lastOpenedAt: string } => live(n) && !!n.lastOpenedAt)
    .sort((a, b) => (a.lastOpenedAt === b.lastOpenedAt ? 0 : a.lastOpenedAt < b.lastOpenedAt ? 1 : -1))
    .slice(0, limit)
}

export interface TagCount {
  tag: string
  count: number
}

export function tagList(notes: readonly Note[]): TagCount[] {
  const counts = new Map<string, number>()
  for (const note of notes) {
    if (!live(note) || inUnderscoreFolder(note.path)) continue
    for (const tag of new Set(note.tags)) counts.set(tag, (counts.get(tag) ?? 0) + 1)
  }
  return [...counts]
    .map(([tag, count]) => ({ tag, count }))
    .sort((a, b) => b.count - a.count || zhCollator.compare(a.tag, b.tag))
}

export interface LibraryStats {
  notes: number
  articles: number
  links: number
  tags: number
  words: number
}

/** Word count of a note: a board counts the words of its text elements, not its JSON. */
export function noteWordCount(note: Pick<Note, 'type' | 'content'>): number {
  return countWords(note.type === 'drawing' ? boardText(note.content) : note.content)
}

export function libraryStats(notes: readonly Note[]): LibraryStats {
  const stats: LibraryStats = { notes: 0, articles: 0, links: 0, tags: 0, words: 0 }
  const tags = new Set<string>()
  for (const note of notes) {
    if (!live(note)) continue
    stats.notes++
    if (note.type === 'article') stats.articles++
    stats.links += note.links.length
    for (const tag of note.tags) tags.add(tag)
    stats.words += noteWordCount(note)
  }
  stats.tags = tags.size
  return stats
}
