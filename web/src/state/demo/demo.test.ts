import { demoContent } from '.'
import { isDrawingDocument } from '../../vault/board'

const { folders, notes } = demoContent()
const byTitle = new Map(notes.map((n) => [n.title.toLowerCase(), n]))
const folderName = (id: string) => folders.find((f) => f.id === id)?.name

describe('demonstration content', () => {
  it('has the fifteen folders in their order, nesting and collapsed state', () => {
    const tree = folders.map((f) => [f.parentId === null ? '' : folderName(f.parentId), f.order, f.name, f.collapsed])
    expect(tree).toEqual([
      ['', 0, 'Inbox', false],
      ['', 1, 'Articles', false],
      ['', 2, 'Knowledge', false],
      ['', 3, 'Orvane V2', false],
      ['', 4, 'Agent 评估', true],
      ['', 5, 'Archive', false],
      ['Inbox', 0, 'Ideas', false],
      ['Inbox', 1, 'Clips', true],
      ['Articles', 0, '远端阅读', false],
      ['Articles', 1, '本地优先', false],
      ['Knowledge', 0, 'Agent Architecture', false],
      ['Knowledge', 1, 'Agent Memory', false],
      ['Knowledge', 2, 'Context Engineering', false],
      ['Knowledge', 3, 'Retrieval', true],
      ['Archive', 0, '2025 复盘', true],
    ])
    expect(folders.filter((f) => f.kind).map((f) => [f.id, f.kind])).toEqual([['f_inbox', 'inbox']])
  })

  it('files the 23 notes by folder with paths built from the folder chain', () => {
    expect(notes).toHaveLength(23)
    expect(new Set(notes.map((n) => n.id)).size).toBe(23)
    const counts: Record<string, number> = {}
    for (const n of notes) counts[folderName(n.folderId)!] = (counts[folderName(n.folderId)!] ?? 0) + 1
    expect(counts).toEqual({
      远端阅读: 2,
      本地优先: 1,
      'Agent Architecture': 3,
      'Agent Memory': 4,
      'Context Engineering': 3,
      Retrieval: 2,
      'Orvane V2': 2,
      'Agent 评估': 1,
      Ideas: 1,
      Inbox: 2,
      Clips: 1,
      '2025 复盘': 1,
    })
    expect(byTitle.get('混合检索与重排')?.path).toBe('Knowledge/Retrieval/混合检索与重排.md')
    expect(byTitle.get('本周待办')?.path).toBe('Inbox/本周待办.md')
    expect(notes.some((n) => isDrawingDocument(n.content))).toBe(false)
  })

  it('marks types, revisions, favourites, opened notes and article meta', () => {
    const titlesOf = (pick: (n: (typeof notes)[number]) => boolean) => notes.filter(pick).map((n) => n.title).sort()
    expect(titlesOf((n) => n.type === 'knowledge')).toEqual(['Agent Architecture', 'Agent Memory', 'Context Engineering'])
    expect(titlesOf((n) => n.type === 'article')).toHaveLength(3)
    expect(titlesOf((n) => n.favorite)).toEqual(['Agent Architecture', 'Agent Memory', 'Context Engineering', 'Orvane V2 产品定义'])
    expect(notes.filter((n) => n.lastOpenedAt)).toHaveLength(6)
    for (const n of notes) {
      expect(n.revision).toBe(n.type === 'knowledge' ? 3 : 1)
      expect(n.createdAt <= n.updatedAt).toBe(true)
      expect(n.createdAt >= '2025-11' && n.updatedAt < '2026-12').toBe(true)
      if (n.type === 'article') {
        expect(Object.keys(n.meta).sort()).toEqual(['author', 'publishedAt', 'readMinutes', 'source', 'summary', 'url'])
        expect(new URL(n.meta.url!).hostname).toMatch(/^example\.(com|org|net)$/)
      }
    }
  })

  it('links every note but one to one to seven existing notes, with one to three tags each', () => {
    const unlinked = notes.filter((n) => n.links.length === 0)
    expect(unlinked).toHaveLength(1)
    for (const n of notes) {
      expect(n.links.length).toBeLessThanOrEqual(7)
      expect(n.tags.length, n.title).toBeGreaterThanOrEqual(1)
      expect(n.tags.length, n.title).toBeLessThanOrEqual(3)
      for (const target of n.links) expect(byTitle.has(target.toLowerCase()), `${n.title} → ${target}`).toBe(true)
    }
  })

  it('gives the two to-do notes in the inbox task-list items', () => {
    const todos = notes.filter((n) => n.folderId === 'f_inbox')
    expect(todos.map((n) => n.title).sort()).toEqual(['待读清单', '本周待办'])
    for (const n of todos) expect(n.content).toMatch(/^- \[ \] /m)
  })

  it('builds fresh records on every call, so a reset cannot inherit edits', () => {
    const again = demoContent()
    expect(again.notes[0]).not.toBe(notes[0])
    expect(again.notes[0].meta).not.toBe(notes[0].meta)
  })
})
