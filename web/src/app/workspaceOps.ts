import { nowIso } from './ids'
import { text } from './text'
import {
  initialWorkspaceState,
  tabIdFor,
  useWorkspaceStore,
  type EditorMode,
  type RightSection,
  type SaveState,
  type TabKind,
  type TabRecord,
  type ThemeSetting,
  type VaultConnectionState,
  type WorkspaceLayout,
  type WorkspaceState,
} from './workspaceStore'

const set = useWorkspaceStore.setState

function showsNote(tab: TabRecord): boolean {
  return tab.kind === 'note' || tab.kind === 'reader'
}

/**
 * Activates the tab of that kind and reference, appending it first when it is not open. Returns
 * the tab id.
 */
export function openTab(
  kind: TabKind,
  refId?: string,
  title?: string,
  subtitle?: string,
  closable?: boolean,
  mode?: EditorMode,
): string {
  const id = tabIdFor(kind, refId)
  set((s) => {
    if (!s.tabs.some((t) => t.id === id)) {
      const tab: TabRecord = {
        id,
        kind,
        title: title || text.untitledTab,
        closable: closable ?? true,
        dirty: false,
        createdAt: nowIso(),
      }
      if (refId !== undefined) tab.refId = refId
      if (subtitle !== undefined) tab.subtitle = subtitle
      if (kind === 'note') tab.mode = mode ?? s.editorMode
      s.tabs.push(tab)
    }
    s.activeTabId = id
    if ((kind === 'note' || kind === 'reader') && refId !== undefined) s.lastNoteId = refId
  })
  return id
}

export function activateTab(id: string): void {
  set((s) => {
    const tab = s.tabs.find((t) => t.id === id)
    if (!tab) return
    s.activeTabId = id
    if (showsNote(tab) && tab.refId !== undefined) s.lastNoteId = tab.refId
  })
}

export function closeTab(id: string): void {
  set((s) => {
    const index = s.tabs.findIndex((t) => t.id === id)
    if (index === -1) return
    s.tabs.splice(index, 1)
    if (s.activeTabId !== id) return
    // The tab that moved into the closed one's place, else the one before it.
    s.activeTabId = (s.tabs[index] ?? s.tabs[index - 1])?.id ?? null
  })
}

export function closeOthers(id: string): void {
  set((s) => {
    if (!s.tabs.some((t) => t.id === id)) return
    s.tabs = s.tabs.filter((t) => t.id === id || !t.closable)
    s.activeTabId = id
  })
}

export function closeToRight(id: string): void {
  set((s) => {
    const index = s.tabs.findIndex((t) => t.id === id)
    if (index === -1) return
    s.tabs.splice(index + 1)
    if (!s.tabs.some((t) => t.id === s.activeTabId)) s.activeTabId = id
  })
}

function updateTab(id: string, change: (tab: TabRecord) => void): void {
  set((s) => {
    const tab = s.tabs.find((t) => t.id === id)
    if (tab) change(tab)
  })
}

export function setTabMode(id: string, mode: EditorMode): void {
  updateTab(id, (tab) => {
    tab.mode = mode
  })
}

export function setTabSource(id: string, source: boolean): void {
  updateTab(id, (tab) => {
    tab.source = source
  })
}

export function setDraft(id: string, text: string): void {
  updateTab(id, (tab) => {
    tab.draft = text
    tab.dirty = true
  })
}

export function clearDraft(id: string): void {
  updateTab(id, (tab) => {
    delete tab.draft
    tab.dirty = false
  })
}

export function setLayout(fields: Partial<WorkspaceLayout>): void {
  set((s) => {
    Object.assign(s.layout, fields)
  })
}

export function toggleExplorer(value?: boolean): void {
  set((s) => {
    s.layout.explorerOpen = value ?? !s.layout.explorerOpen
  })
}

export function toggleRight(value?: boolean): void {
  set((s) => {
    s.layout.rightOpen = value ?? !s.layout.rightOpen
  })
}

export function setRightSection(section: RightSection): void {
  set((s) => {
    s.layout.rightSection = section
    s.layout.rightOpen = true
  })
}

export function setTheme(theme: ThemeSetting): void {
  set({ theme })
}

export function setSaveState(saveState: SaveState): void {
  set({ saveState })
}

export function setLivePreview(livePreview: boolean): void {
  set({ livePreview })
}

export function setReadableLineLength(readableLineLength: boolean): void {
  set({ readableLineLength })
}

export function setEditorMode(mode: EditorMode): void {
  set((s) => {
    s.editorMode = mode
    s.editorModeVersion = 2
    const active = s.tabs.find((t) => t.id === s.activeTabId)
    if (active?.kind === 'note') active.mode = mode
  })
}

export function setVault(fields: Partial<VaultConnectionState>): void {
  set((s) => {
    Object.assign(s.vault, fields)
  })
}

export function bumpAssets(): void {
  set((s) => {
    s.assetVersion += 1
  })
}

/** Drops note and reader tabs whose note is no longer among `noteIds`. */
export function pruneTabs(noteIds: Iterable<string>): void {
  const keep = new Set(noteIds)
  set((s) => {
    s.tabs = s.tabs.filter((t) => !showsNote(t) || (t.refId !== undefined && keep.has(t.refId)))
    if (!s.tabs.some((t) => t.id === s.activeTabId)) s.activeTabId = s.tabs[0]?.id ?? null
    if (s.lastNoteId !== null && !keep.has(s.lastNoteId)) s.lastNoteId = null
  })
}

/** Back to a fresh workspace: no tabs, default layout, light theme, preview as editor mode. */
export function resetWorkspace(): void {
  set(initialWorkspaceState(), true)
}

export { resetWorkspace as reset }
export type { WorkspaceState }
