import { act, fireEvent, render, screen } from '@testing-library/react'
import { createMemoryRouter, RouterProvider } from 'react-router-dom'
import '../../state/demo'
import { initialNotesState, useNotesStore } from '../../vault/notesStore'
import { PageOverlays } from '../PageOverlays'
import { initialUiState, useUiStore } from '../uiStore'
import { activateTab, openTab } from '../workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../workspaceStore'
import { initialShellFeeds, publishShellFeeds, useShellFeeds } from './feeds'
import { shellRoutes } from './ShellRouter'
import { registerTabView, type TabViewProps } from './tabViews'
import { setDraft } from '../workspaceOps'

// A bare editor in place of the rich one: these tests are about the frame around it.
function TextareaNoteView({ tab }: TabViewProps) {
  const content = useNotesStore((s) => s.notes.find((n) => n.id === tab.refId)?.content ?? '')
  const draft = useWorkspaceStore((s) => s.tabs.find((t) => t.id === tab.id)?.draft)
  const title = useNotesStore((s) => s.notes.find((n) => n.id === tab.refId)?.title ?? '')
  return <textarea aria-label={title} value={draft ?? content} onChange={(e) => setDraft(tab.id, e.target.value)} />
}
registerTabView('note', TextareaNoteView)

function renderAt(path: string) {
  const router = createMemoryRouter(shellRoutes, { initialEntries: [path] })
  render(
    <>
      <RouterProvider router={router} />
      <PageOverlays />
    </>,
  )
  return router
}

const ws = () => useWorkspaceStore.getState()
const firstNote = () => useNotesStore.getState().notes.find((n) => !n.trashedAt && n.type === 'note')!

beforeEach(() => {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useNotesStore.setState(initialNotesState(), true)
  useUiStore.setState(initialUiState(), true)
  useShellFeeds.setState(initialShellFeeds(), true)
})

describe('routes', () => {
  it('redirects the index to the home page', async () => {
    const router = renderAt('/')
    expect(await screen.findByRole('heading', { name: '知识空间' })).toBeInTheDocument()
    expect(router.state.location.pathname).toBe('/space')
  })

  it.each([
    ['/notes/nope', '笔记不存在或已删除'],
    ['/reader/nope', '文章不存在或已删除'],
  ])('%s toasts and goes home', async (path, message) => {
    const router = renderAt(path)
    expect(await screen.findByText(message)).toBeInTheDocument()
    expect(router.state.location.pathname).toBe('/space')
    expect(ws().tabs).toHaveLength(0)
  })

  it('waits for a loading vault before it decides a deep-linked note is missing', async () => {
    useWorkspaceStore.setState((s) => {
      s.vault = { mode: 'connecting' }
    })
    const router = renderAt('/notes/from-disk')
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)))
    expect(router.state.location.pathname).toBe('/notes/from-disk')
    act(() => {
      useNotesStore.setState((s) => {
        s.notes.push({ ...firstNote(), id: 'from-disk', title: '磁盘上的笔记' })
      })
      useWorkspaceStore.setState((s) => {
        s.vault = { mode: 'vault', root: '/v' }
      })
    })
    expect(await screen.findByRole('tab', { name: /磁盘上的笔记/ })).toBeInTheDocument()
    expect(ws().activeTabId).toBe('note:from-disk')
    expect(router.state.location.pathname).toBe('/notes/from-disk')
  })

  it('treats a trashed note as missing', async () => {
    const note = firstNote()
    useNotesStore.setState((s) => {
      s.notes.find((n) => n.id === note.id)!.trashedAt = '2026-01-01T00:00:00.000Z'
    })
    renderAt(`/notes/${note.id}`)
    expect(await screen.findByText('笔记不存在或已删除')).toBeInTheDocument()
  })

  it.each([
    ['/harness', 'task:default', '/tasks'],
    ['/agent/harness', 'task:default', '/tasks'],
    ['/tasks/t1', 'task:t1', '/tasks/t1'],
    ['/workspaces/t1', 'workspace:t1', '/workspaces/t1'],
    ['/agent/tools', 'tools:default', '/agent/tools'],
    ['/agent/anything', 'skills:default', '/agent/skills'],
    ['/approvals', 'approval:default', '/approvals'],
    ['/settings', 'settings:default', '/settings'],
  ])('%s opens %s at %s', async (path, tabId, finalPath) => {
    const router = renderAt(path)
    await screen.findByRole('tablist', { name: '标签页' })
    expect(ws().activeTabId).toBe(tabId)
    expect(router.state.location.pathname).toBe(finalPath)
  })

  it('names graph and schedule tabs after a known project, and after the kind otherwise', async () => {
    publishShellFeeds({ projects: [{ path: 'Projects/Alpha', name: 'Alpha' }] })
    renderAt('/graph/Projects%2FAlpha')
    expect(await screen.findByRole('tab', { name: /Alpha · 知识关系/ })).toBeInTheDocument()
    act(() => {
      openTab('schedule', 'Projects/Beta', undefined)
    })
    expect(ws().tabs.map((t) => t.refId)).toEqual(['Projects/Alpha', 'Projects/Beta'])
  })

  it('shows the missing-page notice for unknown locations without tabs', async () => {
    const router = renderAt('/no/such/page')
    expect(await screen.findByText('页面不存在')).toBeInTheDocument()
    expect(screen.getByText('这个地址没有对应的页面。返回知识空间继续工作。')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: '返回知识空间' }))
    expect(await screen.findByRole('heading', { name: '知识空间' })).toBeInTheDocument()
    expect(router.state.location.pathname).toBe('/space')
  })
})

describe('the location follows the active tab', () => {
  it('moves to the route of a tab activated from anywhere', async () => {
    const note = firstNote()
    const router = renderAt(`/notes/${note.id}`)
    await screen.findByRole('tab', { name: note.title })
    act(() => {
      openTab('settings')
    })
    expect(router.state.location.pathname).toBe('/settings')
    act(() => activateTab(`note:${note.id}`))
    expect(router.state.location.pathname).toBe(`/notes/${note.id}`)
  })

  it('leaves the location of the last tab once it is closed', async () => {
    const router = renderAt('/settings')
    await screen.findByRole('tablist', { name: '标签页' })
    fireEvent.click(screen.getByRole('button', { name: '关闭标签' }))
    await screen.findByRole('heading', { name: '知识空间' })
    expect(router.state.location.pathname).toBe('/space')
  })

  it('lets a restored active tab take over the home location', async () => {
    openTab('approval')
    const router = renderAt('/space')
    await screen.findByRole('tab')
    expect(router.state.location.pathname).toBe('/approvals')
  })
})

describe('tabs', () => {
  it('keeps a failing view inside its own tab', async () => {
    registerTabView('workspace', () => {
      throw new Error('boom')
    })
    vi.spyOn(console, 'error').mockImplementation(() => {})
    openTab('approval')
    openTab('workspace', 't1', 'Broken')
    renderAt('/workspaces/t1')
    expect(await screen.findByText('标签页加载失败')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('tab', { name: /待审批/ }))
    expect(screen.queryByText('标签页加载失败')).not.toBeInTheDocument()
    expect(screen.getByText('待审批', { selector: '.quob-empty__title' })).toBeInTheDocument()
  })

  it('closes with Delete, middle click and the context menu, which disables "关闭右侧" on the last tab', async () => {
    for (const kind of ['approval', 'settings', 'skills'] as const) openTab(kind)
    renderAt('/agent/skills')
    const tab = (name: RegExp) => screen.getByRole('tab', { name })
    await screen.findAllByRole('tab')
    fireEvent.contextMenu(tab(/Skills 管理/))
    expect(screen.getByRole('menuitem', { name: '关闭右侧' })).toBeDisabled()
    fireEvent.click(screen.getByRole('menuitem', { name: '关闭其他' }))
    expect(ws().tabs.map((t) => t.kind)).toEqual(['skills'])
    act(() => {
      openTab('approval')
    })
    fireEvent.keyDown(tab(/待审批/), { key: 'Delete' })
    expect(ws().tabs.map((t) => t.kind)).toEqual(['skills'])
    fireEvent(tab(/Skills 管理/), new MouseEvent('auxclick', { bubbles: true, button: 1 }))
    expect(ws().tabs).toHaveLength(0)
    expect(await screen.findByText('知识空间 · 没有打开的笔记')).toBeInTheDocument()
  })

  it('moves between tabs with the arrow keys and opens one with Enter', async () => {
    openTab('approval')
    openTab('settings')
    const router = renderAt('/settings')
    await screen.findByRole('tablist', { name: '标签页' })
    const strip = screen.getByRole('tablist', { name: '标签页' })
    const [approvals, settings] = Array.from(strip.querySelectorAll<HTMLElement>('[role="tab"]'))
    settings.focus()
    fireEvent.keyDown(settings, { key: 'ArrowLeft' })
    expect(document.activeElement).toBe(approvals)
    fireEvent.keyDown(approvals, { key: 'Enter' })
    expect(ws().activeTabId).toBe('approval:default')
    expect(router.state.location.pathname).toBe('/approvals')
  })

  it('marks a dirty tab and shows the note title it follows', async () => {
    const note = firstNote()
    renderAt(`/notes/${note.id}`)
    await screen.findByRole('tab', { name: note.title })
    act(() => {
      useNotesStore.setState((s) => {
        s.notes.find((n) => n.id === note.id)!.title = 'Renamed note'
      })
      useWorkspaceStore.setState((s) => {
        s.tabs[0].dirty = true
      })
    })
    expect(screen.getByRole('tab', { name: /Renamed note/ })).toBeInTheDocument()
    expect(screen.getByLabelText('有未保存改动')).toBeInTheDocument()
  })
})

describe('rail', () => {
  it('shows task and approval counts, capped at 9+, and highlights the item of the location', async () => {
    publishShellFeeds({ busyTaskCount: 3, pendingApprovalCount: 12 })
    renderAt('/approvals')
    const approvals = await screen.findByRole('button', { name: '待审批操作' })
    expect(approvals).toHaveTextContent('9+')
    expect(approvals.querySelector('.shell-rail__badge--warning')).not.toBeNull()
    expect(approvals).toHaveAttribute('aria-current', 'page')
    expect(screen.getByRole('button', { name: '任务记录' })).toHaveTextContent('3')
    act(() => publishShellFeeds({ busyTaskCount: 0 }))
    expect(screen.getByRole('button', { name: '任务记录' })).toHaveTextContent('')
  })
})

describe('shortcuts', () => {
  it('Ctrl+W closes the active tab, but not while typing in an editor', async () => {
    const note = firstNote()
    const router = renderAt(`/notes/${note.id}`)
    const editor = await screen.findByRole('textbox', { name: note.title })
    fireEvent.keyDown(editor, { key: 'w', ctrlKey: true })
    expect(ws().tabs).toHaveLength(1)
    fireEvent.keyDown(window, { key: 'W', ctrlKey: true })
    expect(ws().tabs).toHaveLength(0)
    await screen.findByRole('heading', { name: '知识空间' })
    expect(router.state.location.pathname).toBe('/space')
  })

  it.each([
    [{ key: 'b', ctrlKey: true }, () => ws().layout.explorerOpen, false],
    [{ key: 'J', metaKey: true }, () => ws().layout.rightOpen && ws().layout.rightSection === 'agent', true],
    [{ key: 'p', ctrlKey: true }, () => useUiStore.getState().paletteOpen, true],
  ])('%o', async (keys, read, expected) => {
    renderAt('/space')
    await screen.findByRole('heading', { name: '知识空间' })
    const event = new KeyboardEvent('keydown', { ...keys, bubbles: true, cancelable: true })
    window.dispatchEvent(event)
    expect(read()).toBe(expected)
    expect(event.defaultPrevented).toBe(true)
  })

  it('leaves a key to the focused editor that already acted on it, and Escape closes the palette', async () => {
    const note = firstNote()
    renderAt(`/notes/${note.id}`)
    const editor = await screen.findByRole('textbox', { name: note.title })
    editor.addEventListener('keydown', (event) => event.preventDefault())
    fireEvent.keyDown(editor, { key: 'b', ctrlKey: true })
    expect(ws().layout.explorerOpen).toBe(true)
    act(() => useUiStore.setState({ paletteOpen: true }))
    fireEvent.keyDown(window, { key: 'Escape' })
    expect(useUiStore.getState().paletteOpen).toBe(false)
  })

  it('Ctrl+S saves the draft of the active note; Ctrl+Shift+N adds a folder and starts renaming it', async () => {
    const note = firstNote()
    renderAt(`/notes/${note.id}`)
    const editor = await screen.findByRole('textbox', { name: note.title })
    fireEvent.change(editor, { target: { value: 'typed text' } })
    expect(ws().tabs[0].dirty).toBe(true)
    fireEvent.keyDown(editor, { key: 's', ctrlKey: true })
    expect(ws().tabs[0].dirty).toBe(false)
    expect(useNotesStore.getState().notes.find((n) => n.id === note.id)!.content).toBe('typed text')
    expect(await screen.findByText('已保存')).toBeInTheDocument()

    const folders = useNotesStore.getState().folders.length
    fireEvent.keyDown(window, { key: 'N', ctrlKey: true, shiftKey: true })
    const created = useNotesStore.getState().folders.at(-1)!
    expect(useNotesStore.getState().folders).toHaveLength(folders + 1)
    expect(created.parentId).toBe(note.folderId)
    expect(useUiStore.getState().renamingNodeId).toBe(created.id)
    expect(await screen.findByText('已新建文件夹')).toBeInTheDocument()
  })
})
