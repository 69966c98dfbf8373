import { initialUiState, useUiStore } from '../app/uiStore'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { useNotesStore } from '../vault/notesStore'
import { testNote } from '../vault/testRecords'
import type { Folder } from '../vault/types'
import { convertNoteBoard, importBoard, newBoard } from './boardActions'
import { readEmbeddedFiles } from './embeddedFiles'
import { isEnvelopeBoard } from './parse'
import { serializeEnvelopeFile, serializeNativeBoard } from './serialize'
import { testScene } from './testScenes'

const folders: Folder[] = [
  { id: 'f_inbox', name: 'Inbox', parentId: null, order: 0, collapsed: false, kind: 'inbox' },
  { id: 'f_k', name: 'Knowledge', parentId: null, order: 2, collapsed: true },
]
const scene = testScene({ elements: [{ type: 'rectangle', id: 'r' }] })

const board = (id: string, title: string, content: string, path = `Knowledge/${title}.md`) =>
  testNote(id, { title, path, folderId: 'f_k', content, type: 'drawing' })

const lastToast = () => useUiStore.getState().toasts.at(-1)
const note = (id: string) => useNotesStore.getState().notes.find((n) => n.id === id)!

beforeEach(() => {
  useNotesStore.setState({ notes: [], folders, versions: [], selection: null, lastSavedAt: null }, true)
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useUiStore.setState(initialUiState(), true)
})

describe('board actions', () => {
  it('creates new boards with unique titles and opens them for editing', () => {
    newBoard('f_k')
    const id = newBoard('f_k')
    expect(note(id)).toMatchObject({ title: '未命名画板 2', path: 'Knowledge/未命名画板 2.md', type: 'drawing' })
    expect(useWorkspaceStore.getState()).toMatchObject({ activeTabId: `note:${id}`, saveState: 'saved' })
    expect(useWorkspaceStore.getState().tabs.at(-1)).toMatchObject({ mode: 'edit', title: '未命名画板 2' })
  })

  it('converts to an envelope and back, snapshotting first and following with the path', () => {
    const native = serializeNativeBoard(scene, [{ fileId: 'img', path: '附件/a.png' }])
    useNotesStore.setState({ notes: [board('b', 'Plan', native)] })

    expect(convertNoteBoard('b', 'envelope')).toBe(true)
    expect(useNotesStore.getState().versions[0]).toMatchObject({ noteId: 'b', content: native, summary: '转换画板格式前快照', source: 'user' })
    expect(note('b')).toMatchObject({ path: 'Knowledge/Plan.excalidraw.md', meta: { excalidrawPlugin: 'parsed' }, revision: 2 })
    expect(isEnvelopeBoard(note('b').content)).toBe(true)
    expect(lastToast()).toMatchObject({ title: '已转换为 Excalidraw 画板', description: 'Knowledge/Plan.excalidraw.md' })

    expect(convertNoteBoard('b', 'native')).toBe(true)
    expect(note('b')).toMatchObject({ path: 'Knowledge/Plan.md', meta: {}, content: native })
    expect(lastToast()).toMatchObject({ title: '已转换为原生画板' })
  })

  it.each([
    ['native', serializeNativeBoard(scene), '已经是原生画板'],
    ['envelope', '```excalidraw\n{broken\n```', '已经是 Excalidraw 画板'],
  ] as const)('leaves the note untouched when there is nothing to convert to %s', (target, content, title) => {
    useNotesStore.setState({ notes: [board('b', 'Plan', content)] })
    expect(convertNoteBoard('b', target)).toBe(false)
    expect(note('b').content).toBe(content)
    expect(useNotesStore.getState().versions).toEqual([])
    expect(lastToast()).toMatchObject({ title, description: '画板数据解析失败时也不会转换，避免写坏文件' })
  })

  it('imports a picked file as a native board and reports its size', async () => {
    const text = serializeEnvelopeFile(scene).replace('%%\n## Drawing', '## Embedded Files\nimg: [[附件/a.png]]\n\n%%\n## Drawing')
    const id = await importBoard(async () => ({ name: 'Plan.excalidraw.md', text }))
    expect(note(id!)).toMatchObject({ title: 'Plan', path: 'Inbox/Plan.md', type: 'drawing' })
    expect(readEmbeddedFiles(note(id!).content)).toEqual([])
    expect(lastToast()).toMatchObject({ title: '已导入 Excalidraw 画板', description: '1 个元素' })
  })

  it('reports an unreadable import and creates nothing; a cancelled pick does nothing', async () => {
    expect(await importBoard(async () => ({ name: 'a.md', text: '   ' }))).toBeNull()
    expect(lastToast()).toMatchObject({ title: '无法导入画板', description: '文件是空的', tone: 'error' })
    expect(await importBoard(async () => null)).toBeNull()
    expect(useUiStore.getState().toasts).toHaveLength(1)
    expect(useNotesStore.getState().notes).toEqual([])
  })
})
