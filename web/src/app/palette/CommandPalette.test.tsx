import { Network } from 'lucide-react'
import { act, fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, describe, expect, it } from 'vitest'
import { openPalette, resetUi } from '../uiOps'
import { useUiStore } from '../uiStore'
import { resetWorkspace, setTheme, setVault } from '../workspaceOps'
import { useWorkspaceStore } from '../workspaceStore'
import { hydrateFromVault, resetNotes, titleFromPath, useNotesStore, type VaultFile } from '../../vault'
import { CommandPalette } from './CommandPalette'
import { registerPaletteCommands } from './commands'

const file = (id: string, path: string, content = ''): VaultFile => ({ id, path, title: titleFromPath(path), content, meta: {}, mtimeMs: 1 })

beforeEach(() => {
  resetNotes()
  resetWorkspace()
  resetUi()
  hydrateFromVault([
    file('n1', 'Inbox/偏好设置.md'),
    file('n2', 'Knowledge/Agent.md', '正文提到设置项'),
    file('n3', 'Knowledge/Other.md', 'nothing'),
    ...Array.from({ length: 6 }, (_, i) => file(`r${i}`, `Inbox/Recent ${i}.md`)),
  ])
})

function show(query = '') {
  act(() => openPalette(query))
  render(<CommandPalette />)
  return screen.getByRole('combobox', { name: '命令面板搜索' })
}

/** Group headings and entries as the list shows them, the highlighted one starred. */
function listing(): string[] {
  const list = screen.getByRole('listbox')
  return [...list.querySelectorAll('.palette__group, [role="option"]')].map((el) =>
    el.getAttribute('role') === 'option' ? `${el.getAttribute('aria-selected') === 'true' ? '*' : ''}${el.querySelector('.palette__label')?.textContent}` : `# ${el.textContent}`,
  )
}

describe('the entry list', () => {
  it('lists the recently opened notes, then every command, for an empty query', () => {
    useNotesStore.setState((s) => {
      for (const note of s.notes) {
        const i = note.id.startsWith('r') ? Number(note.id.slice(1)) : -1
        if (i >= 0) note.lastOpenedAt = `2026-01-0${i + 1}T00:00:00.000Z`
      }
    })
    show()
    const entries = listing()
    expect(entries.slice(0, 6)).toEqual(['# 最近打开', '*Recent 5', 'Recent 4', 'Recent 3', 'Recent 2', 'Recent 1'])
    expect(entries.slice(6)).toEqual([
      '# 操作',
      '新建笔记',
      '新建画板',
      '导入 Excalidraw 画板',
      '新建文件夹',
      '清理未引用附件…',
      '剪藏网页…',
      '# 导航',
      '打开设置',
      '# 操作',
      '切换到深色主题',
      '重置演示数据',
    ])
  })

  it('finds notes and commands for a query, grouped', () => {
    show('设置')
    expect(listing()).toEqual(['# 笔记', '*偏好设置', 'Agent', '# 导航', '打开设置'])
  })

  it('offers clipping first for a bare domain name', () => {
    show('example.com/post')
    expect(listing()[0]).toBe('# 剪藏')
    expect(listing()[1]).toBe('*剪藏网页：example.com/post')
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'Enter' })
    expect(useUiStore.getState()).toMatchObject({ paletteOpen: false, clipDialogOpen: true, clipDialogUrl: 'example.com/post' })
  })

  it('leaves out the demonstration reset with a real vault and follows the theme', () => {
    setVault({ mode: 'vault', root: '/v' })
    setTheme('dark')
    show('主题')
    expect(listing()).toEqual(['# 导航', '*打开设置', '# 操作', '切换到浅色主题'])
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'ArrowDown' })
    fireEvent.keyDown(screen.getByRole('combobox'), { key: 'Enter' })
    expect(useWorkspaceStore.getState().theme).toBe('light')
  })

  it('places commands of later features at their slot in the table', () => {
    const remove = registerPaletteCommands(() => [
      { id: 'graph', label: '打开知识关系图', group: '导航', keywords: 'graph 图谱 关系', icon: Network, run: () => {} },
    ])
    show('打开')
    expect(listing()).toEqual(['# 导航', '*打开知识关系图', '打开设置'])
    remove()
  })

  it('shows when nothing matches', () => {
    show('zzzqqq')
    expect(screen.getByText('没有匹配结果')).toBeInTheDocument()
  })
})

describe('keys and pointer', () => {
  it('takes the focus as it opens, so keys typed at once reach the query and not the editor', () => {
    const editor = document.createElement('textarea')
    document.body.append(editor)
    editor.focus()
    const input = show()
    expect(document.activeElement).toBe(input)
    editor.remove()
  })

  it('wraps the highlight both ways and resets it when typing', () => {
    const input = show('打开')
    expect(listing()).toEqual(['# 导航', '*打开设置'])
    fireEvent.keyDown(input, { key: 'ArrowDown' })
    expect(listing()).toEqual(['# 导航', '*打开设置'])
    fireEvent.change(input, { target: { value: '新建' } })
    expect(listing().filter((e) => e.startsWith('*'))).toEqual(['*新建笔记'])
    fireEvent.keyDown(input, { key: 'ArrowUp' })
    expect(listing().filter((e) => e.startsWith('*'))).toEqual(['*新建文件夹'])
    fireEvent.keyDown(input, { key: 'ArrowDown' })
    expect(listing().filter((e) => e.startsWith('*'))).toEqual(['*新建笔记'])
    expect(useUiStore.getState().paletteQuery).toBe('新建')
  })

  it('opens a note with Enter and closes, but leaves an Enter that ends a composition alone', () => {
    const input = show('agent')
    fireEvent.keyDown(input, { key: 'Enter', isComposing: true })
    expect(useUiStore.getState().paletteOpen).toBe(true)
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(useWorkspaceStore.getState().activeTabId).toBe('note:n2')
    expect(useUiStore.getState().paletteOpen).toBe(false)
  })

  it('runs a clicked entry, and a press on the backdrop closes', () => {
    show('文件夹')
    fireEvent.mouseEnter(screen.getByRole('option', { name: /新建文件夹/ }))
    expect(listing().find((e) => e.startsWith('*'))).toBe('*新建文件夹')
    fireEvent.click(screen.getByRole('option', { name: /新建文件夹/ }))
    expect(useUiStore.getState().renamingNodeId).toMatch(/^folder_/)
    expect(useUiStore.getState().paletteOpen).toBe(false)
    act(() => openPalette())
    fireEvent.mouseDown(document.querySelector('.palette-backdrop')!)
    expect(useUiStore.getState().paletteOpen).toBe(false)
  })
})
