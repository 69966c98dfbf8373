import { runConfirm } from '../app/uiOps'
import { initialUiState, useUiStore } from '../app/uiStore'
import { openTab, setDraft } from '../app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { editArticle, newNote, openNote, restoreFromTrash, restoreNoteVersion, trashNote } from './noteActions'
import { addVersion, createNote, deleteNote, updateContent } from './notesOps'
import { useNotesStore } from './notesStore'

const notes = () => useNotesStore.getState()
const workspace = () => useWorkspaceStore.getState()
const ui = () => useUiStore.getState()
const noteOf = (id: string) => notes().notes.find((n) => n.id === id)!
const lastToast = () => ui().toasts.at(-1)

beforeEach(() => {
  useNotesStore.setState(
    {
      notes: [],
      versions: [],
      selection: null,
      lastSavedAt: null,
      folders: [
        { id: 'inbox', name: 'Inbox', parentId: null, order: 0, collapsed: false, kind: 'inbox' },
        { id: 'k', name: 'Knowledge', parentId: null, order: 1, collapsed: false },
      ],
    },
    true,
  )
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useUiStore.setState(initialUiState(), true)
})

describe('openNote', () => {
  test('unknown and trashed notes do not open', () => {
    expect(openNote('nope')).toBeNull()
    expect(lastToast()).toMatchObject({ title: '笔记不存在', tone: 'error' })
    const id = createNote()
    deleteNote(id)
    expect(openNote(id)).toBeNull()
    expect(lastToast()).toMatchObject({ title: '该笔记在回收站中', description: '请先在回收站恢复后再打开', tone: 'error' })
    expect(workspace().tabs).toEqual([])
  })

  test('a note opens in the default editor mode; an article in the reader', () => {
    useWorkspaceStore.setState({ editorMode: 'split' })
    const note = createNote({ title: 'N' })
    const article = createNote({ title: 'A', type: 'article' })
    useNotesStore.setState((s) => {
      s.selection = { noteId: note, text: 'x', from: 0, to: 1 }
      s.notes[0].lastOpenedAt = undefined
    })
    expect(openNote(note)).toBe(`note:${note}`)
    expect(workspace().tabs[0]).toMatchObject({ kind: 'note', mode: 'split', title: 'N' })
    expect(noteOf(note).lastOpenedAt).toBeTruthy()
    expect(notes().selection).toBeNull()
    expect(openNote(article)).toBe(`reader:${article}`)
    expect(openNote(article, { asReader: false })).toBe(`note:${article}`)
    expect(openNote(note)).toBe(`note:${note}`)
    expect(workspace().tabs).toHaveLength(3)
  })

  test('editing an article swaps its reader tab for an editor in edit mode', () => {
    const article = createNote({ type: 'article' })
    openNote(article)
    editArticle(article)
    expect(workspace().tabs.map((t) => [t.id, t.mode])).toEqual([[`note:${article}`, 'edit']])
  })
})

describe('newNote', () => {
  test('goes into the active note’s folder and opens for editing', () => {
    const other = createNote({ folderId: 'k', title: 'x' })
    openNote(other)
    useWorkspaceStore.setState({ saveState: 'dirty' })
    const id = newNote()
    expect(noteOf(id).folderId).toBe('k')
    expect(workspace().tabs.at(-1)).toMatchObject({ id: `note:${id}`, mode: 'edit', title: '未命名笔记' })
    expect(workspace().activeTabId).toBe(`note:${id}`)
    expect(workspace().saveState).toBe('saved')
    useWorkspaceStore.setState({ activeTabId: null })
    expect(noteOf(newNote()).folderId).toBe('inbox')
  })
})

describe('trash and restore', () => {
  test('trashing asks first, then closes the note’s tabs', () => {
    const id = createNote({ title: '计划' })
    openNote(id)
    openTab('reader', id)
    trashNote(id)
    expect(noteOf(id).trashedAt).toBeUndefined()
    expect(ui().confirmState).toMatchObject({
      title: '将《计划》移入回收站？',
      description: '笔记会保留在回收站中，可随时恢复。',
      confirmLabel: '移入回收站',
      tone: 'danger',
    })
    runConfirm()
    expect(noteOf(id).trashedAt).toBeTruthy()
    expect(workspace().tabs).toEqual([])
    expect(lastToast()).toMatchObject({ title: '已移入回收站', description: '《计划》' })
    restoreFromTrash(id)
    expect(noteOf(id).trashedAt).toBeUndefined()
    expect(lastToast()).toMatchObject({ title: '已从回收站恢复', tone: 'success' })
  })

  test('an unsaved draft of the note goes into the trash with it and comes back on restore', () => {
    const id = createNote({ title: '计划', content: '# 计划\n' })
    openNote(id)
    setDraft(`note:${id}`, '# 计划\n\n还没保存的一行')
    trashNote(id)
    runConfirm()
    expect(noteOf(id)).toMatchObject({ content: '# 计划\n\n还没保存的一行' })
    expect(noteOf(id).trashedAt).toBeTruthy()
    restoreFromTrash(id)
    expect(noteOf(id).content).toBe('# 计划\n\n还没保存的一行')
  })
})

test('a note that vanished while the dialog was open is reported, not trashed', () => {
  const id = createNote({ title: 'x' })
  trashNote(id)
  useNotesStore.setState({ notes: [] })
  runConfirm()
  expect(lastToast()).toMatchObject({ title: '笔记不存在', tone: 'error' })
})

describe('restoreNoteVersion', () => {
  test('a missing version is reported', () => {
    restoreNoteVersion(createNote(), 'ver_x')
    expect(lastToast()).toMatchObject({ title: '历史版本不存在', tone: 'error' })
  })

  test('asks, drops the drafts, keeps a snapshot and restores', () => {
    const id = createNote({ title: 'T', content: 'one' })
    addVersion(id, 'agent', 'first')
    const version = notes().versions[0]
    updateContent(id, 'two')
    openNote(id)
    setDraft(`note:${id}`, 'unsaved')
    restoreNoteVersion(id, version.id)
    expect(ui().confirmState).toMatchObject({ title: '恢复到修订 1？', confirmLabel: '恢复此版本', tone: 'danger' })
    runConfirm()
    expect(noteOf(id)).toMatchObject({ content: 'one', revision: 3 })
    expect(notes().versions[0]).toMatchObject({ source: 'user', summary: '恢复前快照', content: 'two', revision: 2 })
    expect(workspace().tabs[0]).toMatchObject({ dirty: false })
    expect(workspace().tabs[0].draft).toBeUndefined()
    expect(lastToast()).toMatchObject({ title: '已恢复历史版本', description: '《T》· 修订 1', tone: 'success' })
  })
})
