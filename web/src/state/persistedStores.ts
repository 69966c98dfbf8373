import type { Snapshot, StoredSnapshot } from './snapshot'

/** The snapshot fields that stores outside the notes and workspace stores own. */
export type AgentSnapshotFields = Pick<Snapshot, 'approvals' | 'tasks' | 'activeTaskId' | 'skills' | 'tools' | 'agentChat'>

/**
 * A store that takes part in the saved snapshot: the approvals, the tasks (with skills and tools)
 * and the chat turns. Each registers itself when its module loads, so persistence does not have
 * to import every feature; that module must be imported before `restoreState` runs.
 */
export interface PersistedStore {
  /** Its fields of the next snapshot. */
  snapshot(): Partial<AgentSnapshotFields>
  /** Takes its fields from a stored snapshot; every field may be missing or malformed. */
  restore(stored: StoredSnapshot): void
  /** Back to the initial state, for the demonstration reset (the chat also empties the composer goal). */
  reset(): void
  subscribe(listener: () => void): () => void
}

const registered = new Map<string, PersistedStore>()

export function registerPersistedStore(name: string, store: PersistedStore): void {
  registered.set(name, store)
}

export function persistedStores(): PersistedStore[] {
  return Array.from(registered.values())
}
