import { clearSearchCache, searchNotes } from './search'
import { testNote } from './testRecords'
import type { Note } from './types'

let seq = 0
const note = (title: string, extra: Partial<Note> = {}) => testNote(`n${++seq}`, { title, path: `Inbox/${title}.md`, ...extra })

beforeEach(() => clearSearchCache())

describe('searchNotes', () => {
  test.each([
    ['equal title', 'agent', 'Agent', 16],
    ['title prefix', 'age', 'Agent', 12],
    ['title contains', 'gen', 'Agent', 9],
    ['subsequence', 'agnt', 'Agent', 4],
  ])('%s scores its title points', (_, query, title, score) => {
    const [hit] = searchNotes([note(title, { path: "X/n.md" })], query)
    expect(hit).toMatchObject({ score, matches: ['title'] })
  })

  test('tags, path and content add up; content counts at most five hits', () => {
    const n = note('Memo', { tags: ['memory-x'], path: 'Memory/Memo.md', content: 'memory '.repeat(9) })
    const [hit] = searchNotes([n], ' MEMORY ')
    expect(hit.matches).toEqual(['tag', 'path', 'content'])
    expect(hit.score).toBe(6 + 3 + 10)
  })

  test('trashed notes, underscore folders and empty queries find nothing', () => {
    const notes = [note('Agent', { trashedAt: 'x' }), note('Agent', { path: '_sources/Agent.md' })]
    expect(searchNotes(notes, 'agent')).toEqual([])
    expect(searchNotes([note('Agent')], '   ')).toEqual([])
  })

  test('snippets surround the first content hit and mark what was cut', () => {
    const before = '前'.repeat(40)
    const after = '后'.repeat(60)
    const [cut] = searchNotes([note('x', { content: `**${before}**关键${after}` })], '关键')
    expect(cut.snippet).toBe(`…${'前'.repeat(30)}关键${'后'.repeat(50)}…`)
    const [whole] = searchNotes([note('x', { content: '短 关键 文' })], '关键')
    expect(whole.snippet).toBe('短 关键 文')
    const [noContent] = searchNotes([note('关键', { content: `# 标题\n${'字'.repeat(100)}` })], '关键')
    expect(noContent.snippet).toBe(`标题 ${'字'.repeat(77)}`)
    // Emoji take two UTF-16 units; the cut still counts them as one character each.
    const [emoji] = searchNotes([note('x', { content: `${'😀'.repeat(40)}关键${'🎉'.repeat(60)}` })], '关键')
    expect(emoji.snippet).toBe(`…${'😀'.repeat(30)}关键${'🎉'.repeat(50)}…`)
  })

  test('boards are searched by their text, not their JSON', () => {
    const scene = { type: 'excalidraw', elements: [{ type: 'text', id: 't', text: '白板上的字' }, { type: 'rect', id: 'elements' }] }
    const board = note('Board', { type: 'drawing', content: `\`\`\`excalidraw\n${JSON.stringify(scene)}\n\`\`\`\n` })
    expect(searchNotes([board], '白板')[0].snippet).toBe('白板上的字')
    expect(searchNotes([board], 'elements')).toEqual([])
  })

  test('results sort by score, then title in zh-CN collation, and stop at the limit', () => {
    const notes = [note('知识 agent'), note('阿 agent'), note('agent'), note('本 agent')]
    expect(searchNotes(notes, 'agent').map((r) => r.title)).toEqual(['agent', '阿 agent', '本 agent', '知识 agent'])
    expect(searchNotes(notes, 'agent', 2)).toHaveLength(2)
  })

  test('a cut list ranks exactly like the full list', () => {
    const names = ['知识', '阿', 'Beta', '本', 'alpha', '记忆', 'Zed', '上下文', '检索', '评测']
    const notes = Array.from({ length: 60 }, (_, i) =>
      note(`${names[i % names.length]} ${i % 7}`, { content: 'hit '.repeat(i % 4), tags: i % 5 === 0 ? ['hit'] : [] }),
    )
    const full = searchNotes(notes, 'hit', 1000)
    for (const limit of [1, 7, 20, 59]) {
      expect(searchNotes(notes, 'hit', limit)).toEqual(full.slice(0, limit))
    }
  })

  test('an edited note is searched by its new text', () => {
    const n = note('x', { content: 'old words' })
    expect(searchNotes([n], 'old')).toHaveLength(1)
    expect(searchNotes([{ ...n, content: 'new words' }], 'old')).toHaveLength(0)
  })
})
