import { expect, it } from 'vitest'
import { selectionBarPlacement } from './SelectionBar'

it.each([
  // Above the selection when there is room, below it near the top of the window.
  [{ left: 300, top: 200, bottom: 220 }, 1200, { left: 300, top: 160 }],
  [{ left: 300, top: 96, bottom: 116 }, 1200, { left: 300, top: 124 }],
  // Kept inside the window on both sides.
  [{ left: 2, top: 200, bottom: 220 }, 1200, { left: 8, top: 160 }],
  [{ left: 1100, top: 200, bottom: 220 }, 1200, { left: 1200 - 276 - 8, top: 160 }],
])('selection %j in a %i px window', (rect, width, expected) => {
  expect(selectionBarPlacement(rect, width)).toEqual(expected)
})
