import { useNotesStore } from '../../vault/notesStore'
import type { Note } from '../../vault/types'
import { useUiStore } from '../uiStore'
import { useWorkspaceStore } from '../workspaceStore'

/** The note of the active tab; on the graph, the graph's focus note. */
export function useFocusNote(): Note | undefined {
  const tab = useWorkspaceStore((s) => s.tabs.find((t) => t.id === s.activeTabId))
  const graphFocusId = useUiStore((s) => s.graphFocusId)
  const id = tab?.kind === 'note' || tab?.kind === 'reader' ? tab.refId : tab?.kind === 'graph' ? graphFocusId : undefined
  return useNotesStore((s) => (id ? s.notes.find((n) => n.id === id) : undefined))
}

export const digits = (n: number) => n.toLocaleString('zh-CN')
