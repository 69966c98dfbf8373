// The service trash: its batch list, the calls that move files in and out of it, and the trash
// section of the explorer.
export { clearTrashBatches, initialTrashState, refreshTrash, useTrashBatches, useTrashStore, type TrashBatch, type TrashState } from './trashStore'
export {
  deleteBatch,
  emptyServiceTrash,
  hasVaultConnection,
  restoreBatch,
  trashFolder,
  type FolderTrashResult,
  type TrashRestoreResult,
} from './trashOps'
export { askDeleteTrashBatch, askEmptyTrash, deleteFolderToTrash, reportFolderTrash, restoreTrashBatch, restoreTrashedNote } from './trashActions'
export { TrashSection, useTrashCount, useTrashedNotes } from './TrashSection'
