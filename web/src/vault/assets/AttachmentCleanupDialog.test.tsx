import { act, fireEvent, render, screen } from '@testing-library/react'
import { beforeEach, expect, it, vi } from 'vitest'
import { openAttachmentCleanup, resetUi } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { AttachmentCleanupDialog } from './AttachmentCleanupDialog'

let replies: Record<string, { status: number; body: unknown }[]>
const posted: unknown[] = []

beforeEach(() => {
  resetUi()
  posted.length = 0
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      if (init.body) posted.push(JSON.parse(String(init.body)))
      const reply = replies[`${init.method ?? 'GET'} ${url}`].shift()!
      return { ok: reply.status < 300, status: reply.status, text: async () => JSON.stringify(reply.body) }
    }),
  )
})

const scan = {
  total: 3,
  scanned: { notes: 12, assets: 7 },
  orphans: [
    { path: '附件/big.png', name: 'big.png', size: 3 * 1024 * 1024 },
    { path: '附件/small.pdf', name: 'small.pdf', size: 2048 },
  ],
}

function open() {
  act(() => openAttachmentCleanup())
  render(<AttachmentCleanupDialog />)
}

it('retries a failed scan, lists the largest orphans selected, and moves the chosen ones', async () => {
  replies = {
    'GET /api/assets/orphans': [{ status: 500, body: {} }, { status: 200, body: scan }],
    'POST /api/assets/orphans/trash': [{ status: 200, body: { batch: { id: 'b', files: 1 }, moved: 1 } }],
  }
  open()
  expect(screen.getByText('正在扫描附件…')).toBeInTheDocument()
  await screen.findByText('扫描失败')
  expect(screen.getByText('扫描失败（HTTP 500）')).toBeInTheDocument()
  fireEvent.click(screen.getByRole('button', { name: '重试' }))
  await screen.findByText('共 3 个，先显示最大的 2 个')
  expect(screen.getByText('扫描了 12 篇正文、7 个附件')).toBeInTheDocument()
  expect(screen.getByText('已选 2 个 · 3.0 MB')).toBeInTheDocument()
  fireEvent.click(screen.getByRole('checkbox', { name: /big\.png/ }))
  expect(screen.getByText('已选 1 个 · 2.0 KB')).toBeInTheDocument()
  fireEvent.click(screen.getByRole('button', { name: '移入回收站' }))
  await vi.waitFor(() => expect(useUiStore.getState().attachmentCleanupOpen).toBe(false))
  expect(posted).toEqual([{ paths: ['附件/small.pdf'] }])
  expect(useUiStore.getState().toasts.map((t) => [t.title, t.description, t.tone])).toEqual([
    ['已把 1 个附件移入回收站', '需要时可以在「回收站」里整批还原', 'success'],
  ])
})

it('keeps the dialog open when the move fails, and disables moving with nothing chosen', async () => {
  replies = {
    'GET /api/assets/orphans': [{ status: 200, body: { ...scan, total: undefined } }],
    'POST /api/assets/orphans/trash': [{ status: 200, body: { moved: 0 } }],
  }
  open()
  await screen.findByText('共 2 个，按体积从大到小')
  fireEvent.click(screen.getByRole('button', { name: '取消全选' }))
  expect(screen.getByText('未勾选')).toBeInTheDocument()
  expect(screen.getByRole('button', { name: '移入回收站' })).toBeDisabled()
  fireEvent.click(screen.getByRole('button', { name: '全选' }))
  fireEvent.click(screen.getByRole('button', { name: '移入回收站' }))
  await vi.waitFor(() => expect(useUiStore.getState().toasts).toHaveLength(1))
  expect(useUiStore.getState().toasts[0]).toMatchObject({ title: '附件没能移入回收站', description: '清理失败（HTTP 200）', tone: 'error' })
  expect(useUiStore.getState().attachmentCleanupOpen).toBe(true)
})
