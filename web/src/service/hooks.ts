// Reactions to the service that belong to features built on top of the vault connection. Each
// feature registers its reload here when its module loads, so the connection never imports them.
import { isObject } from './request'

/** A harness job as `harness-job-changed` carries it; only `id` is guaranteed. */
export type HarnessJobPayload = Record<string, unknown> & { id: string }
export type SyncStatusPayload = Record<string, unknown>

export interface ServiceHooks {
  /** A real vault replaces the demonstration tasks. */
  dropDemoTasks: () => void
  refreshSyncStatus: () => void | Promise<void>
  setSyncStatus: (status: SyncStatusPayload) => void
  reloadProposals: () => void | Promise<void>
  refreshSkills: () => void | Promise<void>
  refreshProjects: () => void | Promise<void>
  refreshTrash: () => void | Promise<void>
  /** Refreshes the run list and bumps its change counter. */
  refreshRuns: () => void | Promise<void>
  refreshSchedules: () => void | Promise<void>
  refreshTriggers: () => void | Promise<void>
  upsertHarnessJob: (job: HarnessJobPayload) => void
}

export type ServiceHookName = keyof ServiceHooks

type AnyHook = (...args: never[]) => void | Promise<void>

const registry = new Map<ServiceHookName, Set<AnyHook>>()

/** Adds a reaction; returns what removes it again. */
export function registerServiceHook<K extends ServiceHookName>(name: K, hook: ServiceHooks[K]): () => void {
  let hooks = registry.get(name)
  if (!hooks) {
    hooks = new Set()
    registry.set(name, hooks)
  }
  hooks.add(hook)
  return () => {
    registry.get(name)?.delete(hook)
  }
}

/**
 * Runs every reaction registered under the name and waits for all of them. A failing reaction is
 * that feature's concern (its list stays offline); it never breaks the connection.
 */
export async function runServiceHook<K extends ServiceHookName>(name: K, ...args: Parameters<ServiceHooks[K]>): Promise<void> {
  const hooks = registry.get(name)
  if (!hooks || hooks.size === 0) return
  await Promise.all(
    [...hooks].map(async (hook) => {
      try {
        await (hook as (...a: Parameters<ServiceHooks[K]>) => void | Promise<void>)(...args)
      } catch (error) {
        console.warn(`Service hook ${name} failed`, error)
      }
    }),
  )
}

export function isHarnessJobPayload(value: unknown): value is HarnessJobPayload {
  return isObject(value) && typeof value.id === 'string' && value.id !== ''
}

/** Forgets every reaction; for tests. */
export function clearServiceHooks(): void {
  registry.clear()
}
