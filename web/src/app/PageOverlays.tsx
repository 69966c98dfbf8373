import { ConfirmDialog } from './ui/ConfirmDialog'
import { ContextMenuHost } from './ui/ContextMenu'
import { Toasts } from './ui/Toasts'

/** The page-wide layers above every view: the confirmation dialog, the context menu and toasts. */
export function PageOverlays() {
  return (
    <>
      <ConfirmDialog />
      <ContextMenuHost />
      <Toasts />
    </>
  )
}
