import { nowIso } from '../app/ids'
import { useWorkspaceStore } from '../app/workspaceStore'
import { useNotesStore } from '../vault/notesStore'
import { persistedStores, type AgentSnapshotFields } from './persistedStores'
import { savePersisted, SNAPSHOT_VERSION, type Snapshot } from './snapshot'

/** The snapshot of the current stores, fields in their stored order. */
export function snapshotState(): Snapshot {
  const { notes, folders, versions } = useNotesStore.getState()
  const agent: AgentSnapshotFields = { approvals: [], tasks: [], activeTaskId: null, skills: [], tools: [], agentChat: [] }
  for (const store of persistedStores()) Object.assign(agent, store.snapshot())
  const w = useWorkspaceStore.getState()
  return {
    version: SNAPSHOT_VERSION,
    notes,
    folders,
    versions,
    approvals: agent.approvals,
    tasks: agent.tasks,
    activeTaskId: agent.activeTaskId,
    skills: agent.skills,
    tools: agent.tools,
    agentChat: agent.agentChat,
    workspace: {
      tabs: w.tabs,
      activeTabId: w.activeTabId,
      lastNoteId: w.lastNoteId,
      layout: w.layout,
      theme: w.theme,
      editorMode: w.editorMode,
      editorModeVersion: w.editorModeVersion,
      railDefaultVersion: w.railDefaultVersion,
      livePreview: w.livePreview,
      readableLineLength: w.readableLineLength,
    },
    savedAt: nowIso(),
  }
}

/**
 * Saves the current stores. In local-file mode the copy of the vault's notes can outgrow the
 * storage quota, which would lose the tabs and preferences with it; the files hold those notes,
 * so the snapshot is then saved without them.
 */
export function saveSnapshot(): void {
  const snapshot = snapshotState()
  if (savePersisted(snapshot)) return
  if (useWorkspaceStore.getState().vault.mode === 'vault') savePersisted({ ...snapshot, notes: [] })
}
