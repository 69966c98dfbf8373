import { beforeEach, describe, expect, it } from 'vitest'
import { resetNotes, useNotesStore } from '../index'
import { clipSummary, runClips, type ClipAnswer, type ClipItem } from './clipRun'

beforeEach(() => resetNotes())

const queued = (...urls: string[]): ClipItem[] => urls.map((url, i) => ({ key: `k${i}`, url, status: 'queued' }))
const note = (id: string, title: string) => ({ id, path: `Inbox/Clips/${title}.md`, title, content: `# ${title}`, meta: { type: 'article' }, mtimeMs: 5 })

describe('runClips', () => {
  it('clips in order, keeps failures per item and files successes in the notes store', async () => {
    const answers: Record<string, ClipAnswer> = {
      'https://a.com/': { kind: 'done', note: note('n1', 'A') },
      'https://b.com/': { kind: 'duplicate', existing: { id: 'n0' } },
      'https://c.com/': { kind: 'failed', message: '抓取超时', canStub: true },
      'https://d.com/': { kind: 'done', note: note('n2', 'D') },
    }
    const order: string[] = []
    const { items, finished } = await runClips(queued(...Object.keys(answers)), {
      allowStub: false,
      signal: new AbortController().signal,
      onChange: () => {},
      clip: async (url, allowStub) => {
        order.push(`${url} ${allowStub}`)
        return answers[url]
      },
    })
    expect(order).toEqual(Object.keys(answers).map((u) => `${u} false`))
    expect(items.map((i) => [i.status, i.noteId ?? i.existing?.id ?? i.message, i.canStub ?? false])).toEqual([
      ['done', 'n1', false],
      ['duplicate', 'n0', false],
      ['failed', '抓取超时', true],
      ['done', 'n2', false],
    ])
    expect(finished).toBe(4)
    expect(useNotesStore.getState().notes.filter((n) => n.id.startsWith('n')).map((n) => [n.id, n.type])).toEqual([
      ['n1', 'article'],
      ['n2', 'article'],
    ])
  })

  it('a stop ends the run after the current item and marks the rest stopped', async () => {
    const stop = new AbortController()
    const seen: string[] = []
    const { items, finished } = await runClips(queued('https://a.com/', 'https://b.com/', 'https://c.com/'), {
      allowStub: false,
      signal: stop.signal,
      onChange: (list) => seen.push(list.map((i) => i.status[0]).join('')),
      clip: async () => {
        stop.abort()
        return { kind: 'done', note: note('n1', 'A') }
      },
    })
    expect(items.map((i) => [i.status, i.message])).toEqual([
      ['done', undefined],
      ['stopped', '已停止'],
      ['stopped', '已停止'],
    ])
    expect(finished).toBe(1)
    expect(seen).toEqual(['rqq', 'dqq', 'dss'])
  })

  it('an aborted request stops the item it was on', async () => {
    const stop = new AbortController()
    const { items, finished } = await runClips(queued('https://a.com/', 'https://b.com/'), {
      allowStub: false,
      signal: stop.signal,
      onChange: () => {},
      clip: async () => {
        stop.abort()
        return { kind: 'aborted' }
      },
    })
    expect(items.map((i) => i.status)).toEqual(['stopped', 'stopped'])
    expect(finished).toBe(0)
  })

  it('runs only the queued items, leaving earlier results alone', async () => {
    const start: ClipItem[] = [
      { key: 'a', url: 'https://a.com/', status: 'done', noteId: 'n1', title: 'A' },
      { key: 'b', url: 'https://b.com/', status: 'queued' },
      { key: 'c', url: 'bad', status: 'invalid', message: '不是有效网址：bad' },
    ]
    const urls: string[] = []
    const { items } = await runClips(start, {
      allowStub: true,
      signal: new AbortController().signal,
      onChange: () => {},
      clip: async (url, allowStub) => {
        urls.push(`${url} ${allowStub}`)
        return { kind: 'done', note: note('n9', '待读') }
      },
    })
    expect(urls).toEqual(['https://b.com/ true'])
    expect(items.map((i) => i.status)).toEqual(['done', 'done', 'invalid'])
  })
})

describe('clipSummary', () => {
  const item = (status: ClipItem['status'], title?: string): ClipItem => ({ key: Math.random().toString(36), url: 'https://x.com/', status, title })
  it.each<[string, ClipItem[], ReturnType<typeof clipSummary>]>([
    ['one success alone', [item('done', '文章')], { title: '已剪藏', description: '文章', tone: 'success' }],
    ['mixed', [item('done'), item('done'), item('duplicate'), item('failed'), item('invalid')], { title: '剪藏完成', description: '2 篇已剪藏 · 1 篇已存在 · 2 篇失败', tone: 'success' }],
    ['duplicates and failures only', [item('duplicate'), item('failed')], { title: '剪藏完成', description: '1 篇已存在 · 1 篇失败', tone: 'default' }],
    ['only invalid tokens', [item('invalid')], { title: '剪藏完成', description: '1 篇失败', tone: 'error' }],
    ['nothing finished', [item('stopped')], null],
  ])('%s', (_name, items, expected) => {
    expect(clipSummary(items)).toEqual(expected)
  })
})
