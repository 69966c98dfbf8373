import { nowIso } from '../app/ids'
import { useWorkspaceStore } from '../app/workspaceStore'
import { useNotesStore } from '../vault/notesStore'
import { persistedStores, type AgentSnapshotFields } from './persistedStores'
import { SNAPSHOT_VERSION, type Snapshot } from './snapshot'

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
