import type { ComponentType } from 'react'

// Parts of the frame that other features fill: the explorer pane, and controls in the status
// bar shown in local-file mode (the sync status). Until a feature registers, the frame uses its
// own stand-in or shows nothing there.
let explorerPane: ComponentType | null = null
const statusItems: ComponentType[] = []

export function registerExplorerPane(pane: ComponentType): void {
  explorerPane = pane
}

export function registeredExplorerPane(): ComponentType | null {
  return explorerPane
}

export function registerStatusBarItem(item: ComponentType): void {
  if (!statusItems.includes(item)) statusItems.push(item)
}

export function statusBarItems(): readonly ComponentType[] {
  return statusItems
}
