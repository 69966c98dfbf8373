import { initialWorkspaceState, useWorkspaceStore, type TabRecord } from '../app/workspaceStore'
import { initialNotesState, useNotesStore } from '../vault/notesStore'
import type { Note } from '../vault/types'
import './demo'
import { restoredActiveTaskId, restoredChatTurns, restoredSkills, restoredTasks, restoredTools } from './agentRestore'
import { restoreState } from './restoreState'
import { loadPersisted, STORAGE_KEY } from './snapshot'
import { snapshotState } from './snapshotState'

const tab = (kind: string, refId?: string, extra: Partial<TabRecord> = {}) => ({
  id: `${kind}:${refId ?? 'default'}`,
  kind,
  refId,
  title: 't',
  closable: true,
  dirty: false,
  createdAt: '2026-01-01T00:00:00.000Z',
  ...extra,
})

const note = (id: string, extra: Partial<Note> = {}) => ({ id, title: id, path: `Inbox/${id}.md`, folderId: 'f_inbox', content: '', ...extra })

function store(snapshot: Record<string, unknown>) {
  localStorage.setItem(STORAGE_KEY, JSON.stringify({ version: 2, notes: [], folders: [], ...snapshot }))
}

const workspace = () => useWorkspaceStore.getState()

beforeEach(() => {
  localStorage.clear()
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useNotesStore.setState(initialNotesState(), true)
})

describe('loadPersisted', () => {
  it.each([
    ['no key', null],
    ['not JSON', '{oops'],
    ['another version', JSON.stringify({ version: 1, notes: [], folders: [] })],
    ['notes missing', JSON.stringify({ version: 2, folders: [] })],
    ['folders not an array', JSON.stringify({ version: 2, notes: [], folders: {} })],
    ['an array', JSON.stringify([2])],
  ])('ignores %s and leaves the stored text alone', (_label, raw) => {
    if (raw !== null) localStorage.setItem(STORAGE_KEY, raw)
    expect(loadPersisted()).toBeNull()
    restoreState()
    expect(useNotesStore.getState().notes).toHaveLength(23)
    expect(localStorage.getItem(STORAGE_KEY)).toBe(raw)
  })

  it('counts a throwing storage as no snapshot', () => {
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied')
    })
    try {
      expect(loadPersisted()).toBeNull()
    } finally {
      spy.mockRestore()
    }
  })
})

describe('restoreState', () => {
  it('keeps object elements only, keeps only the inbox kind and clears the selection', () => {
    useNotesStore.setState({ selection: { noteId: 'x', text: 'a', from: 0, to: 1 } })
    store({
      notes: [note('a'), 'junk', null, [1]],
      folders: [
        { id: 'f_inbox', name: 'Inbox', parentId: null, order: 0, collapsed: false, kind: 'inbox' },
        { id: 'f_x', name: 'X', parentId: null, order: 1, collapsed: true, kind: 'project' },
        7,
      ],
      versions: [{ id: 'ver_1', noteId: 'a' }, false],
    })
    restoreState()
    const s = useNotesStore.getState()
    expect(s.notes.map((n) => n.id)).toEqual(['a'])
    expect(s.folders.map((f) => [f.id, f.kind])).toEqual([
      ['f_inbox', 'inbox'],
      ['f_x', undefined],
    ])
    expect('kind' in s.folders[1]).toBe(false)
    expect(s.versions).toHaveLength(1)
    expect(s.selection).toBeNull()
  })

  it('drops tabs of unknown kinds and falls back to the last kept tab as active', () => {
    store({
      notes: [note('a'), note('b')],
      workspace: {
        tabs: [tab('note', 'a'), tab('reader', 'b'), tab('harness'), { kind: 3 }, 'x'],
        activeTabId: 'harness:default',
      },
    })
    restoreState()
    expect(workspace().tabs.map((t) => t.id)).toEqual(['note:a', 'reader:b'])
    expect(workspace().activeTabId).toBe('reader:b')
  })

  it('has no active tab when no tab survives', () => {
    store({ workspace: { tabs: [tab('nope')], activeTabId: 'nope:default' } })
    restoreState()
    expect(workspace().activeTabId).toBeNull()
  })

  it.each([
    // [stored editorModeVersion, stored editorMode, restored default, restored mode of a split note tab]
    [undefined, 'edit', 'preview', 'preview'],
    [undefined, undefined, 'preview', 'preview'],
    [0, 'split', 'preview', 'preview'],
    [1, 'edit', 'edit', 'preview'],
    [1, 'split', 'preview', 'preview'],
    [1, undefined, 'preview', 'preview'],
    [2, 'split', 'split', 'split'],
    [2, 'edit', 'edit', 'split'],
  ])('editorModeVersion %s with editorMode %s restores %s', (version, mode, expectedDefault, expectedTabMode) => {
    store({
      notes: [note('a'), note('b')],
      workspace: {
        editorModeVersion: version,
        editorMode: mode,
        tabs: [tab('note', 'a', { mode: 'split' }), tab('note', 'b', { mode: 'edit' }), tab('reader', 'a', { mode: 'split' })],
      },
    })
    restoreState()
    expect(workspace().editorMode).toBe(expectedDefault)
    expect(workspace().editorModeVersion).toBe(2)
    expect(workspace().tabs.map((t) => t.mode)).toEqual([expectedTabMode, 'edit', 'split'])
  })

  it('collapses the rail for snapshots from before the collapsed default, and only for those', () => {
    const layout = { railCollapsed: false, explorerOpen: false, explorerWidth: 300, rightOpen: true, rightWidth: 400, rightSection: 'agent' }
    store({ workspace: { layout } })
    restoreState()
    expect(workspace().layout).toEqual({ ...layout, railCollapsed: true })
    expect(workspace().railDefaultVersion).toBe(1)

    // The next snapshot carries the marker, so an expanded rail now stays expanded.
    useWorkspaceStore.setState((s) => {
      s.layout.railCollapsed = false
    })
    localStorage.setItem(STORAGE_KEY, JSON.stringify(snapshotState()))
    useWorkspaceStore.setState(initialWorkspaceState(), true)
    restoreState()
    expect(workspace().layout.railCollapsed).toBe(false)
    expect(workspace().layout.explorerWidth).toBe(300)
  })

  it('keeps the default layout without a stored one and fills gaps of a partial one', () => {
    store({ workspace: { railDefaultVersion: 1 } })
    restoreState()
    expect(workspace().layout).toEqual(initialWorkspaceState().layout)
    store({ workspace: { railDefaultVersion: 1, layout: { explorerWidth: 222 } } })
    restoreState()
    expect(workspace().layout).toEqual({ ...initialWorkspaceState().layout, explorerWidth: 222 })
  })

  it.each([
    ['a live note', 'a', 'a'],
    ['a trashed note', 't', 'b'],
    ['an unknown note', 'zzz', 'b'],
    ['nothing', undefined, 'b'],
  ])('restores lastNoteId naming %s', (_label, stored, expected) => {
    store({
      notes: [note('a'), note('b'), note('t', { trashedAt: '2026-01-01T00:00:00.000Z' })],
      workspace: { lastNoteId: stored, tabs: [tab('note', 'a'), tab('reader', 'b'), tab('graph')] },
    })
    restoreState()
    expect(workspace().lastNoteId).toBe(expected)
  })

  it('gives the preferences their defaults when missing or malformed', () => {
    store({ workspace: { theme: 'blue', livePreview: 'yes' } })
    restoreState()
    expect(workspace()).toMatchObject({ theme: 'light', livePreview: true, readableLineLength: true, lastNoteId: null })
    store({ workspace: { theme: 'system', livePreview: false, readableLineLength: false } })
    restoreState()
    expect(workspace()).toMatchObject({ theme: 'system', livePreview: false, readableLineLength: false })
  })

  it('round-trips a snapshot of the stores', () => {
    useWorkspaceStore.setState({
      tabs: [tab('note', useNotesStore.getState().notes[0].id, { mode: 'edit' }) as TabRecord],
      activeTabId: `note:${useNotesStore.getState().notes[0].id}`,
      lastNoteId: useNotesStore.getState().notes[0].id,
      theme: 'dark',
      editorMode: 'edit',
      editorModeVersion: 2,
    })
    const before = snapshotState()
    localStorage.setItem(STORAGE_KEY, JSON.stringify(before))
    useWorkspaceStore.setState(initialWorkspaceState(), true)
    useNotesStore.setState({ notes: [] })
    restoreState()
    const after = snapshotState()
    expect({ ...after, savedAt: '' }).toEqual({ ...JSON.parse(JSON.stringify(before)), savedAt: '' })
    expect(Object.keys(after)).toEqual([
      'version', 'notes', 'folders', 'versions', 'approvals', 'tasks', 'activeTaskId', 'skills', 'tools', 'agentChat', 'workspace', 'savedAt',
    ])
  })
})

describe('agent store restore rules', () => {
  it('brings executing tasks back paused and keeps the other statuses', () => {
    const tasks = restoredTasks([{ id: '1', status: 'executing' }, { id: '2', status: 'completed' }, 'x'])
    expect(tasks).toEqual([
      { id: '1', status: 'paused' },
      { id: '2', status: 'completed' },
    ])
    expect(restoredActiveTaskId(5)).toBeNull()
    expect(restoredActiveTaskId('1')).toBe('1')
  })

  it('keeps the last 20 chat turns', () => {
    const turns = Array.from({ length: 25 }, (_, i) => ({ id: i }))
    expect(restoredChatTurns(turns).map((t) => t.id)).toEqual(Array.from({ length: 20 }, (_, i) => i + 5))
  })

  it('takes switches and parameter values of built-in skills and tools only', () => {
    const builtIn = [
      { id: 's1', enabled: true, params: [{ key: 'depth', defaultValue: 2 }, { key: 'lang', defaultValue: 'zh' }] },
      { id: 's2', enabled: true },
    ]
    const skills = restoredSkills(builtIn, [
      { id: 's1', enabled: false, params: [{ key: 'depth', defaultValue: 5 }, { key: 'gone', defaultValue: 1 }] },
      { id: 'custom', enabled: true },
      { enabled: false },
    ])
    expect(skills).toEqual([
      { id: 's1', enabled: false, params: [{ key: 'depth', defaultValue: 5 }, { key: 'lang', defaultValue: 'zh' }] },
      { id: 's2', enabled: true },
    ])
    expect(restoredTools([{ id: 't1', enabled: true }, { id: 't2', enabled: true }], [{ id: 't2', enabled: false }, { id: 7 }])).toEqual([
      { id: 't1', enabled: true },
      { id: 't2', enabled: false },
    ])
  })
})
