import { beforeEach, describe, expect, it, vi } from 'vitest'
import { resetUi, runConfirm } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { openTab, resetWorkspace, setDraft, setVault } from '../../app/workspaceOps'
import { createFolder, hydrateFromVault, resetNotes, useNotesStore, type VaultFile } from '../index'
import { askEmptyTrash, deleteFolderToTrash, restoreTrashBatch, restoreTrashedNote } from './trashActions'
import { initialTrashState, refreshTrash, useTrashStore } from './trashStore'

// The connection itself is tested with the service; here only the order of the holds matters.
const calls: string[] = []
vi.mock('../../service', async (original) => {
  const actual = await original<typeof import('../../service')>()
  return {
    ...actual,
    flushVault: vi.fn(async () => void calls.push('flush')),
    suspendVault: vi.fn(() => void calls.push('suspend')),
    reconnectVault: vi.fn(async () => void calls.push('reconnect')),
  }
})

type Answer = { status?: number; body?: unknown }
let answers: Record<string, Answer>

function respond(method: string, url: string): Response {
  const answer = answers[`${method} ${url}`] ?? { status: 404, body: { error: 'not found' } }
  const status = answer.status ?? 200
  return { ok: status >= 200 && status < 300, status, text: async () => JSON.stringify(answer.body ?? {}) } as Response
}

beforeEach(() => {
  calls.length = 0
  answers = {}
  resetNotes()
  resetWorkspace()
  resetUi()
  useTrashStore.setState(initialTrashState, true)
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const method = init.method ?? 'GET'
      calls.push(`${method} ${url}${init.body ? ' ' + init.body : ''}`)
      return respond(method, url)
    }),
  )
})

const file = (id: string, path: string, meta: Record<string, unknown> = {}): VaultFile => ({ id, path, title: '', content: '', meta, mtimeMs: 1 })

function loadVault(files: VaultFile[], folders: string[] = []) {
  hydrateFromVault(files, folders)
  setVault({ mode: 'vault', root: '/v' })
}

const folderId = (name: string) => useNotesStore.getState().folders.find((f) => f.name === name)!.id
const toasts = () => useUiStore.getState().toasts.map((t) => [t.title, t.description ?? '', t.tone])

function confirmDeleteFolder(name: string) {
  deleteFolderToTrash(folderId(name))
  const ask = useUiStore.getState().confirmState!
  expect([ask.title, ask.confirmLabel, ask.tone]).toEqual([`把文件夹「${name}」移入回收站？`, '移入回收站', 'danger'])
  runConfirm()
}

async function settle() {
  for (let i = 0; i < 10; i++) await Promise.resolve()
  await new Promise((r) => setTimeout(r, 0))
}

describe('deleting a folder', () => {
  it.each<[string, Answer, [string, string, string]]>([
    [
      'kept files leave the folder as it was',
      { body: { kept: ['Projects/a.md', 'Projects/b.png'], blocking: ['Projects/b.png'], batch: null, notes: 0, attachments: 0 } },
      ['目录「Projects」没能完全删除', '有文件没能移入回收站（如 Projects/b.png），目录被原样保留。', 'error'],
    ],
    [
      'kept files without a blocking one name the first kept',
      { body: { kept: ['Projects/a.md'], blocking: [], batch: null } },
      ['目录「Projects」没能完全删除', '有文件没能移入回收站（如 Projects/a.md），目录被原样保留。', 'error'],
    ],
    [
      'an empty folder is cleaned up',
      { body: { kept: [], blocking: [], batch: null, notes: 0, attachments: 0 } },
      ['文件夹「Projects」已删除', '里面没有实际内容，空目录已从磁盘清理。', 'default'],
    ],
    [
      'a full move names what moved',
      { body: { kept: [], blocking: [], batch: { id: 'b1', originalPath: 'Projects', files: 5, notes: 3 }, notes: 3, attachments: 2 } },
      ['已把「Projects」移入回收站', '3 篇笔记、2 个附件保留在原路径下，可在「回收站」整批或逐篇恢复。', 'success'],
    ],
    [
      'a refusal shows the service error',
      { status: 500, body: { error: '磁盘只读' } },
      ['文件夹「Projects」没有删除', '磁盘只读', 'error'],
    ],
    ['a refusal without text shows the status', { status: 503, body: {} }, ['文件夹「Projects」没有删除', 'HTTP 503', 'error']],
  ])('%s', async (_name, answer, expected) => {
    loadVault([file('n1', 'Projects/a.md')])
    answers['POST /api/folder/trash'] = answer
    confirmDeleteFolder('Projects')
    await settle()
    expect(calls).toEqual(['flush', 'POST /api/folder/trash {"path":"Projects"}', 'reconnect'])
    expect(toasts()).toEqual([expected])
  })

  it('saves unsaved editor text into the note before the folder moves', async () => {
    loadVault([file('n1', 'Projects/a.md')])
    openTab('note', 'n1', 'a')
    setDraft('note:n1', '还没保存的字')
    answers['POST /api/folder/trash'] = { body: { kept: [], blocking: [], batch: null } }
    confirmDeleteFolder('Projects')
    await settle()
    expect(useNotesStore.getState().notes.find((n) => n.id === 'n1')?.content).toBe('还没保存的字')
    expect(calls[0]).toBe('flush')
  })

  it('a folder the disk never had goes from the tree without an error', async () => {
    loadVault([file('n1', 'Inbox/a.md')])
    const id = createFolder(null, '空文件夹')
    answers['POST /api/folder/trash'] = { status: 404, body: { error: '这个文件夹不存在' } }
    confirmDeleteFolder('空文件夹')
    await settle()
    expect(useNotesStore.getState().folders.some((f) => f.id === id)).toBe(false)
    expect(toasts()).toEqual([['文件夹已删除', '', 'default']])
  })

  it('sends the nested folder path', async () => {
    loadVault([file('n1', 'Knowledge/Deep/Sub/a.md')])
    answers['POST /api/folder/trash'] = { body: { kept: [], blocking: [], batch: null } }
    confirmDeleteFolder('Sub')
    await settle()
    expect(calls[1]).toBe('POST /api/folder/trash {"path":"Knowledge/Deep/Sub"}')
  })

  it('deletes the folder record in browser-storage mode, keeping its notes', async () => {
    hydrateFromVault([file('n1', 'Projects/a.md')])
    confirmDeleteFolder('Projects')
    await settle()
    expect(calls).toEqual([])
    const { notes, folders } = useNotesStore.getState()
    expect(folders.some((f) => f.name === 'Projects')).toBe(false)
    expect(notes.find((n) => n.id === 'n1')?.trashedAt).toBeUndefined()
    expect(toasts()).toEqual([['文件夹已删除', '', 'default']])
  })

  it('offers nothing for the inbox', () => {
    loadVault([file('n1', 'Inbox/a.md')])
    deleteFolderToTrash(folderId('Inbox'))
    expect(useUiStore.getState().confirmState).toBeNull()
  })
})

describe('restoring', () => {
  it.each<[string, unknown, string]>([
    ['no clashes', { restored: 4, renamed: [] }, '4 个文件搬回原位。'],
    ['renamed files', { restored: 4, renamed: ['A/x (恢复).md', 'A/y (恢复).png'] }, '4 个文件搬回原位，2 个文件因重名加了「(恢复)」后缀。'],
  ])('a whole batch: %s', async (_name, body, description) => {
    loadVault([])
    answers['GET /api/trash'] = { body: { batches: [{ id: 'b1', originalPath: 'Archive/Old', files: 4, notes: 2 }] } }
    await refreshTrash()
    answers['POST /api/trash/restore'] = { body }
    answers['GET /api/trash'] = { body: { batches: [] } }
    calls.length = 0
    await restoreTrashBatch('b1')
    expect(calls).toEqual(['flush', 'POST /api/trash/restore {"id":"b1"}', 'reconnect', 'GET /api/trash'])
    expect(toasts()).toEqual([['已恢复「Archive/Old」', description, 'success']])
    expect(useTrashStore.getState().batches).toEqual([])
  })

  it('a failed batch restore reports it, reconnects and keeps the list', async () => {
    loadVault([])
    answers['GET /api/trash'] = { body: { batches: [{ id: 'b1', originalPath: 'A', files: 1, notes: 0 }] } }
    await refreshTrash()
    answers['POST /api/trash/restore'] = { status: 409, body: { error: '批次不存在' } }
    calls.length = 0
    await restoreTrashBatch('b1')
    expect(calls).toEqual(['flush', 'POST /api/trash/restore {"id":"b1"}', 'reconnect'])
    expect(toasts()).toEqual([['恢复失败', '批次不存在', 'error']])
    expect(useTrashStore.getState().batches).toHaveLength(1)
  })

  it('a single note from a trashed folder goes back to its former path, then the list reloads', async () => {
    loadVault([file('n1', '_trash/b1/Knowledge/x.md', { trashed: true })])
    answers['GET /api/trash'] = { body: { batches: [] } }
    await restoreTrashedNote('n1')
    const note = useNotesStore.getState().notes.find((n) => n.id === 'n1')!
    expect([note.path, note.trashedAt]).toEqual(['Knowledge/x.md', undefined])
    expect(calls).toEqual(['flush', 'GET /api/trash'])
    expect(toasts()).toEqual([['已从回收站恢复', '', 'success']])
  })
})

describe('permanent deletion', () => {
  it('empties the notes first, lets their deletions go out, then the service trash', async () => {
    loadVault([file('n1', 'Inbox/a.md', { trashed: true }), file('n2', 'Inbox/b.md')])
    answers['GET /api/trash'] = { body: { batches: [{ id: 'b1', originalPath: 'A', files: 1, notes: 0 }] } }
    await refreshTrash()
    calls.length = 0
    answers['DELETE /api/trash'] = { body: {} }
    answers['GET /api/trash'] = { body: { batches: [] } }
    askEmptyTrash()
    expect(useUiStore.getState().confirmState?.title).toBe('清空回收站（1 篇笔记 / 1 个文件夹）？')
    runConfirm()
    await settle()
    expect(useNotesStore.getState().notes.map((n) => n.id)).toEqual(['n2'])
    // The second flush is the hold's own: whatever changed meanwhile is written before the pause.
    expect(calls).toEqual(['flush', 'flush', 'suspend', 'DELETE /api/trash', 'reconnect', 'GET /api/trash'])
  })

  it('a failed emptying still refreshes the list', async () => {
    loadVault([])
    answers['DELETE /api/trash'] = { status: 500, body: {} }
    answers['GET /api/trash'] = { body: { batches: [] } }
    askEmptyTrash()
    runConfirm()
    await settle()
    expect(toasts()).toEqual([['清空回收站失败', 'HTTP 500', 'error']])
    expect(calls.at(-1)).toBe('GET /api/trash')
  })

  it('a trash list that cannot be read is empty', async () => {
    useTrashStore.setState({ batches: [{ id: 'x', originalPath: 'x', files: 1, notes: 0 }] })
    answers['GET /api/trash'] = { body: { batches: 'nope' } }
    await refreshTrash()
    expect(useTrashStore.getState()).toEqual({ batches: [], loading: false })
  })
})
