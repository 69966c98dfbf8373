import { buildExplorerTree, type FolderNode } from './explorerTree'
import { favoriteNotes, libraryStats, recentNotes, tagList } from './lists'
import { testFolder, testNote } from './testRecords'

const note = testNote
const folder = (id: string, name: string, parentId: string | null, order = 0, kind?: 'inbox') =>
  testFolder(id, name, parentId, kind ? { order, kind } : { order })

describe('shell lists', () => {
  const notes = [
    note('a', { favorite: true, updatedAt: '2026-01-02', lastOpenedAt: '2026-03-01', tags: ['知识', 'agent'], links: ['x', 'y'], content: '知识 agent' }),
    note('b', { favorite: true, updatedAt: '2026-01-05', lastOpenedAt: '2026-04-01', tags: ['agent'], type: 'article' }),
    note('c', { favorite: true, trashedAt: 't', lastOpenedAt: '2026-05-01', tags: ['agent'], links: ['z'] }),
    note('d', { path: '_sources/d.md', tags: ['agent', '阿'], content: 'three more words' }),
  ]

  test('favourites and recent notes leave out the trash', () => {
    expect(favoriteNotes(notes).map((n) => n.id)).toEqual(['b', 'a'])
    expect(recentNotes(notes).map((n) => n.id)).toEqual(['b', 'a'])
    expect(recentNotes(notes, 1).map((n) => n.id)).toEqual(['b'])
  })

  test('tags count live notes outside underscore folders, by count then zh-CN name', () => {
    expect(tagList(notes)).toEqual([
      { tag: 'agent', count: 2 },
      { tag: '知识', count: 1 },
    ])
  })

  test('library statistics', () => {
    expect(libraryStats(notes)).toEqual({ notes: 3, articles: 1, links: 2, tags: 3, words: 6 })
  })
})

describe('explorer tree', () => {
  test('folders in folder order with subtree counts, then live notes newest first', () => {
    const folders = [
      folder('k', 'Knowledge', null, 1),
      folder('m', 'Memory', 'k'),
      folder('inbox', 'Inbox', null, 5, 'inbox'),
      folder('loop', 'Loop A', 'l'),
      folder('l', 'Loop B', 'loop'),
    ]
    const notes = [
      note('old', { folderId: 'k', updatedAt: '2026-01-01' }),
      note('new', { folderId: 'k', updatedAt: '2026-02-01' }),
      note('gone', { folderId: 'k', trashedAt: 't' }),
      note('deep', { folderId: 'm' }),
    ]
    const tree = buildExplorerTree(folders, notes)
    expect(tree.map((n) => n.id)).toEqual(['inbox', 'k'])
    const knowledge = tree[1] as FolderNode
    expect(knowledge.noteCount).toBe(3)
    expect(knowledge.children.map((n) => n.id)).toEqual(['m', 'new', 'old'])
    expect(buildExplorerTree(folders, notes, 'm').map((n) => n.id)).toEqual(['deep'])
    // Folders whose parents form a cycle never reach the root and cannot hang the build.
    expect(buildExplorerTree(folders, notes, 'l')).toHaveLength(1)
  })
})
