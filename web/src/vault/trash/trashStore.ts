// The service's trash batches: whole folders, or sets of attachments, moved into its trash.
import { create } from 'zustand'
import { immer } from 'zustand/middleware/immer'
import { getJson, isObject, registerServiceHook } from '../../service'

export interface TrashBatch {
  id: string
  /** The vault path the batch came from. */
  originalPath: string
  files: number
  notes: number
}

export interface TrashState {
  batches: TrashBatch[]
  loading: boolean
}

export const initialTrashState: TrashState = { batches: [], loading: false }

// State only: `refreshTrash` and `clearTrashBatches` below change it.
export const useTrashStore = create<TrashState>()(immer(() => initialTrashState))

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0
}

export function parseTrashBatch(value: unknown): TrashBatch | null {
  if (!isObject(value) || typeof value.id !== 'string' || value.id === '') return null
  return {
    id: value.id,
    originalPath: typeof value.originalPath === 'string' ? value.originalPath : '',
    files: count(value.files),
    notes: count(value.notes),
  }
}

// Answers may overtake each other; only the latest request may write the list.
let generation = 0

export async function refreshTrash(): Promise<void> {
  const mine = ++generation
  useTrashStore.setState({ loading: true })
  const outcome = await getJson<unknown>('/api/trash')
  if (mine !== generation) return
  const list = outcome.ok && isObject(outcome.value) && Array.isArray(outcome.value.batches) ? outcome.value.batches : []
  const batches = list.map(parseTrashBatch).filter((b): b is TrashBatch => b !== null)
  useTrashStore.setState({ batches, loading: false })
}

/** Browser-storage mode has no service trash. */
export function clearTrashBatches(): void {
  generation++
  useTrashStore.setState({ batches: [], loading: false })
}

export const useTrashBatches = () => useTrashStore((s) => s.batches)

registerServiceHook('refreshTrash', refreshTrash)
