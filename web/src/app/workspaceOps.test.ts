import { saveTabDraft } from './saveTabDraft'
import {
  activateTab,
  closeOthers,
  closeTab,
  closeToRight,
  openTab,
  pruneTabs,
  setDraft,
  setEditorMode,
  setLayout,
  setRightSection,
  setSaveState,
  setVault,
  toggleExplorer,
} from './workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from './workspaceStore'
import { initialNotesState, useNotesStore } from '../vault/notesStore'
import '../state/demo'

const ws = () => useWorkspaceStore.getState()
const ids = () => ws().tabs.map((t) => t.id)

function openFive() {
  for (const ref of ['a', 'b', 'c', 'd', 'e']) openTab('note', ref, ref)
}

beforeEach(() => {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useNotesStore.setState(initialNotesState(), true)
})

describe('tabs', () => {
  it('opens one tab per kind and reference and activates an existing one instead of adding', () => {
    expect(openTab('note', 'n1', 'One')).toBe('note:n1')
    openTab('graph')
    expect(openTab('note', 'n1', 'Renamed')).toBe('note:n1')
    expect(ids()).toEqual(['note:n1', 'graph:default'])
    expect(ws().tabs[0]).toMatchObject({ title: 'One', mode: 'preview', dirty: false, closable: true })
    expect(ws().tabs[1]).toMatchObject({ title: '未命名' })
    expect(ws().tabs[1].mode).toBeUndefined()
    expect(ws().activeTabId).toBe('note:n1')
    expect(ws().lastNoteId).toBe('n1')
  })

  it('gives new note tabs the given mode or the default editor mode', () => {
    setEditorMode('split')
    openTab('note', 'a')
    openTab('note', 'b', 'b', undefined, true, 'edit')
    expect(ws().tabs.map((t) => t.mode)).toEqual(['split', 'edit'])
    expect(ws().editorModeVersion).toBe(2)
  })

  it('sets the mode of the active note tab with the default editor mode', () => {
    openTab('note', 'a')
    setEditorMode('edit')
    openTab('graph')
    setEditorMode('split')
    expect(ws().tabs.map((t) => t.mode)).toEqual(['edit', undefined])
  })

  it.each([
    ['the active middle tab: its right neighbour takes over', 'note:c', 'note:c', 'note:d'],
    ['the active last tab: the new last tab takes over', 'note:e', 'note:e', 'note:d'],
    ['an inactive tab: the active one stays', 'note:b', 'note:e', 'note:e'],
  ])('closing %s', (_label, closed, active, expectedActive) => {
    openFive()
    activateTab(active)
    closeTab(closed)
    expect(ids()).not.toContain(closed)
    expect(ws().activeTabId).toBe(expectedActive)
  })

  it('closing the only tab leaves none active', () => {
    openTab('settings')
    closeTab('settings:default')
    expect(ws().activeTabId).toBeNull()
  })

  it('"close others" keeps tabs that cannot be closed', () => {
    openTab('note', 'a')
    openTab('settings', undefined, '设置', undefined, false)
    openTab('note', 'b')
    openTab('graph')
    closeOthers('note:b')
    expect(ids()).toEqual(['settings:default', 'note:b'])
    expect(ws().activeTabId).toBe('note:b')
  })

  it('"close to the right" moves the focus only when the active tab went', () => {
    openFive()
    activateTab('note:b')
    closeToRight('note:c')
    expect(ids()).toEqual(['note:a', 'note:b', 'note:c'])
    expect(ws().activeTabId).toBe('note:b')
    activateTab('note:c')
    closeToRight('note:a')
    expect(ids()).toEqual(['note:a'])
    expect(ws().activeTabId).toBe('note:a')
  })

  it('prunes note and reader tabs of missing notes and keeps the others', () => {
    openTab('graph')
    openTab('note', 'keep')
    openTab('reader', 'gone')
    openTab('note', 'gone2')
    pruneTabs(['keep'])
    expect(ids()).toEqual(['graph:default', 'note:keep'])
    expect(ws().activeTabId).toBe('graph:default')
    expect(ws().lastNoteId).toBeNull()
    pruneTabs([])
    expect(ids()).toEqual(['graph:default'])
  })
})

describe('layout and connection state', () => {
  it('merges layout fields, toggles and opens the right panel at a section', () => {
    setLayout({ explorerWidth: 300 })
    toggleExplorer()
    expect(ws().layout).toMatchObject({ explorerWidth: 300, explorerOpen: false, railCollapsed: true })
    toggleExplorer(false)
    expect(ws().layout.explorerOpen).toBe(false)
    setRightSection('backlinks')
    expect(ws().layout).toMatchObject({ rightOpen: true, rightSection: 'backlinks' })
  })

  it('merges vault updates so the root survives a change of mode', () => {
    setVault({ mode: 'connecting', root: '/home/u/vault' })
    setVault({ mode: 'error', message: 'HTTP 500' })
    expect(ws().vault).toEqual({ mode: 'error', root: '/home/u/vault', message: 'HTTP 500' })
  })
})

describe('saveTabDraft', () => {
  it('writes a dirty note draft into the note and settles the tab', () => {
    const note = useNotesStore.getState().notes[0]
    const tabId = openTab('note', note.id)
    setDraft(tabId, '新的正文 #新标签')
    setSaveState('dirty')
    saveTabDraft(tabId)
    const saved = useNotesStore.getState().notes.find((n) => n.id === note.id)!
    expect(saved).toMatchObject({ content: '新的正文 #新标签', revision: note.revision + 1, tags: ['新标签'] })
    expect(useNotesStore.getState().lastSavedAt).not.toBeNull()
    expect(ws().tabs[0]).toMatchObject({ dirty: false })
    expect('draft' in ws().tabs[0]).toBe(false)
    expect(ws().saveState).toBe('saved')
  })

  it('leaves clean tabs and tabs of other kinds alone', () => {
    const note = useNotesStore.getState().notes[0]
    const readerId = openTab('reader', note.id)
    setDraft(readerId, 'x')
    const noteTab = openTab('note', note.id)
    saveTabDraft(readerId)
    saveTabDraft(noteTab)
    expect(useNotesStore.getState().notes[0]).toBe(note)
  })
})
