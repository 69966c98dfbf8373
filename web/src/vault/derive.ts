import { boardLinks } from './board'
import { extractRefs } from './markdown'
import type { Note } from './types'

/** Re-derives tags, links and embeds after the content (or the type) changed. */
export function deriveNote<T extends Pick<Note, 'type' | 'content' | 'tags' | 'links' | 'embeds'>>(note: T): T {
  if (note.type === 'drawing') {
    note.links = boardLinks(note.content)
    note.tags = []
    note.embeds = []
    return note
  }
  const { tags, links, embeds } = extractRefs(note.content)
  note.tags = tags
  note.links = links
  note.embeds = embeds
  return note
}
