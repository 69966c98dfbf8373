import { useEffect, type ReactNode } from 'react'
import { askConfirm, toast } from '../app/uiOps'
import { useWorkspaceStore, type VaultConnectionState } from '../app/workspaceStore'
import { useNotesStore } from '../vault/notesStore'
import { flushDirtyDrafts } from './drafts'
import { persistedStores } from './persistedStores'
import { resetDemoData } from './resetDemoData'
import { clearPersisted } from './snapshot'
import { saveSnapshot } from './snapshotState'
import { text } from './text'

export const SAVE_DELAY_MS = 400

/**
 * Whether the notes may belong to a real vault. Only a page that never reached the service holds
 * nothing but demonstration data; while connecting or after a failed load the next successful
 * pass would mirror a reset onto the files.
 */
export function vaultMayBeOnDisk(vault: VaultConnectionState): boolean {
  return vault.mode !== 'local'
}

/** The reset offered by the shortcut, the palette and the settings page. */
export function requestDemoReset(description: string = text.resetConfirmDescription, onDone?: () => void): void {
  if (vaultMayBeOnDisk(useWorkspaceStore.getState().vault)) {
    toast({ title: text.resetBlockedTitle, description: text.resetBlockedDescription, tone: 'error' })
    return
  }
  askConfirm({
    title: text.resetConfirmTitle,
    description,
    confirmLabel: text.resetConfirmLabel,
    tone: 'danger',
    onConfirm: () => {
      resetDemoData()
      clearPersisted()
      onDone?.()
    },
  })
}

function isResetShortcut(event: KeyboardEvent): boolean {
  return (event.metaKey || event.ctrlKey) && event.shiftKey && !event.altKey && event.key.toLowerCase() === 'r'
}

export interface PersistenceProviderProps {
  /** Starts the vault connection; returns what stops it. Absent where no service is wired. */
  startVaultConnection?: () => () => void
  children?: ReactNode
}

/** Saves the snapshot 400 ms after the last change of any saved store, and once more on unload. */
export function PersistenceProvider({ startVaultConnection, children }: PersistenceProviderProps) {
  useEffect(() => startVaultConnection?.(), [startVaultConnection])

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined
    const schedule = () => {
      clearTimeout(timer)
      timer = setTimeout(() => {
        timer = undefined
        saveSnapshot()
      }, SAVE_DELAY_MS)
    }
    const unsubscribers = [
      useNotesStore.subscribe(schedule),
      useWorkspaceStore.subscribe(schedule),
      ...persistedStores().map((store) => store.subscribe(schedule)),
    ]
    const onUnload = () => {
      flushDirtyDrafts()
      clearTimeout(timer)
      saveSnapshot()
    }
    // WebKit does not always fire `beforeunload` when the window closes; `pagehide` covers it.
    window.addEventListener('beforeunload', onUnload)
    window.addEventListener('pagehide', onUnload)
    return () => {
      clearTimeout(timer)
      for (const unsubscribe of unsubscribers) unsubscribe()
      window.removeEventListener('beforeunload', onUnload)
      window.removeEventListener('pagehide', onUnload)
    }
  }, [])

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isResetShortcut(event)) return
      event.preventDefault()
      requestDemoReset()
    }
    window.addEventListener('keydown', onKeyDown)
    return () => window.removeEventListener('keydown', onKeyDown)
  }, [])

  return children
}
