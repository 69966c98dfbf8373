// What the explorer's trash section and folder menu run: the trash calls with their
// confirmations, toasts and list refreshes.
import { askConfirm, toast } from '../../app/uiOps'
import { flushVault, ServiceError } from '../../service'
import { deleteFolder, emptyTrash, folderPath, isTrashPath, restoreFromTrash, useNotesStore } from '../index'
import { text } from './text'
import { deleteBatch, emptyServiceTrash, hasVaultConnection, restoreBatch, trashFolder, type FolderTrashResult } from './trashOps'
import { refreshTrash, useTrashStore } from './trashStore'

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : text.unknownError
}

function folderCounts(result: FolderTrashResult): string {
  const parts: string[] = []
  if (result.notes > 0) parts.push(text.noteCount(result.notes))
  if (result.attachments > 0) parts.push(text.attachmentCount(result.attachments))
  return parts.join(text.countSeparator)
}

/** The toast that tells how moving a folder into the service trash went. */
export function reportFolderTrash(name: string, result: FolderTrashResult): void {
  if (result.kept.length > 0) {
    const example = result.blocking[0] ?? result.kept[0]
    toast({ title: text.folderKept(name), description: text.folderKeptHint(example), tone: 'error' })
  } else if (!result.batch) {
    toast({ title: text.folderEmptyDeleted(name), description: text.folderEmptyDeletedHint })
  } else {
    toast({ title: text.folderTrashed(name), description: text.folderTrashedHint(folderCounts(result)), tone: 'success' })
  }
}

async function trashFolderNow(folderId: string, name: string): Promise<void> {
  if (!hasVaultConnection()) {
    deleteFolder(folderId)
    toast({ title: text.folderDeletedLocally })
    return
  }
  const path = folderPath(useNotesStore.getState().folders, folderId)
  try {
    const result = await trashFolder(path)
    if (!result) {
      deleteFolder(folderId)
      toast({ title: text.folderDeletedLocally })
      return
    }
    reportFolderTrash(name, result)
  } catch (error) {
    // A folder made in the client and never filled has no directory on disk yet.
    if (error instanceof ServiceError && error.status === 404 && holdsNoNotes(folderId)) {
      deleteFolder(folderId)
      toast({ title: text.folderDeletedLocally })
      return
    }
    toast({ title: text.folderNotDeleted(name), description: failureText(error), tone: 'error' })
  }
}

function holdsNoNotes(folderId: string): boolean {
  const { folders, notes } = useNotesStore.getState()
  const ids = new Set([folderId])
  for (let grew = true; grew; ) {
    grew = false
    for (const folder of folders) {
      if (folder.parentId !== null && ids.has(folder.parentId) && !ids.has(folder.id)) {
        ids.add(folder.id)
        grew = true
      }
    }
  }
  return !notes.some((n) => ids.has(n.folderId))
}

/** Asks, then moves the folder with everything inside into the trash. */
export function deleteFolderToTrash(folderId: string): void {
  const folder = useNotesStore.getState().folders.find((f) => f.id === folderId)
  if (!folder || folder.kind) return
  const name = folder.name
  askConfirm({
    title: text.deleteFolderAsk(name),
    description: text.deleteFolderAskDescription,
    hint: text.deleteFolderAskHint,
    confirmLabel: text.deleteFolderConfirm,
    tone: 'danger',
    onConfirm: () => void trashFolderNow(folderId, name),
  })
}

/** Restores one trashed note; a note from a trashed folder is written back before the list reloads. */
export async function restoreTrashedNote(noteId: string): Promise<void> {
  const note = useNotesStore.getState().notes.find((n) => n.id === noteId)
  const fromBatch = !!note && isTrashPath(note.path) && hasVaultConnection()
  restoreFromTrash(noteId)
  if (!fromBatch) return
  await flushVault()
  await refreshTrash()
}

function batchPath(id: string): string {
  return useTrashStore.getState().batches.find((b) => b.id === id)?.originalPath ?? text.folderFallback
}

export async function restoreTrashBatch(id: string): Promise<void> {
  const path = batchPath(id)
  try {
    const result = await restoreBatch(id)
    if (!result) return
    toast({
      title: text.restoredBatch(path),
      description:
        result.renamed.length > 0
          ? text.restoredFilesRenamed(result.restored, result.renamed.length)
          : text.restoredFiles(result.restored),
      tone: 'success',
    })
    await refreshTrash()
  } catch (error) {
    toast({ title: text.restoreFailed, description: failureText(error), tone: 'error' })
  }
}

export function askDeleteTrashBatch(id: string): void {
  const batch = useTrashStore.getState().batches.find((b) => b.id === id)
  if (!batch) return
  askConfirm({
    title: text.deleteBatchAsk(batch.originalPath),
    description: text.deleteBatchAskHint(batch.files),
    confirmLabel: text.deleteBatchConfirm,
    tone: 'danger',
    onConfirm: () => {
      void (async () => {
        try {
          if (!(await deleteBatch(id))) return
          toast({ title: text.deletedBatch(batch.originalPath) })
          await refreshTrash()
        } catch (error) {
          toast({ title: text.deleteFailed, description: failureText(error), tone: 'error' })
        }
      })()
    },
  })
}

export function askEmptyTrash(): void {
  const noteCount = useNotesStore.getState().notes.filter((n) => n.trashedAt).length
  const folderCount = useTrashStore.getState().batches.length
  askConfirm({
    title: text.emptyTrashAsk(noteCount, folderCount),
    description: text.emptyTrashAskHint,
    confirmLabel: text.emptyTrashConfirm,
    tone: 'danger',
    onConfirm: () => {
      void (async () => {
        emptyTrash()
        try {
          // The connection deletes the dropped notes' files before the rest of the trash goes.
          await flushVault()
          await emptyServiceTrash()
        } catch (error) {
          toast({ title: text.emptyTrashFailed, description: failureText(error), tone: 'error' })
        }
        if (hasVaultConnection()) await refreshTrash()
      })()
    },
  })
}
