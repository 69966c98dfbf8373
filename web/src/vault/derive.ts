import { boardLinks } from './board'
import { extractEmbeds, extractLinks, extractTags } from './markdown'
import type { Note } from './types'

/** Re-derives tags, links and embeds after the content (or the type) changed. */
export function deriveNote<T extends Pick<Note, 'type' | 'content' | 'tags' | 'links' | 'embeds'>>(note: T): T {
  if (note.type === 'drawing') {
    note.links = boardLinks(note.content)
    note.tags = []
    note.embeds = []
    return note
  }
  note.tags = extractTags(note.content)
  note.links = extractLinks(note.content)
  note.embeds = extractEmbeds(note.content)
  return note
}
