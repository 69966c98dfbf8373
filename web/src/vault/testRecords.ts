// Records for the model's tests: complete, live and in the inbox unless a test says otherwise.
import type { Folder, Note } from './types'

export const TEST_TIME = '2026-01-01T00:00:00.000Z'

export function testNote(id: string, extra: Partial<Note> = {}): Note {
  return {
    id,
    title: id,
    path: `Inbox/${id}.md`,
    folderId: 'inbox',
    content: '',
    type: 'note',
    tags: [],
    links: [],
    embeds: [],
    meta: {},
    createdAt: TEST_TIME,
    updatedAt: TEST_TIME,
    revision: 1,
    favorite: false,
    ...extra,
  }
}

export function testFolder(id: string, name: string, parentId: string | null = null, extra: Partial<Folder> = {}): Folder {
  return { id, name, parentId, order: 0, collapsed: false, ...extra }
}
