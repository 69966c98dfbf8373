// The trash calls that move files on disk. Each runs with the vault connection held still around
// it (pending writes sent first, or writing paused), and always reloads the vault afterwards so
// the notes store shows the disk again, also after a failure.
import { useWorkspaceStore } from '../../app/workspaceStore'
import { flushDirtyDrafts } from '../../state/drafts'
import { flushVault, isObject, reconnectVault, suspendVault, vaultRequest, withQuery } from '../../service'
import { parseTrashBatch, type TrashBatch } from './trashStore'

export interface FolderTrashResult {
  kept: string[]
  blocking: string[]
  batch: TrashBatch | null
  notes: number
  attachments: number
}

export interface TrashRestoreResult {
  restored: number
  renamed: string[]
}

/** Browser-storage mode has no connection to hold still. */
export function hasVaultConnection(): boolean {
  return useWorkspaceStore.getState().vault.mode !== 'local'
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : []
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0
}

async function held<T>(hold: 'flush' | 'suspend', call: () => Promise<T>): Promise<T | null> {
  if (!hasVaultConnection()) return null
  if (hold === 'flush') {
    // Unsaved editor text goes into the store first, so it travels with its file.
    flushDirtyDrafts()
    await flushVault()
  } else {
    // Changes still waiting for write-back go out first: the reload afterwards replaces the store.
    await flushVault()
    suspendVault()
  }
  try {
    return await call()
  } finally {
    await reconnectVault()
  }
}

/** Throws a `ServiceError` (with the status) when the service refuses. */
export function trashFolder(path: string): Promise<FolderTrashResult | null> {
  return held('flush', async () => {
    const body = await vaultRequest<unknown>('/api/folder/trash', { method: 'POST', body: { path } })
    const result = isObject(body) ? body : {}
    return {
      kept: strings(result.kept),
      blocking: strings(result.blocking),
      batch: parseTrashBatch(result.batch),
      notes: count(result.notes),
      attachments: count(result.attachments),
    }
  })
}

export function restoreBatch(id: string): Promise<TrashRestoreResult | null> {
  return held('flush', async () => {
    const body = await vaultRequest<unknown>('/api/trash/restore', { method: 'POST', body: { id } })
    const result = isObject(body) ? body : {}
    return { restored: count(result.restored), renamed: strings(result.renamed) }
  })
}

export function deleteBatch(id: string): Promise<true | null> {
  return held('suspend', async () => {
    await vaultRequest<unknown>(withQuery('/api/trash/batch', { id }), { method: 'DELETE' })
    return true as const
  })
}

export function emptyServiceTrash(): Promise<true | null> {
  return held('suspend', async () => {
    await vaultRequest<unknown>('/api/trash', { method: 'DELETE' })
    return true as const
  })
}
