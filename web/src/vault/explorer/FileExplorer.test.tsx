import { act, fireEvent, render, screen, within } from '@testing-library/react'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { publishShellFeeds, initialShellFeeds } from '../../app/shell/feeds'
import { ContextMenuHost } from '../../app/ui/ContextMenu'
import { resetUi, runConfirm, startRename } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { resetWorkspace } from '../../app/workspaceOps'
import { hydrateFromVault, resetNotes, titleFromPath, useNotesStore, type VaultFile } from '../index'
import { useTrashStore } from '../trash/trashStore'
import { FileExplorer } from './FileExplorer'
import { FOLDER_DRAG_TYPE, NOTE_DRAG_TYPE } from './explorerOps'

vi.stubGlobal('fetch', vi.fn(async () => ({ ok: false, status: 404, text: async () => '' })))

const file = (id: string, path: string, content = ''): VaultFile => ({ id, path, title: titleFromPath(path), content, meta: {}, mtimeMs: 1_700_000_000_000 })

beforeEach(() => {
  resetNotes()
  resetWorkspace()
  resetUi()
  publishShellFeeds(initialShellFeeds())
  hydrateFromVault(
    [
      file('a', 'Inbox/Alpha.md', '见 [[Beta]] #agent'),
      file('b', 'Knowledge/Beta.md'),
      file('c', 'Knowledge/Deep/Gamma.md'),
      file('d', 'Projects/Site/_sources/Raw.md'),
    ],
    ['Archive'],
  )
})

const notes = () => useNotesStore.getState().notes
const folderId = (name: string) => useNotesStore.getState().folders.find((f) => f.name === name)!.id
const toasts = () => useUiStore.getState().toasts.map((t) => [t.title, t.description ?? '', t.tone])
const row = (name: string) => screen.getByRole('treeitem', { name })

function renderExplorer() {
  return render(
    <>
      <FileExplorer />
      <ContextMenuHost />
    </>,
  )
}

function drag(source: HTMLElement, target: HTMLElement) {
  const store = new Map<string, string>()
  const dataTransfer = {
    setData: (type: string, value: string) => store.set(type, value),
    getData: (type: string) => store.get(type) ?? '',
    get types() {
      return [...store.keys()]
    },
    effectAllowed: 'all',
    dropEffect: 'none',
  }
  fireEvent.dragStart(source, { dataTransfer })
  fireEvent.dragOver(target, { dataTransfer })
  fireEvent.drop(target, { dataTransfer })
}

describe('dragging onto folders', () => {
  it('moves a note into another folder, and onto its own folder changes nothing', () => {
    renderExplorer()
    drag(row('Alpha'), row('Inbox'))
    expect(toasts()).toEqual([])
    drag(row('Alpha'), row('Archive'))
    expect(notes().find((n) => n.id === 'a')?.path).toBe('Archive/Alpha.md')
    expect(toasts()).toEqual([['已移动到「Archive」', 'Alpha', 'success']])
  })

  it('refuses a folder dropped onto its own child, and moves it elsewhere', () => {
    renderExplorer()
    drag(row('Knowledge'), row('Deep'))
    expect(toasts()).toEqual([['无法移动文件夹', '不能移动到自己的子文件夹中。', 'error']])
    drag(row('Knowledge'), row('Archive'))
    expect(notes().find((n) => n.id === 'c')?.path).toBe('Archive/Knowledge/Deep/Gamma.md')
    expect(toasts()[1]).toEqual(['已移动「Knowledge」', '', 'success'])
  })

  it('lets notes and folders other than the inbox be dragged, with their own data types', () => {
    renderExplorer()
    expect(row('Inbox')).toHaveAttribute('draggable', 'false')
    const types: string[] = []
    const dataTransfer = { setData: (type: string) => types.push(type), effectAllowed: '' }
    fireEvent.dragStart(row('Alpha'), { dataTransfer })
    fireEvent.dragStart(row('Archive'), { dataTransfer })
    expect(types).toEqual([NOTE_DRAG_TYPE, FOLDER_DRAG_TYPE])
  })

  it('asks before a move that cuts links across scopes', () => {
    publishShellFeeds({ projects: [{ path: 'Projects/Site', name: 'Site' }] })
    hydrateFromVault([file('a', 'Inbox/Alpha.md', '见 [[Beta]]'), file('b', 'Knowledge/Beta.md', '回到 [[Alpha]]'), file('p', 'Projects/Site/Plan.md')], ['Archive'])
    renderExplorer()
    drag(row('Alpha'), row('Site'))
    const ask = useUiStore.getState().confirmState!
    expect([ask.title, ask.confirmLabel]).toEqual(['移动到「Site」会切断 2 条知识关系', '仍然移动'])
    expect(notes().find((n) => n.id === 'a')?.path).toBe('Inbox/Alpha.md')
    act(() => runConfirm())
    expect(notes().find((n) => n.id === 'a')?.path).toBe('Projects/Site/Alpha.md')
    // Inside one scope links keep resolving: no question.
    drag(row('Beta'), row('Archive'))
    expect(useUiStore.getState().confirmState).toBeNull()
  })
})

describe('inline rename', () => {
  it.each<[string, (input: HTMLElement) => void, string]>([
    ['Enter commits the trimmed text', (input) => {
      fireEvent.change(input, { target: { value: '  Omega  ' } })
      fireEvent.keyDown(input, { key: 'Enter' })
    }, 'Omega'],
    ['Enter and Escape that an input method takes while composing change nothing', (input) => {
      fireEvent.change(input, { target: { value: 'Omega' } })
      fireEvent.keyDown(input, { key: 'Enter', isComposing: true })
      fireEvent.keyDown(input, { key: 'Escape', keyCode: 229 })
      expect(input).toBeInTheDocument()
      fireEvent.keyDown(input, { key: 'Enter' })
    }, 'Omega'],
    ['Escape cancels', (input) => {
      fireEvent.change(input, { target: { value: 'Omega' } })
      fireEvent.keyDown(input, { key: 'Escape' })
    }, 'Alpha'],
    ['empty text cancels', (input) => {
      fireEvent.change(input, { target: { value: '   ' } })
      fireEvent.keyDown(input, { key: 'Enter' })
    }, 'Alpha'],
    ['leaving the field commits a changed name', (input) => {
      fireEvent.change(input, { target: { value: 'Omega' } })
      fireEvent.blur(input)
    }, 'Omega'],
  ])('%s', (_name, act_, title) => {
    renderExplorer()
    act(() => startRename('a'))
    const input = screen.getByRole('textbox', { name: '重命名' })
    expect(input).toHaveValue('Alpha')
    expect(row('Alpha')).toHaveAttribute('draggable', 'false')
    act_(input)
    expect(useUiStore.getState().renamingNodeId).toBeNull()
    expect(notes().find((n) => n.id === 'a')?.title).toBe(title)
  })

  it('a taken name gets the next free number, and a click in the field does not open the note', () => {
    hydrateFromVault([file('a', 'Inbox/Alpha.md'), file('x', 'Inbox/Omega.md')])
    renderExplorer()
    act(() => startRename('a'))
    const input = screen.getByRole('textbox', { name: '重命名' })
    fireEvent.click(input)
    fireEvent.change(input, { target: { value: 'omega' } })
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(notes().find((n) => n.id === 'a')?.path).toBe('Inbox/omega 2.md')
    expect(useUiStore.getState().toasts).toEqual([])
  })
})

describe('menus', () => {
  const menuLabels = () => within(screen.getByRole('menu')).getAllByRole('menuitem').map((b) => `${b.textContent}${(b as HTMLButtonElement).disabled ? ' (off)' : ''}`)

  it('offers no rename, move or delete on the inbox', () => {
    renderExplorer()
    fireEvent.contextMenu(row('Inbox'))
    expect(menuLabels()).toEqual(['新建笔记', '新建画板', '新建子文件夹', '重命名 (off)', '移动到… (off)', '删除文件夹 (off)'])
  })

  it('moves a note through its picker, which lists every other folder indented by depth', () => {
    renderExplorer()
    fireEvent.contextMenu(row('Beta'))
    fireEvent.click(screen.getByRole('menuitem', { name: '移动到…' }))
    expect(menuLabels()).toEqual(['← 返回', 'Inbox', '\u3000Deep', 'Projects', '\u3000Site', '\u3000\u3000_sources', 'Archive'])
    fireEvent.click(screen.getByRole('menuitem', { name: '← 返回' }))
    expect(menuLabels()[0]).toBe('打开')
    fireEvent.click(screen.getByRole('menuitem', { name: '移动到…' }))
    fireEvent.click(screen.getByRole('menuitem', { name: 'Archive' }))
    expect(screen.queryByRole('menu')).toBeNull()
    expect(notes().find((n) => n.id === 'b')?.path).toBe('Archive/Beta.md')
  })

  it('lists a folder\'s targets without itself or its subtree, the current parent disabled', () => {
    renderExplorer()
    fireEvent.contextMenu(row('Deep'))
    fireEvent.click(screen.getByRole('menuitem', { name: '移动到…' }))
    expect(menuLabels()).toEqual(['← 返回', '移动到根目录', 'Inbox', 'Knowledge当前位置 (off)', 'Projects', '\u3000Site', '\u3000\u3000_sources', 'Archive'])
  })

  it('the background menu creates a root folder and starts renaming it', () => {
    renderExplorer()
    fireEvent.contextMenu(screen.getByRole('tree'))
    fireEvent.click(screen.getByRole('menuitem', { name: '新建文件夹（根目录）' }))
    const created = useNotesStore.getState().folders.find((f) => f.name === '新建文件夹')!
    expect(created.parentId).toBeNull()
    expect(useUiStore.getState().renamingNodeId).toBe(created.id)
  })
})

describe('the pane', () => {
  it('counts trashed notes and batches in the trash section and lists both', () => {
    hydrateFromVault([file('a', 'Inbox/Alpha.md'), { ...file('t', '_trash/b1/Old/Gone.md'), meta: { trashed: true } }])
    renderExplorer()
    // Set after mounting: in browser-storage mode the pane clears the service's list.
    act(() => useTrashStore.setState({ batches: [{ id: 'b1', originalPath: 'Old', files: 3, notes: 1 }] }))
    const header = screen.getByRole('button', { name: /回收站/ })
    expect(header).toHaveTextContent('2')
    fireEvent.click(header)
    expect(screen.getByText('Gone')).toHaveAttribute('title', '_trash/b1/Old/Gone.md')
    expect(screen.getByText('删掉的文件夹')).toBeInTheDocument()
    expect(screen.getByText('Old').closest('li')).toHaveAttribute('title', 'Old · 3 个文件 · 1 篇笔记')
    expect(screen.getByRole('button', { name: '整批恢复' })).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: '清空回收站' }))
    expect(useUiStore.getState().confirmState?.title).toBe('清空回收站（1 篇笔记 / 1 个文件夹）？')
  })

  it('marks source folders and opens the palette from a tag chip', () => {
    renderExplorer()
    expect(within(row('_sources')).getByText('源')).toHaveAttribute('title', '源材料目录 · Agent 只读；把源移到这里即可整理')
    expect(within(row('Site')).queryByText('源')).toBeNull()
    fireEvent.click(screen.getByRole('button', { name: /标签/ }))
    fireEvent.click(screen.getByRole('button', { name: /agent/ }))
    expect(useUiStore.getState()).toMatchObject({ paletteOpen: true, paletteQuery: '#agent' })
  })

  it('walks the visible rows with the arrow keys and folds folders with left and right', () => {
    renderExplorer()
    row('Inbox').focus()
    fireEvent.keyDown(row('Inbox'), { key: 'ArrowDown' })
    expect(document.activeElement).toBe(row('Alpha'))
    fireEvent.keyDown(row('Alpha'), { key: 'ArrowDown' })
    expect(document.activeElement).toBe(row('Knowledge'))
    fireEvent.keyDown(row('Knowledge'), { key: 'ArrowLeft' })
    expect(screen.queryByRole('treeitem', { name: 'Deep' })).toBeNull()
    fireEvent.keyDown(row('Knowledge'), { key: 'ArrowLeft' })
    fireEvent.keyDown(row('Knowledge'), { key: 'ArrowRight' })
    expect(row('Deep')).toBeInTheDocument()
    fireEvent.keyDown(row('Knowledge'), { key: 'ArrowUp' })
    expect(document.activeElement).toBe(row('Alpha'))
    fireEvent.keyDown(row('Alpha'), { key: 'F2' })
    expect(useUiStore.getState().renamingNodeId).toBe('a')
  })

  it('folds a folder from the keyboard and opens a note with Enter', () => {
    renderExplorer()
    fireEvent.keyDown(row('Knowledge'), { key: 'Enter' })
    expect(useNotesStore.getState().folders.find((f) => f.id === folderId('Knowledge'))?.collapsed).toBe(true)
    expect(screen.queryByRole('treeitem', { name: 'Beta' })).toBeNull()
    fireEvent.keyDown(row('Alpha'), { key: 'Enter' })
    expect(row('Alpha')).toHaveAttribute('aria-selected', 'true')
  })
})

describe('a big tree', () => {
  const many = Array.from({ length: 300 }, (_, i) => file(`n${i}`, `Big/Note ${String(i).padStart(3, '0')}.md`))

  it('draws only the rows in view, and still reaches the rest by keyboard and rename', () => {
    resetNotes()
    hydrateFromVault(many, [])
    renderExplorer()
    const drawn = screen.getAllByRole('treeitem')
    expect(drawn.length).toBeLessThan(80)
    expect(screen.queryByRole('treeitem', { name: 'Note 299' })).toBeNull()
    expect(screen.getByRole('tree')).toHaveStyle({ height: `${(300 + useNotesStore.getState().folders.length) * 27}px` })

    const edge = drawn.at(-1)!
    edge.focus()
    fireEvent.keyDown(edge, { key: 'ArrowDown' })
    const next = `Note ${String(Number(edge.getAttribute('aria-label')!.slice(5)) + 1).padStart(3, '0')}`
    expect(document.activeElement).toBe(row(next))
    expect(row(next)).toHaveAttribute('aria-level', '2')

    act(() => startRename('n299'))
    expect(within(row('Note 299')).getByRole('textbox', { name: '重命名' })).toHaveValue('Note 299')
  })
})
