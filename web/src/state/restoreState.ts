import { useWorkspaceStore, defaultLayout, isTabKind, type EditorMode, type TabRecord, type ThemeSetting, type WorkspaceLayout } from '../app/workspaceStore'
import { useNotesStore } from '../vault/notesStore'
import type { Folder, Note, NoteVersion } from '../vault/types'
import { persistedStores } from './persistedStores'
import { isObject, loadPersisted, objectsOf, type StoredSnapshot } from './snapshot'

const THEMES: readonly ThemeSetting[] = ['light', 'dark', 'system']
const EDITOR_MODES: readonly EditorMode[] = ['edit', 'split', 'preview']

function restoredFolders(stored: unknown): Folder[] {
  return objectsOf(stored).map((raw) => {
    const folder = { ...raw }
    // Only the inbox is a system folder; any other kind would make a folder unmovable.
    if (folder.kind !== 'inbox') delete folder.kind
    return folder as unknown as Folder
  })
}

function restoredTabs(stored: unknown): TabRecord[] {
  return objectsOf(stored).filter((tab) => isTabKind(tab.kind)) as unknown as TabRecord[]
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback
}

function boolOr(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback
}

/** The editor default and the note tabs after the one-time move away from `split`. */
function migrateEditorMode(workspace: Record<string, unknown>, tabs: TabRecord[]): EditorMode {
  const version = numberOr(workspace.editorModeVersion, 0)
  const stored = EDITOR_MODES.includes(workspace.editorMode as EditorMode) ? (workspace.editorMode as EditorMode) : 'preview'
  if (version >= 2) return stored
  for (const tab of tabs) if (tab.kind === 'note' && tab.mode === 'split') tab.mode = 'preview'
  return version === 0 || stored === 'split' ? 'preview' : stored
}

function restoredLayout(workspace: Record<string, unknown>): WorkspaceLayout {
  if (!isObject(workspace.layout)) return defaultLayout()
  // Older snapshots may lack fields; the defaults fill the gaps.
  const layout = { ...defaultLayout(), ...workspace.layout } as WorkspaceLayout
  if (numberOr(workspace.railDefaultVersion, 0) < 1) layout.railCollapsed = true
  return layout
}

function restoredLastNoteId(stored: unknown, notes: Note[], tabs: TabRecord[]): string | null {
  if (typeof stored === 'string' && notes.some((n) => n.id === stored && !n.trashedAt)) return stored
  for (let i = tabs.length - 1; i >= 0; i--) {
    const tab = tabs[i]
    if ((tab.kind === 'note' || tab.kind === 'reader') && typeof tab.refId === 'string') return tab.refId
  }
  return null
}

/** Puts a stored snapshot into the stores. Every field is optional; malformed entries are skipped. */
export function applySnapshot(snapshot: StoredSnapshot): void {
  const notes = objectsOf(snapshot.notes) as unknown as Note[]
  useNotesStore.setState({
    notes,
    folders: restoredFolders(snapshot.folders),
    versions: objectsOf(snapshot.versions) as unknown as NoteVersion[],
    selection: null,
  })

  for (const store of persistedStores()) store.restore(snapshot)

  const workspace = isObject(snapshot.workspace) ? snapshot.workspace : {}
  const tabs = restoredTabs(workspace.tabs)
  const activeTabId = tabs.some((t) => t.id === workspace.activeTabId)
    ? (workspace.activeTabId as string)
    : (tabs[tabs.length - 1]?.id ?? null)
  const editorMode = migrateEditorMode(workspace, tabs)
  useWorkspaceStore.setState({
    tabs,
    activeTabId,
    lastNoteId: restoredLastNoteId(workspace.lastNoteId, notes, tabs),
    layout: restoredLayout(workspace),
    theme: THEMES.includes(workspace.theme as ThemeSetting) ? (workspace.theme as ThemeSetting) : 'light',
    editorMode,
    editorModeVersion: 2,
    railDefaultVersion: 1,
    livePreview: boolOr(workspace.livePreview, true),
    readableLineLength: boolOr(workspace.readableLineLength, true),
  })
}

/** Restores the saved snapshot, if there is a usable one, before the first render. */
export function restoreState(): void {
  const snapshot = loadPersisted()
  if (snapshot) applySnapshot(snapshot)
}
