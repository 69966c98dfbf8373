import { vaultFolderId } from './hash'
import {
  addVersion,
  applyApprovedContent,
  createFolder,
  createNote,
  deleteFolder,
  deleteNote,
  emptyTrash,
  ensureFolderPath,
  hydrateFromVault,
  MAX_VERSIONS,
  moveFolder,
  moveNote,
  removeVaultNote,
  renameFolder,
  renameNote,
  restoreNote,
  restoreVersion,
  setNoteMeta,
  setSelection,
  toggleFolder,
  updateContent,
  upsertVaultNote,
} from './notesOps'
import { useNotesStore } from './notesStore'
import { testFolder } from './testRecords'
import type { Note, VaultFile } from './types'

const state = () => useNotesStore.getState()
const noteOf = (id: string) => state().notes.find((n) => n.id === id)!
const folderNamed = (name: string) => state().folders.find((f) => f.name === name)!

const folder = testFolder

// Inbox, Knowledge (collapsed) with Memory inside, Archive.
function seedFolders(): void {
  useNotesStore.setState({
    notes: [],
    versions: [],
    selection: null,
    lastSavedAt: null,
    folders: [
      folder('inbox', 'Inbox', null, { kind: 'inbox' }),
      folder('k', 'Knowledge', null, { order: 1, collapsed: true }),
      folder('m', 'Memory', 'k', { collapsed: true }),
      folder('a', 'Archive', null, { order: 2 }),
    ],
  })
}

beforeEach(seedFolders)

describe('creating and naming', () => {
  test('untitled notes count up per folder; a trashed one frees its name', () => {
    const ids = [createNote(), createNote(), createNote()]
    expect(ids.map((id) => noteOf(id).title)).toEqual(['未命名笔记', '未命名笔记 2', '未命名笔记 3'])
    expect(noteOf(ids[1]).path).toBe('Inbox/未命名笔记 2.md')
    deleteNote(ids[0])
    expect(noteOf(createNote()).title).toBe('未命名笔记')
  })

  test('a new note is derived, expands its folder and starts at revision 1', () => {
    const id = createNote({ folderId: 'm', title: 'a/b:c', content: '#Tag [[Other]] ![[pic.png]]' })
    expect(noteOf(id)).toMatchObject({
      title: 'a b c',
      path: 'Knowledge/Memory/a b c.md',
      type: 'note',
      tags: ['tag'],
      links: ['Other'],
      embeds: ['pic.png'],
      revision: 1,
      favorite: false,
    })
    expect(noteOf(id).lastOpenedAt).toBe(noteOf(id).createdAt)
    expect(folderNamed('Memory').collapsed).toBe(false)
  })

  test('a note for a folder that no longer exists goes to the default folder', () => {
    expect(noteOf(createNote({ folderId: 'gone' })).folderId).toBe('inbox')
  })

  test('renaming keeps the extension and ignores blank titles', () => {
    const id = createNote({ folderId: 'k', title: 'Board' })
    useNotesStore.setState((s) => {
      s.notes[0].path = 'Knowledge/Board.excalidraw'
    })
    createNote({ folderId: 'k', title: 'Taken' })
    renameNote(id, 'taken')
    expect(noteOf(id)).toMatchObject({ title: 'taken 2', path: 'Knowledge/taken 2.excalidraw' })
    renameNote(id, '   ')
    expect(noteOf(id).title).toBe('taken 2')
  })

  test('folders get unique names and rebuild the paths below them only', () => {
    const inside = createNote({ folderId: 'm', title: 'x' })
    const outside = createNote({ folderId: 'a', title: 'y' })
    useNotesStore.setState((s) => {
      // A vault file at the root is filed under the inbox but keeps its own path.
      s.notes.push({ ...s.notes[1], id: 'root', folderId: 'inbox', path: 'root.md' })
    })
    const sub = createFolder('k', 'memory')
    expect(state().folders.find((f) => f.id === sub)!.name).toBe('memory 2')
    renameFolder('k', 'Archive')
    expect(folderNamed('Archive 2').id).toBe('k')
    expect(noteOf(inside).path).toBe('Archive 2/Memory/x.md')
    expect(noteOf(outside).path).toBe('Archive/y.md')
    expect(noteOf('root').path).toBe('root.md')
    renameFolder('inbox', 'Post')
    expect(folderNamed('Inbox').id).toBe('inbox')
  })
})

describe('trash', () => {
  test('deleting keeps the place; restoring goes back to the previous folder', () => {
    const id = createNote({ folderId: 'm', title: 'x' })
    deleteNote(id)
    expect(noteOf(id)).toMatchObject({ folderId: 'm', previousFolderId: 'm', path: 'Knowledge/Memory/x.md' })
    expect(noteOf(id).trashedAt).toBeTruthy()
    restoreNote(id)
    expect(noteOf(id).trashedAt).toBeUndefined()
    expect(noteOf(id).previousFolderId).toBeUndefined()
    expect(noteOf(id).folderId).toBe('m')
  })

  test('a note restored into a taken name gets a free one', () => {
    const id = createNote({ folderId: 'k', title: 'x' })
    deleteNote(id)
    createNote({ folderId: 'k', title: 'x' })
    restoreNote(id)
    expect(noteOf(id)).toMatchObject({ title: 'x 2', path: 'Knowledge/x 2.md' })
  })

  test.each([
    ['an existing folder', true, 'k', 'x 2'],
    ['a folder that must be recreated', false, vaultFolderId('Knowledge'), 'x'],
  ])('a service trash path restores into %s', (_, keepKnowledge, folderId, title) => {
    if (!keepKnowledge) deleteFolder('k')
    if (keepKnowledge) createNote({ folderId: 'k', title: 'x' })
    useNotesStore.setState((s) => {
      s.notes.push({
        ...(s.notes[0] ?? {}),
        id: 'trashed',
        title: 'x',
        folderId: 'inbox',
        path: '_trash/batch-1/Knowledge/x.md',
        content: 'body',
        trashedAt: '2026-01-01T00:00:00.000Z',
      } as Note)
    })
    restoreNote('trashed')
    expect(noteOf('trashed')).toMatchObject({ folderId, title, path: `Knowledge/${title}.md` })
    expect(noteOf('trashed').trashedAt).toBeUndefined()
  })

  test('emptying the trash drops the notes, their versions and their selection', () => {
    const keep = createNote({ title: 'keep' })
    const drop = createNote({ title: 'drop' })
    addVersion(keep, 'user', 'k')
    addVersion(drop, 'user', 'd')
    setSelection({ noteId: drop, text: 't', from: 0, to: 1 })
    deleteNote(drop)
    emptyTrash()
    expect(state().notes.map((n) => n.id)).toEqual([keep])
    expect(state().versions.map((v) => v.noteId)).toEqual([keep])
    expect(state().selection).toBeNull()
  })
})

describe('moving and deleting folders', () => {
  test('deleting a folder hands its notes and folders to its parent', () => {
    const inMemory = createNote({ folderId: 'm', title: 'x' })
    const inKnowledge = createNote({ folderId: 'k', title: 'x' })
    const sub = createFolder('m', 'Deep')
    const deep = createNote({ folderId: sub, title: 'd' })
    deleteFolder('m')
    expect(state().folders.some((f) => f.id === 'm')).toBe(false)
    expect(noteOf(inMemory)).toMatchObject({ folderId: 'k', title: 'x 2', path: 'Knowledge/x 2.md' })
    expect(noteOf(inKnowledge).title).toBe('x')
    expect(state().folders.find((f) => f.id === sub)!.parentId).toBe('k')
    expect(noteOf(deep).path).toBe('Knowledge/Deep/d.md')
  })

  test('deleting a root folder moves its notes to the default folder; system folders stay', () => {
    const id = createNote({ folderId: 'a', title: 'y' })
    deleteFolder('a')
    expect(noteOf(id)).toMatchObject({ folderId: 'inbox', path: 'Inbox/y.md' })
    deleteFolder('inbox')
    expect(folderNamed('Inbox')).toBeTruthy()
  })

  test('a folder path is ensured in the store, reusing what exists', () => {
    const id = ensureFolderPath('/Knowledge/Memory/New/')
    expect(state().folders.find((f) => f.id === id)).toMatchObject({ name: 'New', parentId: 'm', order: 0 })
    expect(ensureFolderPath('Knowledge/Memory')).toBe('m')
  })

  test('a folder cannot move into itself or below itself', () => {
    const deep = createFolder('m', 'Deep')
    expect(moveFolder('k', 'k')).toBe(false)
    expect(moveFolder('k', deep)).toBe(false)
    expect(moveFolder('inbox', 'a')).toBe(false)
    expect(state().folders.find((f) => f.id === 'k')!.parentId).toBeNull()
  })

  test('a moved folder takes the last place and its notes follow', () => {
    const id = createNote({ folderId: 'm', title: 'x' })
    createFolder('a', 'Old')
    expect(moveFolder('m', 'a')).toBe(true)
    expect(state().folders.find((f) => f.id === 'm')).toMatchObject({ parentId: 'a', order: 1 })
    expect(noteOf(id).path).toBe('Archive/Memory/x.md')
  })

  test('moving a note makes its title unique in the target and opens the target', () => {
    createNote({ folderId: 'm', title: 'x' })
    const id = createNote({ folderId: 'a', title: 'X' })
    toggleFolder('m')
    toggleFolder('m')
    moveNote(id, 'm')
    expect(noteOf(id)).toMatchObject({ folderId: 'm', title: 'X 2', path: 'Knowledge/Memory/X 2.md' })
    expect(folderNamed('Memory').collapsed).toBe(false)
    moveNote(id, 'missing')
    expect(noteOf(id).folderId).toBe('m')
  })
})

describe('content and versions', () => {
  test('content changes bump the revision and re-derive', () => {
    const id = createNote()
    updateContent(id, '#a [[B]]')
    expect(noteOf(id)).toMatchObject({ revision: 2, tags: ['a'], links: ['B'] })
    applyApprovedContent(id, '#c', '审批')
    expect(noteOf(id)).toMatchObject({ revision: 3, tags: ['c'], links: [] })
    expect(state().versions[0]).toMatchObject({ source: 'approval', revision: 3, content: '#c', summary: '审批' })
  })

  test('the version list keeps the newest 60', () => {
    const id = createNote()
    for (let i = 0; i < MAX_VERSIONS + 5; i++) {
      updateContent(id, `v${i}`)
      addVersion(id, 'user', `s${i}`)
    }
    expect(state().versions).toHaveLength(MAX_VERSIONS)
    expect(state().versions[0].content).toBe(`v${MAX_VERSIONS + 4}`)
  })

  test('restoring the oldest version still works after the snapshot pushed it out', () => {
    const id = createNote()
    for (let i = 0; i < MAX_VERSIONS; i++) {
      updateContent(id, `v${i}`)
      addVersion(id, 'user', `s${i}`)
    }
    const oldest = state().versions.at(-1)!
    addVersion(id, 'user', '恢复前快照')
    restoreVersion(id, oldest.id, oldest)
    expect(noteOf(id).content).toBe('v0')
  })

  test('meta merges, and an undefined field is removed', () => {
    const id = createNote()
    setNoteMeta(id, { source: 's', excalidrawPlugin: 'parsed' })
    setNoteMeta(id, { excalidrawPlugin: undefined, author: 'a' })
    expect(noteOf(id).meta).toEqual({ source: 's', author: 'a' })
  })
})

describe('the vault', () => {
  const file = (id: string, path: string, extra: Partial<VaultFile> = {}): VaultFile => ({
    id,
    path,
    title: path.slice(path.lastIndexOf('/') + 1).replace(/\.md$/, ''),
    content: `# ${id}`,
    meta: {},
    mtimeMs: 1767225600000,
    ...extra,
  })

  test('loading keeps collapsed flags by path and what only the client knows', () => {
    useNotesStore.setState((s) => {
      s.notes.push({ ...({} as Note), id: 'n1', revision: 7, lastOpenedAt: '2026-02-02T00:00:00.000Z', trashedAt: 'x' })
    })
    setSelection({ noteId: 'n1', text: 'x', from: 0, to: 1 })
    hydrateFromVault(
      [
        file('n1', 'Knowledge/Memory/a.md', { meta: { created: '2025-01-01T00:00:00.000Z', trashed: true } }),
        file('n2', 'loose.md'),
        file('n3', '_trash/b/Archive/z.md'),
      ],
      ['/Knowledge/Memory/', '', 'Empty'],
    )
    const memory = state().folders.find((f) => f.id === vaultFolderId('Knowledge/Memory'))!
    expect(memory.collapsed).toBe(true)
    expect(state().folders.find((f) => f.id === vaultFolderId('Knowledge'))!.collapsed).toBe(true)
    expect(state().folders.find((f) => f.name === 'Empty')!.collapsed).toBe(false)
    expect(state().notes.map((n) => n.id)).toEqual(['n1', 'n2', 'n3'])
    expect(noteOf('n1')).toMatchObject({
      folderId: memory.id,
      revision: 7,
      lastOpenedAt: '2026-02-02T00:00:00.000Z',
      trashedAt: 'x',
      createdAt: '2025-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
    })
    const inbox = vaultFolderId('Inbox')
    expect(noteOf('n2').folderId).toBe(inbox)
    expect(noteOf('n3').folderId).toBe(inbox)
    expect(state().folders.filter((f) => f.kind === 'inbox')).toHaveLength(1)
    expect(state().folders.some((f) => f.name === 'Archive')).toBe(false)
    expect(state().selection).toBeNull()
  })

  test('folders inside the service trash stay out of the tree', () => {
    hydrateFromVault([file('n1', '_trash/b1/Projects/Site/a.md', { meta: { trashed: true } })], ['Projects', '_trash/b1', '_trash/b1/Projects/Site'])
    expect(state().folders.map((f) => f.name).sort()).toEqual(['Inbox', 'Projects'])
    expect(noteOf('n1').folderId).toBe(vaultFolderId('Inbox'))
  })

  test('an upsert updates in place, or replaces a note at the same path', () => {
    hydrateFromVault([file('n1', 'Inbox/a.md'), file('n2', 'Inbox/b.md')])
    upsertVaultNote(file('n1', 'New/a.md', { content: '#t', meta: { favorite: true, trashed: true }, mtimeMs: NaN }))
    expect(noteOf('n1')).toMatchObject({ path: 'New/a.md', folderId: vaultFolderId('New'), favorite: true, revision: 2, tags: ['t'] })
    expect(noteOf('n1').trashedAt).toBeTruthy()
    upsertVaultNote(file('n1', 'New/a.md', { meta: {} }))
    expect(noteOf('n1').trashedAt).toBeUndefined()
    upsertVaultNote(file('n9', 'Inbox/b.md'))
    expect(state().notes.map((n) => n.id)).toEqual(['n1', 'n9'])
    removeVaultNote('n9')
    expect(state().notes.map((n) => n.id)).toEqual(['n1'])
  })
})
