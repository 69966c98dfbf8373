import { backlinks, normalizeScopePath, outgoingNotes, referenceList, resolveWikiLink, scopeDisplayName, scopeOfPath } from './relations'
import { testNote } from './testRecords'
import type { Note } from './types'

const note = (id: string, title: string, path: string, extra: Partial<Note> = {}) => testNote(id, { title, path, ...extra })

const projects = [
  { path: ' Projects\\Orvane/ ', name: 'Orvane' },
  { path: 'Projects/Orvane/sub', name: 'Sub' },
]

describe('scopes', () => {
  test.each([
    ['Projects/Orvane/a.md', 'Orvane'],
    ['Projects/Orvane/sub/a.md', 'Sub'],
    ['Projects/Orvane', 'Orvane'],
    ['Projects/OrvaneX/a.md', '文件区'],
    ['Inbox/a.md', '文件区'],
  ])('%s lies in %s', (path, name) => {
    expect(scopeDisplayName(scopeOfPath(path, projects))).toBe(name)
  })

  test('paths normalise', () => {
    expect(normalizeScopePath(' ./a\\\\b/./c/ ')).toBe('a/b/c')
  })
})

describe('resolveWikiLink', () => {
  const notes = [
    note('1', 'Agent Loop', 'K/Agent Loop.md'),
    note('2', 'Other', 'agent.md'),
    note('3', 'Third', 'K/agent.md'),
    note('4', 'agent', 'K/x.md', { trashedAt: 't' }),
    note('5', 'AGENT', 'Projects/Orvane/AGENT.md'),
  ]

  test('tries exact title, path, path tail, then containing title, in list order', () => {
    expect(resolveWikiLink(notes, ' Agent ')?.id).toBe('5')
    const vault = scopeOfPath('Inbox/x.md', projects)
    expect(resolveWikiLink(notes, 'agent', vault)?.id).toBe('2')
    expect(resolveWikiLink(notes.filter((n) => n.id !== '2'), 'agent', vault)?.id).toBe('3')
    expect(resolveWikiLink(notes, 'loop', vault)?.id).toBe('1')
    expect(resolveWikiLink(notes, 'k/agent', vault)?.id).toBe('3')
    expect(resolveWikiLink(notes, '  ')).toBeUndefined()
    expect(resolveWikiLink(notes, 'nothing')).toBeUndefined()
  })
})

describe('backlinks and outgoing notes', () => {
  const target = note('t', 'Memory', 'K/Memory.md')
  const inProject = note('p', 'Memory', 'Projects/Orvane/Memory.md')
  const linking = note('a', 'A', 'K/A.md', { links: ['memory', 'Missing'], embeds: [' Memory '] })
  const embedding = note('b', 'B', 'K/B.md', { embeds: ['MEMORY'] })
  const projectLink = note('c', 'C', 'Projects/Orvane/C.md', { links: ['Memory'] })
  const trashed = note('d', 'D', 'K/D.md', { links: ['Memory'], trashedAt: 't' })
  const self = note('t', 'Memory', 'K/Memory.md', { links: ['Memory', 'A', 'a'] })
  const notes = [target, inProject, linking, embedding, projectLink, trashed]

  test('references are links then embeds without repeats', () => {
    expect(referenceList(linking)).toEqual(['memory', 'Missing'])
  })

  test('backlinks stay inside the scope and skip trashed notes', () => {
    expect(backlinks(target, notes, projects).map((n) => n.id)).toEqual(['a', 'b'])
    expect(backlinks(inProject, notes, projects).map((n) => n.id)).toEqual(['c'])
  })

  test('outgoing notes resolve in the scope, skipping the note itself and repeats', () => {
    expect(outgoingNotes(linking, notes, projects).map((n) => n.id)).toEqual(['t'])
    expect(outgoingNotes(projectLink, notes, projects).map((n) => n.id)).toEqual(['p'])
    expect(outgoingNotes(self, [self, linking], projects).map((n) => n.id)).toEqual(['a'])
  })
})
