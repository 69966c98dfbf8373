import { compareFolders, ensureFolderChain, ensureInbox, defaultFolderId } from './folders'
import { vaultFolderId } from './hash'
import {
  absoluteNotePath,
  cleanName,
  folderPath,
  formerPath,
  inUnderscoreFolder,
  isTrashPath,
  noteExtension,
  titleFromPath,
  uniqueFolderName,
  uniqueTitle,
  vaultDisplayName,
} from './paths'
import { testFolder } from './testRecords'
import type { Folder, Note } from './types'

const folder = testFolder

const note = (title: string, folderId: string, extra: Partial<Note> = {}) =>
  ({ id: `n-${title}-${Math.random()}`, title, folderId, ...extra }) as Note

describe('names', () => {
  test.each([
    ['a/b:c', 'a b c'],
    ['  x\\y*z?"<>|  ', 'x y z'],
    ['tab\tand\nnewline', 'tab and newline'],
    ['///', ''],
    [' .. ', ''],
    ['...', ''],
    ['.hidden plan', 'hidden plan'],
    ['. . notes', 'notes'],
    ['v1.2 draft.', 'v1.2 draft.'],
  ])('cleanName(%j) = %j', (raw, clean) => {
    expect(cleanName(raw)).toBe(clean)
  })

  test('unique titles count up, ignore case and trashed notes, and skip the note itself', () => {
    const notes = [
      note('未命名笔记', 'f1'),
      note('未命名笔记 2', 'f1'),
      note('未命名笔记 3', 'f1', { trashedAt: '2026-01-01T00:00:00.000Z' }),
      note('Agent', 'f2'),
    ]
    expect(uniqueTitle(notes, 'f1', '')).toBe('未命名笔记 3')
    expect(uniqueTitle(notes, 'f1', '  ')).toBe('未命名笔记 3')
    expect(uniqueTitle(notes, 'f2', 'agent')).toBe('agent 2')
    expect(uniqueTitle(notes, 'f1', 'agent')).toBe('agent')
    expect(uniqueTitle(notes, 'f2', 'Agent', notes[3].id)).toBe('Agent')
  })

  test('unique folder names look only at siblings', () => {
    const folders = [folder('a', '新建文件夹'), folder('b', '新建文件夹', 'a'), folder('c', 'Docs')]
    expect(uniqueFolderName(folders, null, '')).toBe('新建文件夹 2')
    expect(uniqueFolderName(folders, 'a', 'docs')).toBe('docs')
    expect(uniqueFolderName(folders, null, 'docs')).toBe('docs 2')
    expect(uniqueFolderName(folders, null, 'Docs', 'c')).toBe('Docs')
  })
})

describe('paths', () => {
  test.each([
    ['Inbox/a.md', false, false, null],
    ['_sources/a.md', true, false, null],
    ['Projects/x/_sources/a.md', true, false, null],
    ['_a.md', false, false, null],
    ['_trash/b1', true, true, null],
    ['_trash/b1/x.md', true, true, 'x.md'],
    ['_trash/b1/Knowledge/x.md', true, true, 'Knowledge/x.md'],
    ['_trash', false, false, null],
    ['Inbox/_trash/x.md', true, false, null],
  ])('%s: underscore %s, trash %s, former %s', (path, underscore, trash, former) => {
    expect(inUnderscoreFolder(path)).toBe(underscore)
    expect(isTrashPath(path)).toBe(trash)
    expect(formerPath(path)).toBe(former)
  })

  test.each([
    ['Knowledge/Plan.excalidraw.md', 'Plan'],
    ['Plan.EXCALIDRAW', 'Plan'],
    ['a/Note.MD', 'Note'],
    ['a/x.md.md', 'x.md'],
    ['a/readme.txt', 'readme.txt'],
  ])('titleFromPath(%j) = %j', (path, title) => {
    expect(titleFromPath(path)).toBe(title)
  })

  test('the extension follows the content, then the current path', () => {
    const envelope = '# Excalidraw Data\n\n%%\n## Drawing\n```json\n{}\n```\n%%\n'
    expect(noteExtension(envelope, 'a.md')).toBe('.excalidraw.md')
    expect(noteExtension('{"type":"excalidraw"}', 'a/B.Excalidraw')).toBe('.excalidraw')
    expect(noteExtension('text', 'a.excalidraw.md')).toBe('.md')
  })

  test.each([
    ['/home/u/vault/', 'Inbox/a.md', '/home/u/vault/Inbox/a.md'],
    ['C:\\Users\\u\\vault\\\\', 'Inbox/a.md', 'C:\\Users\\u\\vault\\Inbox\\a.md'],
  ])('absolute path under %j', (root, rel, abs) => {
    expect(absoluteNotePath(root, rel)).toBe(abs)
  })

  test.each([
    ['/home/u/我的知识库', '我的知识库'],
    ['C:\\Users\\u\\Vault\\', 'Vault'],
    [null, 'Tolvaren Research'],
  ])('vault display name of %j', (root, name) => {
    expect(vaultDisplayName(root)).toBe(name)
  })

  test('folder path walks at most 64 levels, so a cycle cannot hang it', () => {
    const folders = [folder('a', 'A', 'b'), folder('b', 'B', 'a')]
    expect(folderPath(folders, 'a').split('/')).toHaveLength(64)
  })
})

describe('folder order and chains', () => {
  test('system folders first, then order, then names in zh-CN collation', () => {
    const folders = [
      folder('1', '知识', null, { order: 1 }),
      folder('2', '阿里', null, { order: 1 }),
      folder('3', 'Zeta', null, { order: 0 }),
      folder('4', 'Inbox', null, { order: 9, kind: 'inbox' }),
      folder('5', '本地', null, { order: 1 }),
    ]
    expect([...folders].sort(compareFolders).map((f) => f.name)).toEqual(['Inbox', 'Zeta', '阿里', '本地', '知识'])
  })

  test('ensureFolderChain reuses, ranks and hashes', () => {
    const folders: Folder[] = []
    const collapsed = new Map([['Knowledge/Agent Memory', true]])
    const leaf = ensureFolderChain(folders, 'Knowledge/Agent Memory', collapsed)
    expect(leaf).toBe(vaultFolderId('Knowledge/Agent Memory'))
    expect(ensureFolderChain(folders, 'Knowledge/Retrieval')).toBe(vaultFolderId('Knowledge/Retrieval'))
    expect(ensureFolderChain(folders, 'Knowledge/Agent Memory')).toBe(leaf)
    ensureFolderChain(folders, 'Zoo')
    ensureFolderChain(folders, 'Archive')
    const inbox = ensureFolderChain(folders, '')
    const byName = Object.fromEntries(folders.map((f) => [f.name, f]))
    expect(byName.Knowledge).toMatchObject({ order: 2, parentId: null, collapsed: false })
    expect(byName['Agent Memory']).toMatchObject({ order: 0, collapsed: true, parentId: byName.Knowledge.id })
    expect(byName.Retrieval.order).toBe(1)
    expect(byName.Zoo.order).toBe(1)
    expect(byName.Archive.order).toBe(4)
    expect(byName.Inbox).toMatchObject({ id: inbox, kind: 'inbox', order: 0 })
    expect(folders).toHaveLength(6)
  })

  test('a root folder named like an Object property gets no fixed rank', () => {
    const folders: Folder[] = [folder('x', 'other')]
    ensureFolderChain(folders, 'constructor')
    expect(folders[1].order).toBe(1)
  })

  test('the inbox is found by kind, then by name, else created', () => {
    expect(ensureInbox([folder('k', '收件', null, { kind: 'inbox' }), folder('i', 'Inbox')])).toBe('k')
    expect(ensureInbox([folder('a', 'Docs'), folder('i', 'Inbox')])).toBe('i')
    const empty: Folder[] = [folder('a', 'Inbox', 'p')]
    expect(ensureInbox(empty)).toBe(vaultFolderId('Inbox'))
    expect(empty[1]).toMatchObject({ name: 'Inbox', parentId: null, kind: 'inbox', order: 0 })
    expect(defaultFolderId([folder('a', 'Docs')])).toBe('a')
    expect(defaultFolderId([])).toBe('f_inbox')
  })
})
