import type { ComponentType } from 'react'

// Page-wide overlays of other features (command palette, clip dialog, attachment cleanup, sync
// centre), drawn above the frame and below the confirmation dialog and the toasts.
const overlays: ComponentType[] = []

export function registerShellOverlay(overlay: ComponentType): void {
  if (!overlays.includes(overlay)) overlays.push(overlay)
}

export function shellOverlays(): readonly ComponentType[] {
  return overlays
}
