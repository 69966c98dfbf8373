import { markSaved, updateContent } from '../vault/notesOps'
import { clearDraft, setSaveState } from './workspaceOps'
import { useWorkspaceStore } from './workspaceStore'

/** Writes a dirty note tab's draft into its note; any other tab is left alone. */
export function saveTabDraft(tabId: string): void {
  const tab = useWorkspaceStore.getState().tabs.find((t) => t.id === tabId)
  if (!tab || tab.kind !== 'note' || tab.refId === undefined || tab.draft === undefined || !tab.dirty) return
  updateContent(tab.refId, tab.draft)
  markSaved()
  clearDraft(tabId)
  setSaveState('saved')
}
