import { act, fireEvent, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { useState } from 'react'
import { askConfirm, openContextMenu, toast } from '../uiOps'
import { initialUiState, useUiStore } from '../uiStore'
import { PageOverlays } from '../PageOverlays'
import { ContextMenu, placeMenu } from './ContextMenu'
import { Modal } from './Modal'
import { ViewErrorBoundary } from './ViewErrorBoundary'

beforeEach(() => useUiStore.setState(initialUiState(), true))

describe('Modal', () => {
  function Harness({ onWindowEscape }: { onWindowEscape?: () => void }) {
    const [open, setOpen] = useState(false)
    const [inner, setInner] = useState(false)
    if (onWindowEscape) window.onkeydown = (e) => e.key === 'Escape' && onWindowEscape()
    return (
      <>
        <button onClick={() => setOpen(true)}>open</button>
        <Modal open={open} onClose={() => setOpen(false)} title="外层">
          <input aria-label="first" />
          <button onClick={() => setInner(true)}>inner</button>
          <Modal open={inner} onClose={() => setInner(false)} title="内层">
            <button>ok</button>
          </Modal>
        </Modal>
      </>
    )
  }

  afterEach(() => {
    window.onkeydown = null
  })

  it('traps focus, locks the page scroll and gives both back on close', async () => {
    const user = userEvent.setup()
    document.body.style.overflow = 'auto'
    render(<Harness />)
    const opener = screen.getByText('open')
    await user.click(opener)
    const dialog = screen.getByRole('dialog', { name: '外层' })
    expect(dialog).toHaveAttribute('aria-modal', 'true')
    expect(document.body.style.overflow).toBe('hidden')
    // The close button comes first in the dialog.
    expect(screen.getByRole('button', { name: '关闭' })).toHaveFocus()
    await user.tab()
    await user.tab()
    expect(screen.getByText('inner')).toHaveFocus()
    await user.tab()
    expect(screen.getByRole('button', { name: '关闭' })).toHaveFocus()
    await user.tab({ shift: true })
    expect(screen.getByText('inner')).toHaveFocus()

    await user.keyboard('{Escape}')
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(document.body.style.overflow).toBe('auto')
    expect(opener).toHaveFocus()
  })

  it('spends Escape on the topmost dialog only', async () => {
    const user = userEvent.setup()
    const windowEscape = vi.fn()
    render(<Harness onWindowEscape={windowEscape} />)
    await user.click(screen.getByText('open'))
    await user.click(screen.getByText('inner'))
    await user.keyboard('{Escape}')
    expect(screen.queryByRole('dialog', { name: '内层' })).toBeNull()
    expect(screen.getByRole('dialog', { name: '外层' })).toBeInTheDocument()
    expect(windowEscape).not.toHaveBeenCalled()
  })

  it('closes on a press on the backdrop, not inside the dialog', () => {
    const onClose = vi.fn()
    render(<Modal open onClose={onClose} title="t" />)
    fireEvent.mouseDown(screen.getByRole('dialog'))
    expect(onClose).not.toHaveBeenCalled()
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!)
    expect(onClose).toHaveBeenCalledTimes(1)
  })
})

describe('ConfirmDialog', () => {
  it('clears the request before running it and shows the default hint', async () => {
    const user = userEvent.setup()
    render(<PageOverlays />)
    const seen: unknown[] = []
    act(() =>
      askConfirm({ title: '删除？', tone: 'danger', onConfirm: () => seen.push(useUiStore.getState().confirmState) }),
    )
    expect(screen.getByText('此操作立即生效。可以在设置中重置演示数据恢复到初始状态。')).toBeInTheDocument()
    const confirm = screen.getByRole('button', { name: '确认' })
    expect(confirm).toHaveClass('quob-button--danger')
    await user.click(confirm)
    expect(seen).toEqual([null])
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('cancels without running', async () => {
    const user = userEvent.setup()
    render(<PageOverlays />)
    const onConfirm = vi.fn()
    act(() => askConfirm({ title: 't', confirmLabel: '移入回收站', hint: '提示', onConfirm }))
    expect(screen.getByText('提示')).toBeInTheDocument()
    await user.click(screen.getByRole('button', { name: '取消' }))
    expect(onConfirm).not.toHaveBeenCalled()
    expect(useUiStore.getState().confirmState).toBeNull()
  })
})

describe('toasts', () => {
  it('disappear after 4.2 s, or at once through their close button', () => {
    vi.useFakeTimers()
    try {
      render(<PageOverlays />)
      act(() => {
        toast({ title: '已保存', tone: 'success' })
        toast({ title: '失败', description: '原因', tone: 'error' })
      })
      expect(useUiStore.getState().toasts.map((t) => t.id)).toEqual([expect.stringMatching(/^toast_/), expect.stringMatching(/^toast_/)])
      fireEvent.click(screen.getAllByRole('button', { name: '关闭提示' })[1])
      expect(screen.queryByText('失败')).toBeNull()
      act(() => vi.advanceTimersByTime(4199))
      expect(screen.getByText('已保存')).toBeInTheDocument()
      act(() => vi.advanceTimersByTime(1))
      expect(screen.queryByText('已保存')).toBeNull()
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('ContextMenu', () => {
  it.each([
    // x, y, items, viewport → left, top, height
    [100, 100, 3, 1000, 800, { left: 100, top: 100, height: 114 }],
    [990, 790, 3, 1000, 800, { left: 768, top: 678, height: 114 }],
    [-20, -5, 2, 1000, 800, { left: 8, top: 8, height: 84 }],
    [50, 50, 40, 1000, 600, { left: 50, top: 8, height: 584 }],
  ])('places a menu opened at (%d, %d) inside the viewport', (x, y, count, w, h, expected) => {
    expect(placeMenu(x, y, count, w, h)).toEqual(expected)
  })

  it('selects enabled items, keeps open when asked, and closes on an outside press or Escape', async () => {
    const user = userEvent.setup()
    const onClose = vi.fn()
    const picked: string[] = []
    render(
      <ContextMenu
        x={10}
        y={10}
        onClose={onClose}
        items={[
          { id: 'a', label: '重命名', onSelect: () => picked.push('a') },
          { id: 'b', label: '收藏', keepOpen: true, onSelect: () => picked.push('b') },
          { id: 'c', label: '删除', disabled: true, danger: true, onSelect: () => picked.push('c') },
        ]}
      />,
    )
    await user.click(screen.getByRole('menuitem', { name: '收藏' }))
    expect(onClose).not.toHaveBeenCalled()
    await user.click(screen.getByRole('menuitem', { name: '删除' }))
    expect(onClose).not.toHaveBeenCalled()
    await user.click(screen.getByRole('menuitem', { name: '重命名' }))
    expect(picked).toEqual(['b', 'a'])
    expect(onClose).toHaveBeenCalledTimes(1)
    fireEvent.mouseDown(document.body)
    expect(onClose).toHaveBeenCalledTimes(2)
    await user.keyboard('{Escape}')
    expect(onClose).toHaveBeenCalledTimes(3)
  })

  it('is shown from the UI store and closed through it', async () => {
    const user = userEvent.setup()
    render(<PageOverlays />)
    act(() => openContextMenu({ x: 5, y: 5, items: [{ id: 'x', label: '打开', onSelect: () => {} }] }))
    await user.click(screen.getByRole('menuitem', { name: '打开' }))
    expect(useUiStore.getState().contextMenu).toBeNull()
    expect(screen.queryByRole('menu')).toBeNull()
  })
})

describe('ViewErrorBoundary', () => {
  it('shows the failure with its message, logs it, and renders the children again on retry', async () => {
    const user = userEvent.setup()
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    let broken = true
    function View() {
      if (broken) throw new Error('坏了')
      return <p>好了</p>
    }
    render(
      <ViewErrorBoundary title="标签页加载失败">
        <View />
      </ViewErrorBoundary>,
    )
    expect(screen.getByRole('alert')).toHaveTextContent('标签页加载失败')
    expect(screen.getByText('坏了')).toBeInTheDocument()
    expect(logged).toHaveBeenCalledWith('[Tolvaren] 界面渲染失败', expect.any(Error), expect.any(String))
    broken = false
    await user.click(screen.getByRole('button', { name: '重试' }))
    expect(screen.getByText('好了')).toBeInTheDocument()
    logged.mockRestore()
  })

  it('falls back to the default title and an unknown-error text', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    function Thrower(): never {
      throw new Error('')
    }
    render(
      <ViewErrorBoundary>
        <Thrower />
      </ViewErrorBoundary>,
    )
    expect(screen.getByText('这个视图出错了')).toBeInTheDocument()
    expect(screen.getByText('未知错误')).toBeInTheDocument()
    logged.mockRestore()
  })
})
