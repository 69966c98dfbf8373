import { toast } from '../app/uiOps'
import { useUiStore } from '../app/uiStore'
import { useWorkspaceStore, initialWorkspaceState } from '../app/workspaceStore'
import { resetNotes } from '../vault/notesOps'
import { flushDirtyDrafts } from './drafts'
import { persistedStores } from './persistedStores'
import { clearPersisted } from './snapshot'
import { text } from './text'

/** Returns every store to its first-start state and forgets the saved snapshot. */
export function resetDemoData(): void {
  flushDirtyDrafts()
  clearPersisted()
  resetNotes()
  for (const store of persistedStores()) store.reset()
  // The connection state describes the service, not the demonstration data: it stays.
  const { vault, assetVersion } = useWorkspaceStore.getState()
  useWorkspaceStore.setState({ ...initialWorkspaceState(), vault, assetVersion }, true)
  useUiStore.setState({ paletteOpen: false, confirmState: null, contextMenu: null, toasts: [], graphFocusId: null })
  toast({ title: text.resetDone, tone: 'success' })
}
