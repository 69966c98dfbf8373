import { fireEvent, render, screen } from '@testing-library/react'
import '../state/demo'
import { PageOverlays } from '../app/PageOverlays'
import { initialUiState, useUiStore } from '../app/uiStore'
import { openTab } from '../app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { initialNotesState, useNotesStore } from '../vault/notesStore'
import { SettingsPage } from './SettingsPage'

beforeEach(() => {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useNotesStore.setState(initialNotesState(), true)
  useUiStore.setState(initialUiState(), true)
})

function renderPage() {
  render(
    <>
      <SettingsPage />
      <PageOverlays />
    </>,
  )
}

describe('the settings page', () => {
  it('sets the appearance preferences, the editor mode also on the active note tab', () => {
    openTab('note', 'n1', 'n1', undefined, undefined, 'preview')
    renderPage()
    fireEvent.click(screen.getByRole('tab', { name: '深色' }))
    fireEvent.click(screen.getByRole('tab', { name: '编辑' }))
    fireEvent.click(screen.getByRole('tablist', { name: '实时预览' }).querySelector('[title="关"]')!)
    const ws = useWorkspaceStore.getState()
    expect([ws.theme, ws.editorMode, ws.editorModeVersion, ws.tabs[0].mode, ws.livePreview]).toEqual(['dark', 'edit', 2, 'edit', false])
  })

  it('resets the demonstration data after a confirmation in browser-storage mode', async () => {
    const [first] = useNotesStore.getState().notes
    useNotesStore.setState((s) => {
      s.notes = s.notes.slice(1)
    })
    renderPage()
    expect(screen.getByText('这是静态演示模式：数据保存在浏览器本地存储中，不会写入真实文件系统。')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: '重置' }))
    const dialog = screen.getByRole('dialog', { name: '重置演示数据？' })
    expect(dialog).toHaveTextContent('所有本地修改会被清空。')
    fireEvent.click(dialog.querySelector('.quob-button--danger')!)
    expect(await screen.findByText('已重置')).toBeInTheDocument()
    expect(useNotesStore.getState().notes[0].id).toBe(first.id)
  })

  it('offers no reset in local-file mode', () => {
    useWorkspaceStore.setState({ vault: { mode: 'vault', root: '/v' } })
    vi.stubGlobal('fetch', vi.fn(() => new Promise(() => {})))
    renderPage()
    expect(screen.getByRole('button', { name: '重置' })).toBeDisabled()
    expect(screen.getByText('本地文件模式下不可用：请直接在知识库目录中管理 .md 文件，避免误删真实笔记。')).toBeInTheDocument()
    expect(screen.getByText('正在读取知识库路径…')).toBeInTheDocument()
    vi.unstubAllGlobals()
  })
})
