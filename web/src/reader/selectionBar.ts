import type { ComponentType } from 'react'

export interface SelectionBarProps {
  noteId: string
  /** Where the selection sits, in viewport coordinates. */
  rect: DOMRect
}

// The bar offered over selected text belongs to the editor; it registers itself here so the
// reader can show it without depending on the editor.
let selectionBar: ComponentType<SelectionBarProps> | null = null

export function registerSelectionBar(view: ComponentType<SelectionBarProps>): void {
  selectionBar = view
}

export function registeredSelectionBar(): ComponentType<SelectionBarProps> | null {
  return selectionBar
}
