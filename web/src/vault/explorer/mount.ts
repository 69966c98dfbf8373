// Puts the explorer pane, the clip dialog and the attachment cleanup into the workspace frame.
import { registerExplorerPane, registerShellOverlay } from '../../app/shell'
import { AttachmentCleanupDialog } from '../assets/AttachmentCleanupDialog'
import { ClipDialog } from '../clip/ClipDialog'
import { FileExplorer } from './FileExplorer'

registerExplorerPane(FileExplorer)
registerShellOverlay(ClipDialog)
registerShellOverlay(AttachmentCleanupDialog)
