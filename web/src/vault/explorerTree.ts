// The folder and note tree the explorer renders.
import { compareFolders, compareNotes } from './folders'
import { MAX_FOLDER_DEPTH } from './paths'
import type { Folder, Note } from './types'

export interface FolderNode {
  kind: 'folder'
  id: string
  folder: Folder
  children: ExplorerNode[]
  /** Live notes anywhere in the folder's subtree. */
  noteCount: number
}

export interface NoteNode {
  kind: 'note'
  id: string
  note: Note
}

export type ExplorerNode = FolderNode | NoteNode

const MAX_SUBTREE_STEPS = 4096

export function buildExplorerTree(folders: readonly Folder[], notes: readonly Note[], parentId: string | null = null): ExplorerNode[] {
  const childFolders = new Map<string | null, Folder[]>()
  for (const folder of folders) {
    const list = childFolders.get(folder.parentId) ?? []
    list.push(folder)
    childFolders.set(folder.parentId, list)
  }
  for (const list of childFolders.values()) list.sort(compareFolders)

  const liveNotes = new Map<string, Note[]>()
  for (const note of notes) {
    if (note.trashedAt) continue
    const list = liveNotes.get(note.folderId) ?? []
    list.push(note)
    liveNotes.set(note.folderId, list)
  }
  for (const list of liveNotes.values()) list.sort(compareNotes)

  const subtreeCount = (rootId: string): number => {
    const visited = new Set<string>()
    const queue = [rootId]
    let count = 0
    for (let steps = 0; queue.length > 0 && steps < MAX_SUBTREE_STEPS; steps++) {
      const id = queue.shift()!
      if (visited.has(id)) continue
      visited.add(id)
      count += liveNotes.get(id)?.length ?? 0
      for (const child of childFolders.get(id) ?? []) queue.push(child.id)
    }
    return count
  }

  const build = (parent: string | null, depth: number): ExplorerNode[] => {
    const nodes: ExplorerNode[] = []
    if (depth < MAX_FOLDER_DEPTH) {
      for (const folder of childFolders.get(parent) ?? []) {
        nodes.push({
          kind: 'folder',
          id: folder.id,
          folder,
          children: build(folder.id, depth + 1),
          noteCount: subtreeCount(folder.id),
        })
      }
    }
    if (parent !== null) {
      for (const note of liveNotes.get(parent) ?? []) nodes.push({ kind: 'note', id: note.id, note })
    }
    return nodes
  }
  return build(parentId, 0)
}
