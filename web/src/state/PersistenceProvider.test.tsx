import { act, render } from '@testing-library/react'
import { initialUiState, useUiStore } from '../app/uiStore'
import { runConfirm } from '../app/uiOps'
import { openTab, setDraft, setTheme, setVault } from '../app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { updateContent } from '../vault/notesOps'
import { initialNotesState, useNotesStore } from '../vault/notesStore'
import './demo'
import { PersistenceProvider } from './PersistenceProvider'
import { registerPersistedStore } from './persistedStores'
import { STORAGE_KEY } from './snapshot'

const stored = () => JSON.parse(localStorage.getItem(STORAGE_KEY) ?? 'null')
const firstNote = () => useNotesStore.getState().notes[0]

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useNotesStore.setState(initialNotesState(), true)
  useUiStore.setState(initialUiState(), true)
})

afterEach(() => {
  vi.useRealTimers()
})

describe('PersistenceProvider', () => {
  it('writes once, 400 ms after the last of a burst of changes in any saved store', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem')
    const view = render(<PersistenceProvider />)
    const id = firstNote().id
    for (let i = 0; i < 5; i++) {
      act(() => updateContent(id, `draft ${i}`))
      vi.advanceTimersByTime(300)
    }
    expect(setItem).not.toHaveBeenCalled()
    act(() => setTheme('dark'))
    vi.advanceTimersByTime(399)
    expect(setItem).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(setItem).toHaveBeenCalledTimes(1)
    expect(stored().workspace.theme).toBe('dark')
    expect(stored().notes[0].content).toBe('draft 4')

    // After unmount nothing is pending and nothing is watched.
    act(() => setTheme('light'))
    view.unmount()
    vi.advanceTimersByTime(1000)
    expect(setItem).toHaveBeenCalledTimes(1)
    setItem.mockRestore()
  })

  it('also saves when a registered agent store changes', () => {
    let listener = () => {}
    registerPersistedStore('test-approvals', {
      snapshot: () => ({ approvals: [{ id: 'ap_1' }] }),
      restore: () => {},
      reset: () => {},
      subscribe: (l) => {
        listener = l
        return () => {}
      },
    })
    render(<PersistenceProvider />)
    act(() => listener())
    vi.advanceTimersByTime(400)
    expect(stored().approvals).toEqual([{ id: 'ap_1' }])
  })

  it('flushes unsaved drafts into the snapshot on unload, without waiting', () => {
    render(<PersistenceProvider />)
    const id = firstNote().id
    act(() => {
      const tabId = openTab('note', id, firstNote().title)
      setDraft(tabId, '没保存的字')
    })
    act(() => {
      window.dispatchEvent(new Event('pagehide'))
    })
    const note = stored().notes.find((n: { id: string }) => n.id === id)
    expect(note.content).toBe('没保存的字')
    expect(stored().workspace.tabs[0]).toMatchObject({ dirty: false })
    expect(stored().workspace.tabs[0].draft).toBeUndefined()
  })

  it.each([
    ['vault', 0],
    ['local', null],
  ] as const)('over the quota in mode %s saves without the notes only where the files hold them', (mode, notesSaved) => {
    const realSetItem = Storage.prototype.setItem
    // A quota that only a snapshot without notes fits into.
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
      if (JSON.parse(value).notes.length > 0) throw new DOMException('full', 'QuotaExceededError')
      realSetItem.call(this, key, value)
    })
    render(<PersistenceProvider />)
    act(() => {
      setVault({ mode })
      setTheme('dark')
    })
    vi.advanceTimersByTime(400)
    setItem.mockRestore()
    if (notesSaved === null) {
      // In browser-storage mode the snapshot is the only copy of the notes: never drop them.
      expect(stored()).toBeNull()
      return
    }
    expect(stored().notes).toHaveLength(notesSaved)
    expect(stored().folders).toHaveLength(15)
    expect(stored().workspace.theme).toBe('dark')
  })

  it('survives a storage that refuses writes', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    render(<PersistenceProvider />)
    act(() => setTheme('dark'))
    expect(() => vi.advanceTimersByTime(400)).not.toThrow()
    setItem.mockRestore()
  })
})

describe('the reset shortcut', () => {
  const pressReset = (init: KeyboardEventInit = { ctrlKey: true }) =>
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'R', shiftKey: true, cancelable: true, ...init }))
    })

  it('asks first, then brings back the demonstration data and forgets the snapshot', () => {
    render(<PersistenceProvider />)
    const id = firstNote().id
    act(() => {
      updateContent(id, 'changed')
      openTab('note', id)
      setTheme('dark')
    })
    vi.advanceTimersByTime(400)
    expect(stored()).not.toBeNull()

    pressReset({ metaKey: true })
    expect(useUiStore.getState().confirmState).toMatchObject({ title: '重置演示数据？', tone: 'danger', confirmLabel: '重置' })
    act(() => runConfirm())

    expect(localStorage.getItem(STORAGE_KEY)).toBeNull()
    expect(firstNote().content).not.toBe('changed')
    expect(useWorkspaceStore.getState()).toMatchObject({ tabs: [], theme: 'light', editorMode: 'preview' })
    expect(useUiStore.getState().toasts.map((t) => [t.title, t.tone])).toEqual([['演示数据已重置', 'success']])
    // The next change writes a fresh snapshot.
    vi.advanceTimersByTime(400)
    expect(stored().workspace.theme).toBe('light')
  })

  it.each(['vault', 'connecting', 'error'] as const)('refuses in mode %s: the notes may be real files', (mode) => {
    render(<PersistenceProvider />)
    act(() => setVault({ mode }))
    pressReset()
    expect(useUiStore.getState().confirmState).toBeNull()
    expect(useUiStore.getState().toasts[0]).toMatchObject({ title: '本地文件模式下不能重置', tone: 'error' })
  })

  it('prevents the browser reload and ignores other combinations', () => {
    render(<PersistenceProvider />)
    const plain = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, cancelable: true })
    act(() => {
      window.dispatchEvent(plain)
    })
    expect(plain.defaultPrevented).toBe(false)
    expect(useUiStore.getState().confirmState).toBeNull()
    const reset = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, shiftKey: true, cancelable: true })
    act(() => {
      window.dispatchEvent(reset)
    })
    expect(reset.defaultPrevented).toBe(true)
  })
})
