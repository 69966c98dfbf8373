// The file explorer pane and the moves, drops and menus it runs.
export { FileExplorer } from './FileExplorer'
export { ExplorerTree, isSourceFolderPath } from './ExplorerTree'
export {
  backgroundMenuItems,
  commitRename,
  dropOnFolder,
  folderMenuItems,
  FOLDER_DRAG_TYPE,
  foldersInTreeOrder,
  moveFolderPickerItems,
  moveFolderTo,
  moveNotePickerItems,
  moveNoteTo,
  noteMenuItems,
  NOTE_DRAG_TYPE,
} from './explorerOps'
