import { saveTabDraft } from '../app/saveTabDraft'
import { useWorkspaceStore } from '../app/workspaceStore'

/** Saves every unsaved note tab into its note, so nothing typed is lost on unload or reset. */
export function flushDirtyDrafts(): void {
  const dirty = useWorkspaceStore.getState().tabs.filter((t) => t.kind === 'note' && t.dirty)
  for (const tab of dirty) saveTabDraft(tab.id)
}
