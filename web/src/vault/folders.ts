// Folder order, the inbox, and folder chains built from vault paths.
import { vaultFolderId } from './hash'
import type { Folder, Note } from './types'

export const INBOX_NAME = 'Inbox'
export const FALLBACK_FOLDER_ID = 'f_inbox'

/** Root folders the vault lays out by convention keep this rank whatever else exists. */
const ROOT_RANK: Record<string, number> = { Inbox: 0, Articles: 1, Knowledge: 2, Projects: 3, Archive: 4 }

export const zhCollator = new Intl.Collator('zh-CN')

export function compareFolders(a: Folder, b: Folder): number {
  if (!!a.kind !== !!b.kind) return a.kind ? -1 : 1
  if (a.order !== b.order) return a.order - b.order
  return zhCollator.compare(a.name, b.name)
}

/** Newest change first; ISO texts compare correctly as strings. */
export function compareNotes(a: Note, b: Note): number {
  if (a.updatedAt === b.updatedAt) return 0
  return a.updatedAt < b.updatedAt ? 1 : -1
}

export function findInbox(folders: readonly Folder[]): Folder | undefined {
  return folders.find((f) => f.kind === 'inbox') ?? folders.find((f) => f.parentId === null && f.name === INBOX_NAME)
}

/** The inbox's id, creating the folder when there is none. */
export function ensureInbox(target: Folder[] | FolderIndex): string {
  const index = target instanceof FolderIndex ? target : new FolderIndex(target)
  const inbox = findInbox(index.folders)
  if (inbox) return inbox.id
  const id = vaultFolderId(INBOX_NAME)
  index.add({ id, name: INBOX_NAME, parentId: null, order: 0, collapsed: false, kind: 'inbox' })
  return id
}

/** Where new notes go when no folder is named. */
export function defaultFolderId(folders: readonly Folder[]): string {
  return findInbox(folders)?.id ?? folders[0]?.id ?? FALLBACK_FOLDER_ID
}

/**
 * Finds folders by parent and name while a chain is built. Loading a vault calls
 * `ensureFolderChain` once per file, so a linear scan per segment would be quadratic.
 */
export class FolderIndex {
  private byKey = new Map<string, Folder>()
  private childCount = new Map<string | null, number>()

  constructor(readonly folders: Folder[]) {
    for (const folder of folders) this.add(folder, false)
  }

  private static key(parentId: string | null, name: string): string {
    return `${parentId ?? ''}\u0000${name}`
  }

  find(parentId: string | null, name: string): Folder | undefined {
    return this.byKey.get(FolderIndex.key(parentId, name))
  }

  children(parentId: string | null): number {
    return this.childCount.get(parentId) ?? 0
  }

  add(folder: Folder, push = true): void {
    if (push) this.folders.push(folder)
    const key = FolderIndex.key(folder.parentId, folder.name)
    if (!this.byKey.has(key)) this.byKey.set(key, folder)
    this.childCount.set(folder.parentId, this.children(folder.parentId) + 1)
  }
}

/**
 * The id of the folder at a vault folder path, creating the missing folders of the chain.
 * An empty path means the inbox.
 */
export function ensureFolderChain(
  target: Folder[] | FolderIndex,
  path: string,
  collapsedByPath?: ReadonlyMap<string, boolean>,
): string {
  const index = target instanceof FolderIndex ? target : new FolderIndex(target)
  const segments = path.split('/').filter(Boolean)
  if (segments.length === 0) segments.push(INBOX_NAME)
  let parentId: string | null = null
  let soFar = ''
  for (const name of segments) {
    soFar = soFar ? `${soFar}/${name}` : name
    const existing = index.find(parentId, name)
    if (existing) {
      parentId = existing.id
      continue
    }
    const atRoot = parentId === null
    const folder: Folder = {
      id: vaultFolderId(soFar),
      name,
      parentId,
      order: atRoot && Object.hasOwn(ROOT_RANK, name) ? ROOT_RANK[name] : index.children(parentId),
      collapsed: collapsedByPath?.get(soFar) ?? false,
    }
    if (soFar === INBOX_NAME) folder.kind = 'inbox'
    index.add(folder)
    parentId = folder.id
  }
  return parentId as string
}
