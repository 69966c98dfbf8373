import type { Folder } from '../../vault/types'

type Entry = [id: string, name: string, parentId: string | null, collapsed?: boolean]

// Listed in display order; a folder's `order` is its position among its siblings.
const ENTRIES: Entry[] = [
  ['f_inbox', 'Inbox', null],
  ['f_articles', 'Articles', null],
  ['f_knowledge', 'Knowledge', null],
  ['f_orvane_v2', 'Orvane V2', null],
  ['f_agent_eval', 'Agent 评估', null, true],
  ['f_archive', 'Archive', null],
  ['f_ideas', 'Ideas', 'f_inbox'],
  ['f_clips', 'Clips', 'f_inbox', true],
  ['f_remote_reading', '远端阅读', 'f_articles'],
  ['f_local_first', '本地优先', 'f_articles'],
  ['f_agent_architecture', 'Agent Architecture', 'f_knowledge'],
  ['f_agent_memory', 'Agent Memory', 'f_knowledge'],
  ['f_context_engineering', 'Context Engineering', 'f_knowledge'],
  ['f_retrieval', 'Retrieval', 'f_knowledge', true],
  ['f_review_2025', '2025 复盘', 'f_archive', true],
]

export function demoFolders(): Folder[] {
  const siblings = new Map<string | null, number>()
  return ENTRIES.map(([id, name, parentId, collapsed = false]) => {
    const order = siblings.get(parentId) ?? 0
    siblings.set(parentId, order + 1)
    const folder: Folder = { id, name, parentId, order, collapsed }
    if (id === 'f_inbox') folder.kind = 'inbox'
    return folder
  })
}
