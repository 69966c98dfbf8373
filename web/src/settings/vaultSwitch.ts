// Moving the service to another vault directory without losing a keystroke: drafts into the
// store, the store onto the old disk, then the change, then a fresh load of the new vault.
import type { Outcome } from '../service/request'
import type { VaultConnectionState } from '../app/workspaceStore'
import { text } from './text'
import { checkVaultDirectory, readVaultSettings, type DirectoryCheck, type VaultSettings } from './vaultSettingsApi'

export interface VaultLink {
  flushDirtyDrafts: () => void
  flushVault: () => Promise<void>
  suspendVault: () => void
  reconnectVault: () => Promise<void>
  connection: () => VaultConnectionState
}

export type SwitchOutcome = { ok: true; settings: VaultSettings } | { ok: false; message: string }

function failed(message: string): Error {
  return new Error(message)
}

/**
 * Runs one vault change (PUT or DELETE of the setting) between suspending and reconnecting the
 * vault connection. A failure once the connection is suspended reconnects it once more.
 */
export async function runVaultChange(change: () => Promise<Outcome<VaultSettings>>, link: VaultLink): Promise<SwitchOutcome> {
  let suspended = false
  try {
    link.flushDirtyDrafts()
    const wasMirroring = link.connection().mode === 'vault'
    await link.flushVault()
    // A write-back that failed just now leaves changes only in memory; loading another vault
    // would replace them, so the old vault stays until they are on disk.
    const afterFlush = link.connection()
    if (wasMirroring && afterFlush.mode === 'error') throw failed(afterFlush.message || text.reloadFailed)
    link.suspendVault()
    suspended = true
    const changed = await change()
    if (!changed.ok) throw failed(changed.failure.message)
    await link.reconnectVault()
    const state = link.connection()
    if (state.mode === 'error') throw failed(state.message || text.reloadFailed)
    const reread = await readVaultSettings()
    return { ok: true, settings: reread.ok ? reread.value : changed.value }
  } catch (error) {
    // Before the suspension nothing has changed, and a reload would replace the changes that
    // could not be written with the disk's text: the connection goes on trying to write them.
    if (suspended) {
      try {
        await link.reconnectVault()
      } catch {
        // The failure already reported is the one the user needs.
      }
    }
    return { ok: false, message: error instanceof Error && error.message ? error.message : text.reloadFailed }
  }
}

export type FeedbackTone = 'success' | 'error' | 'info'

export interface Feedback {
  tone: FeedbackTone
  message: string
}

export interface CheckResult {
  feedback: Feedback
  /** The resolved directory, when it should replace what was typed. */
  replaceInput?: string
}

export function checkFeedback(typed: string, outcome: Outcome<DirectoryCheck>): CheckResult {
  if (!outcome.ok) return { feedback: { tone: 'error', message: outcome.failure.message } }
  const check = outcome.value
  if (check.exists && check.truncated) return { feedback: { tone: 'error', message: text.truncated } }
  if (check.exists) {
    const result: CheckResult = { feedback: { tone: 'success', message: text.usable(check.noteCount) } }
    if (check.realPath && check.realPath !== typed) result.replaceInput = check.realPath
    return result
  }
  if (check.canCreate) return { feedback: { tone: 'info', message: text.willCreate } }
  return { feedback: { tone: 'error', message: text.cannotCreate } }
}

export async function checkDirectory(typed: string): Promise<CheckResult | null> {
  const path = typed.trim()
  if (!path) return null
  return checkFeedback(typed, await checkVaultDirectory(path))
}
