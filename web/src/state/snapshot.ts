import type { WorkspaceState } from '../app/workspaceStore'
import type { Folder, Note, NoteVersion } from '../vault/types'

export const STORAGE_KEY = 'quob.v2.state'
export const SNAPSHOT_VERSION = 2

/** The saved part of the workspace store; the connection, asset and save states start fresh. */
export type WorkspaceSnapshot = Pick<
  WorkspaceState,
  | 'tabs'
  | 'activeTabId'
  | 'lastNoteId'
  | 'layout'
  | 'theme'
  | 'editorMode'
  | 'editorModeVersion'
  | 'railDefaultVersion'
  | 'livePreview'
  | 'readableLineLength'
>

/**
 * The saved state of the client, in this field order. Records of the agent stores are kept
 * opaque here: their owners shape them (see persistedStores.ts).
 */
export interface Snapshot {
  version: typeof SNAPSHOT_VERSION
  notes: Note[]
  folders: Folder[]
  versions: NoteVersion[]
  approvals: unknown[]
  tasks: unknown[]
  activeTaskId: string | null
  skills: unknown[]
  tools: unknown[]
  agentChat: unknown[]
  workspace: WorkspaceSnapshot
  savedAt: string
}

/** A snapshot as read back: only the checks of `loadPersisted` have been made. */
export type StoredSnapshot = Record<string, unknown> & { version: 2; notes: unknown[]; folders: unknown[] }

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The elements of `value` that are objects; anything else counts as an empty list. */
export function objectsOf(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter(isObject) : []
}

function storage(): Storage | null {
  try {
    return window.localStorage
  } catch {
    // Access itself throws where storage is disabled.
    return null
  }
}

/** The saved snapshot, or null when there is none usable. Never throws. */
export function loadPersisted(): StoredSnapshot | null {
  try {
    const raw = storage()?.getItem(STORAGE_KEY)
    if (raw == null) return null
    const parsed: unknown = JSON.parse(raw)
    if (!isObject(parsed) || parsed.version !== SNAPSHOT_VERSION) return null
    if (!Array.isArray(parsed.notes) || !Array.isArray(parsed.folders)) return null
    return parsed as StoredSnapshot
  } catch {
    return null
  }
}

/**
 * Writes the snapshot and tells whether it was stored; a full or disabled storage leaves the
 * client working in memory.
 */
export function savePersisted(snapshot: Snapshot): boolean {
  try {
    const store = storage()
    if (!store) return false
    store.setItem(STORAGE_KEY, JSON.stringify(snapshot))
    return true
  } catch {
    // Quota exceeded or storage disabled: keep going without a saved copy.
    return false
  }
}

export function clearPersisted(): void {
  try {
    storage()?.removeItem(STORAGE_KEY)
  } catch {
    // Nothing to remove from a storage we cannot reach.
  }
}
