import { act, fireEvent, render, screen } from '@testing-library/react'
import { EditorView } from '@codemirror/view'
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { initialUiState, useUiStore } from '../app/uiStore'
import { activateTab, closeTab, openTab } from '../app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { createNote, useNotesStore } from '../vault'
import { uploadFile } from '../vault/assets'
import { testFolder } from '../vault/testRecords'
import { NoteView } from './NoteView'
import { copyWikiLink, openWikiLink, uploadAttachments } from './noteViewOps'

const notes = () => useNotesStore.getState().notes
const noteOf = (id: string) => notes().find((n) => n.id === id)!
const toasts = () => useUiStore.getState().toasts.map(({ title, description, tone }) => ({ title, description, tone }))
const tabOf = (id: string) => useWorkspaceStore.getState().tabs.find((t) => t.id === id)!

beforeAll(() => {
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList
  Range.prototype.getBoundingClientRect = () => new DOMRect()
})

beforeEach(() => {
  vi.useRealTimers()
  useNotesStore.setState(
    {
      notes: [],
      versions: [],
      selection: null,
      lastSavedAt: null,
      folders: [testFolder('inbox', 'Inbox', null, { kind: 'inbox' }), testFolder('k', 'Knowledge', null, { order: 1 })],
    },
    true,
  )
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useUiStore.setState(initialUiState(), true)
})

/** Renders the active tab's view as the shell does: a new view per tab. */
function Active() {
  const tab = useWorkspaceStore((s) => s.tabs.find((t) => t.id === s.activeTabId))
  return tab ? <NoteView key={tab.id} tab={tab} /> : null
}

function editorView(): EditorView {
  return EditorView.findFromDOM(document.querySelector('.cm-editor') as HTMLElement)!
}

function typeAtEnd(text: string) {
  const view = editorView()
  act(() => {
    const at = view.state.doc.length
    view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: 'input.type' })
  })
}

describe('drafts of the note view', () => {
  it('saves 900 ms after the last change, and not before', () => {
    vi.useFakeTimers()
    const id = createNote({ folderId: 'k', title: 'Draft', content: '# Draft\n' })
    const tabId = openTab('note', id, 'Draft', undefined, undefined, 'edit')
    render(<Active />)
    typeAtEnd('a')
    act(() => void vi.advanceTimersByTime(600))
    typeAtEnd('b')
    act(() => void vi.advanceTimersByTime(600))
    expect(noteOf(id).content).toBe('# Draft\n')
    expect(tabOf(tabId)).toMatchObject({ dirty: true, draft: '# Draft\nab' })
    expect(useWorkspaceStore.getState().saveState).toBe('dirty')
    act(() => void vi.advanceTimersByTime(300))
    expect(noteOf(id).content).toBe('# Draft\nab')
    expect(tabOf(tabId).dirty).toBe(false)
  })

  it('saves the draft at once when another tab takes its place', () => {
    const first = createNote({ folderId: 'k', title: 'One', content: '' })
    const second = createNote({ folderId: 'k', title: 'Two', content: '' })
    const firstTab = openTab('note', first, 'One', undefined, undefined, 'edit')
    const secondTab = openTab('note', second, 'Two', undefined, undefined, 'edit')
    activateTab(firstTab)
    render(<Active />)
    typeAtEnd('## Heading\n- [ ] task\n[[Two]]')
    act(() => activateTab(secondTab))
    expect(noteOf(first).content).toBe('## Heading\n- [ ] task\n[[Two]]')
    expect(tabOf(firstTab).dirty).toBe(false)
  })

  it('saves the draft of a tab closed before its autosave ran', () => {
    const id = createNote({ folderId: 'k', title: 'Closing', content: '' })
    const tabId = openTab('note', id, 'Closing', undefined, undefined, 'edit')
    render(<Active />)
    typeAtEnd('typed just before closing')
    act(() => closeTab(tabId))
    expect(noteOf(id).content).toBe('typed just before closing')
    expect(useWorkspaceStore.getState().saveState).toBe('saved')
  })

  it('shows the trash message for a trashed or missing note', () => {
    const id = createNote({ folderId: 'k', title: 'Gone' })
    const tabId = openTab('note', id, 'Gone', undefined, undefined, 'edit')
    render(<Active />)
    act(() => useNotesStore.setState((s) => void (s.notes[0].trashedAt = new Date().toISOString())))
    expect(screen.getByText('该笔记已在回收站中，可从左侧「回收站」恢复。')).toBeInTheDocument()
    expect(document.querySelector('.cm-editor')).toBeNull()
    expect(tabOf(tabId)).toBeDefined()
  })
})

describe('the note view', () => {
  it('switches modes and disables the format menu in preview', () => {
    const id = createNote({ folderId: 'k', title: 'Modes', content: 'Body text' })
    openTab('note', id, 'Modes', undefined, undefined, 'split')
    render(<Active />)
    expect(document.querySelector('.cm-editor')).not.toBeNull()
    expect(document.querySelector('.note-view__footer')).toHaveTextContent('Body text')
    expect(editorView().hasFocus).toBe(false)
    fireEvent.click(screen.getByRole('tab', { name: '编辑' }))
    expect(editorView().hasFocus).toBe(true)
    fireEvent.click(screen.getByRole('tab', { name: '分栏' }))
    fireEvent.click(screen.getByRole('tab', { name: '预览' }))
    expect(document.querySelector('.cm-editor')).toBeNull()
    expect(screen.getByRole('button', { name: '格式' })).toBeDisabled()
    fireEvent.click(screen.getByRole('tab', { name: '编辑' }))
    fireEvent.click(screen.getByRole('button', { name: '格式' }))
    expect(screen.getByText('Ctrl+B 加粗 · Ctrl+I 斜体 · Ctrl+K 链接')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('menuitem', { name: '加粗' }))
    expect(editorView().state.doc.toString()).toBe('**加粗文本**Body text')
    expect(screen.queryByRole('menu')).toBeNull()
  })

  it('lets the split preview follow the text once typing pauses', () => {
    vi.useFakeTimers()
    const id = createNote({ folderId: 'k', title: 'Split', content: 'Body' })
    openTab('note', id, 'Split', undefined, undefined, 'split')
    render(<Active />)
    typeAtEnd(' more')
    act(() => void vi.advanceTimersByTime(100))
    typeAtEnd(' text')
    act(() => void vi.advanceTimersByTime(150))
    expect(document.querySelector('.note-view__footer')).toHaveTextContent(/^Body$/)
    act(() => void vi.advanceTimersByTime(60))
    expect(document.querySelector('.note-view__footer')).toHaveTextContent('Body more text')
  })

  it('makes a non-blank editor selection the store selection and clears it for a blank one', () => {
    const id = createNote({ folderId: 'k', title: 'Sel', content: 'alpha   beta' })
    openTab('note', id, 'Sel', undefined, undefined, 'edit')
    render(<Active />)
    const view = editorView()
    act(() => view.dispatch({ selection: { anchor: 0, head: 5 } }))
    expect(useNotesStore.getState().selection).toEqual({ noteId: id, text: 'alpha', from: 0, to: 5 })
    act(() => view.dispatch({ selection: { anchor: 5, head: 8 } }))
    expect(useNotesStore.getState().selection).toBeNull()
  })

  it('offers the board again for a drawing shown as its source', () => {
    const id = createNote({ folderId: 'k', title: 'Board', type: 'drawing', content: '# Board\n' })
    const tabId = openTab('note', id, 'Board', undefined, undefined, 'edit')
    render(<Active />)
    expect(screen.queryByRole('button', { name: '以画板打开' })).toBeNull()
    act(() => useWorkspaceStore.setState((s) => void (s.tabs[0].source = true)))
    expect(screen.getByTitle('画板（Markdown 源码）')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: '以画板打开' }))
    expect(tabOf(tabId).source).toBe(false)
  })

  it('renames from the path, and Escape cancels', () => {
    const id = createNote({ folderId: 'k', title: 'Old' })
    openTab('note', id, 'Old', undefined, undefined, 'edit')
    render(<Active />)
    expect(screen.getByTitle('点击重命名')).toHaveTextContent('Knowledge/Old.md')
    fireEvent.click(screen.getByTitle('点击重命名'))
    const field = screen.getByRole('textbox', { name: '重命名' })
    fireEvent.change(field, { target: { value: '  New name ' } })
    fireEvent.keyDown(field, { key: 'Enter' })
    expect(noteOf(id)).toMatchObject({ title: 'New name', path: 'Knowledge/New name.md' })
    fireEvent.click(screen.getByTitle('点击重命名'))
    fireEvent.change(screen.getByRole('textbox', { name: '重命名' }), { target: { value: 'Other' } })
    fireEvent.keyDown(screen.getByRole('textbox', { name: '重命名' }), { key: 'Escape' })
    expect(noteOf(id).title).toBe('New name')
  })

  it('creates a missing link clicked in the preview beside the note and opens it', () => {
    const id = createNote({ folderId: 'k', title: 'Source', content: 'see [[不存在的笔记]]' })
    openTab('note', id, 'Source', undefined, undefined, 'preview')
    render(<Active />)
    fireEvent.click(screen.getByText('不存在的笔记'))
    const created = notes().find((n) => n.title === '不存在的笔记')!
    expect(created).toMatchObject({ folderId: 'k', content: '# 不存在的笔记\n\n' })
    expect(useWorkspaceStore.getState().activeTabId).toBe(`note:${created.id}`)
    expect(toasts()).toContainEqual({ title: '已创建《不存在的笔记》', description: '悬空链接已转为新笔记', tone: 'success' })
  })
})

describe('note view operations', () => {
  it('opens an existing link target instead of creating one', () => {
    const target = createNote({ folderId: 'inbox', title: 'Target' })
    openWikiLink(' target ', 'k', { kind: 'vault', projectPaths: [] })
    expect(notes()).toHaveLength(1)
    expect(useWorkspaceStore.getState().activeTabId).toBe(`note:${target}`)
  })

  it('uploads files in turn: one over the size limit gets its own toast, the other goes in', async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ rel: '附件/a.png', name: 'a.png' }), { status: 200 }))
    vi.stubGlobal('fetch', fetchMock)
    try {
      const big = new File(['x'], 'big.mov', { type: 'video/quicktime' })
      Object.defineProperty(big, 'size', { value: 30 * 1024 * 1024 })
      const snippets = await uploadAttachments([new File(['png'], 'a.png', { type: 'image/png' }), big], uploadFile)
      expect(snippets).toEqual(['![[附件/a.png]]'])
      expect(fetchMock).toHaveBeenCalledTimes(1)
      expect(toasts()).toEqual([
        { title: '插入附件失败：big.mov', description: '文件超过 20 MB', tone: 'error' },
        { title: '已插入附件', description: '文件保存在 附件/ 目录', tone: 'success' },
      ])
    } finally {
      vi.unstubAllGlobals()
    }
  })

  it('counts several successes in one toast', async () => {
    const snippets = await uploadAttachments([new File(['x'], 'a.png'), new File(['x'], 'b.pdf')], async (file) => ({
      rel: `附件/${file.name}`,
    }))
    expect(snippets).toEqual(['![[附件/a.png]]', '![[附件/b.pdf]]'])
    expect(toasts()).toEqual([{ title: '已插入 2 个附件', description: '文件保存在 附件/ 目录', tone: 'success' }])
  })

  it('names a nameless pasted image and falls back to the default error text', async () => {
    await uploadAttachments([new File(['x'], '')], async () => Promise.reject(new Error('')))
    expect(toasts()).toEqual([{ title: '插入附件失败：剪贴板图片', description: '上传失败', tone: 'error' }])
  })

  it.each([
    [true, { title: '已复制双链', description: '[[Note]]', tone: 'success' }],
    [false, { title: '复制失败', description: '浏览器拒绝了剪贴板权限', tone: 'error' }],
  ])('copies the wiki link (clipboard allowed: %s)', async (allowed, expected) => {
    const writeText = vi.fn(() => (allowed ? Promise.resolve() : Promise.reject(new Error('denied'))))
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    await copyWikiLink('Note')
    expect(writeText).toHaveBeenCalledWith('[[Note]]')
    expect(toasts()).toEqual([expected])
  })
})
