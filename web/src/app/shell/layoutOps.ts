// Pane widths as the resize handles change them.
import { setLayout } from '../workspaceOps'
import { EXPLORER_WIDTH, RIGHT_WIDTH, useWorkspaceStore } from '../workspaceStore'
import { clamp } from './routes'

/** The explorer grows with the pointer moving right. */
export function resizeExplorer(dx: number): void {
  const width = useWorkspaceStore.getState().layout.explorerWidth
  setLayout({ explorerWidth: clamp(width + dx, EXPLORER_WIDTH.min, EXPLORER_WIDTH.max) })
}

/** The right panel grows with the pointer moving left. */
export function resizeRight(dx: number): void {
  const width = useWorkspaceStore.getState().layout.rightWidth
  setLayout({ rightWidth: clamp(width - dx, RIGHT_WIDTH.min, RIGHT_WIDTH.max) })
}
