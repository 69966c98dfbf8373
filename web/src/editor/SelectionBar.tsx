import { registerSelectionBar, type SelectionBarProps } from '../reader'

export const SELECTION_BAR_WIDTH = 276

/** Above the selection, or below it when it sits too near the top of the window. */
export function selectionBarPlacement(rect: Pick<DOMRect, 'left' | 'top' | 'bottom'>, windowWidth: number) {
  const left = Math.max(8, Math.min(rect.left, windowWidth - SELECTION_BAR_WIDTH - 8))
  const top = rect.top > 96 ? rect.top - 40 : rect.bottom + 8
  return { left, top }
}

/**
 * The floating bar over selected text. Its actions hand the selection to the agent composer and
 * are added with it; until then the bar holds none and stays out of sight.
 */
export function SelectionBar({ noteId, rect }: SelectionBarProps) {
  const { left, top } = selectionBarPlacement(rect, window.innerWidth)
  return (
    <div
      className="md-selection-bar"
      role="toolbar"
      data-note={noteId}
      style={{ left, top, width: SELECTION_BAR_WIDTH }}
      // Pressing on the bar must not take the selection away.
      onMouseDown={(event) => event.preventDefault()}
    />
  )
}

// The reader shows the same bar; wherever the note view is loaded, the bar is there too.
registerSelectionBar(SelectionBar)
