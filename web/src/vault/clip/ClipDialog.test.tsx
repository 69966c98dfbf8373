import { act, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { openClipDialog, resetUi } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { resetWorkspace, setVault } from '../../app/workspaceOps'
import { useWorkspaceStore } from '../../app/workspaceStore'
import { hydrateFromVault, resetNotes } from '../index'
import { ClipDialog } from './ClipDialog'

type Reply = { status: number; body: unknown }
let replies: Record<string, Reply>
const posted: { url: string; allowStub: boolean }[] = []

beforeEach(() => {
  resetUi()
  resetWorkspace()
  resetNotes()
  posted.length = 0
  replies = {}
  setVault({ mode: 'vault', root: '/v' })
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      const body = JSON.parse(String(init.body)) as { url: string; allowStub: boolean }
      posted.push(body)
      const reply = replies[`${body.url} ${body.allowStub}`] ?? { status: 502, body: { error: '抓取失败', code: 'fetch_failed' } }
      return { ok: reply.status < 300, status: reply.status, text: async () => JSON.stringify(reply.body) }
    }),
  )
})

const clipped = (id: string, title: string) => ({
  status: 200,
  body: { note: { id, path: `Inbox/Clips/${title}.md`, title, content: '正文', meta: { type: 'article', url: 'x' }, mtimeMs: 9 }, warnings: [] },
})

function openWith(text: string) {
  act(() => openClipDialog())
  render(<ClipDialog />)
  fireEvent.change(screen.getByLabelText(/网页地址/), { target: { value: text } })
}

const start = () => fireEvent.click(screen.getByRole('button', { name: /^剪藏/ }))
const toastTitles = () => useUiStore.getState().toasts.map((t) => `${t.title}|${t.description ?? ''}`)

describe('the clip dialog', () => {
  it('refuses more than 20 addresses without fetching any', () => {
    openWith(Array.from({ length: 21 }, (_, i) => `https://site${i}.com/a`).join('\n'))
    expect(screen.getByText('21 个网址')).toBeInTheDocument()
    expect(screen.getByText('一次最多 20 个网址，请删掉多余的再提交。')).toBeInTheDocument()
    start()
    expect(screen.getByRole('alert')).toHaveTextContent('一次最多剪藏 20 个网址，请分批提交')
    expect(posted).toEqual([])
  })

  it('explains when nothing in the text is an address', () => {
    openWith('不是网址')
    start()
    expect(screen.getByRole('alert').textContent).toMatch(/^没有识别出有效网址。请输入完整网址，例如 https:\/\//)
  })

  it('marks an address clipped before and offers the existing note', async () => {
    hydrateFromVault([{ id: 'old', path: 'Inbox/Clips/Old.md', title: 'Old', content: '', meta: {}, mtimeMs: 1 }])
    replies['https://a.com/x false'] = { status: 409, body: { error: '已经剪藏过', existing: { id: 'old' } } }
    openWith('https://a.com/x')
    start()
    await screen.findByText('这个网址已经剪藏过')
    fireEvent.click(screen.getByRole('button', { name: '打开已有' }))
    expect(useWorkspaceStore.getState().activeTabId).toBe('note:old')
    expect(useUiStore.getState().clipDialogOpen).toBe(false)
  })

  it('keeps going past a failure, then saves the stub-capable failures as to-read notes', async () => {
    replies['https://a.com/ false'] = clipped('n1', 'A 文章')
    replies['https://b.com/ false'] = { status: 504, body: { error: '抓取超时', code: 'timeout', canStub: true } }
    replies['https://c.com/ false'] = { status: 500, body: {} }
    replies['https://b.com/ true'] = clipped('n2', 'b.com 待读')
    openWith('- a.com, b.com\nc.com')
    start()
    await screen.findByText('抓取超时')
    expect(screen.getByText('抓取失败（HTTP 500）')).toBeInTheDocument()
    expect(toastTitles()).toEqual(['剪藏完成|1 篇已剪藏 · 2 篇失败'])
    fireEvent.click(screen.getByRole('button', { name: '失败项存为待读（1）' }))
    await waitFor(() => expect(posted.at(-1)).toEqual({ url: 'https://b.com/', allowStub: true }))
    await screen.findByText('b.com 待读')
    expect(posted.map((p) => p.url)).toEqual(['https://a.com/', 'https://b.com/', 'https://c.com/', 'https://b.com/'])
    expect(screen.queryByRole('button', { name: '取消' })).toBeNull()
    expect(screen.getByRole('button', { name: '重新剪藏 3 个网址' })).toBeInTheDocument()
  })

  it('stops on request, marks what was left stopped, and continues it later', async () => {
    replies['https://b.com/ false'] = clipped('n2', 'B 文章')
    let slow = true
    const answer = vi.mocked(fetch).getMockImplementation()!
    vi.mocked(fetch).mockImplementation(async (url, init) => {
      if (slow && JSON.parse(String(init!.body)).url === 'https://a.com/') {
        return new Promise((_, reject) => init!.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))))
      }
      return answer(url, init)
    })
    openWith('a.com b.com')
    start()
    await screen.findByText('抓取中 0/2…')
    expect(screen.getByText('顺序抓取中，关闭对话框会停止剩余任务…')).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: '停止' }))
    await screen.findByRole('button', { name: '继续剩余（2）' })
    expect(screen.getAllByText('已停止')).toHaveLength(2)
    expect(toastTitles()).toEqual([])
    slow = false
    replies['https://a.com/ false'] = clipped('n1', 'A 文章')
    fireEvent.click(screen.getByRole('button', { name: '继续剩余（2）' }))
    await waitFor(() => expect(useUiStore.getState().clipDialogOpen).toBe(false))
    expect(toastTitles()).toEqual(['剪藏完成|2 篇已剪藏'])
    expect(useWorkspaceStore.getState().activeTabId).toBe('reader:n1')
  })

  it('opens the note and closes when every address was clipped', async () => {
    replies['https://a.com/ false'] = clipped('n1', 'A 文章')
    openWith('a.com')
    start()
    await waitFor(() => expect(useUiStore.getState().clipDialogOpen).toBe(false))
    expect(useWorkspaceStore.getState().activeTabId).toBe('reader:n1')
    expect(toastTitles()).toEqual(['已剪藏|A 文章'])
  })

  it('takes keys in the text area at once, not on the close button the dialog focuses first', async () => {
    act(() => openClipDialog('example.com'))
    render(<ClipDialog />)
    await act(async () => {})
    expect(document.activeElement).toBe(screen.getByLabelText(/网页地址/))
  })

  it('needs a local vault', () => {
    setVault({ mode: 'local' })
    openWith('a.com')
    expect(screen.getByText('剪藏需要本地知识库模式。请在桌面应用中使用；当前预览模式没有写盘能力。')).toBeInTheDocument()
    expect(screen.getByRole('button', { name: /^剪藏/ })).toBeDisabled()
  })
})
