import { useEffect, useRef } from 'react'
import { createPortal } from 'react-dom'
import { closeContextMenu } from '../uiOps'
import { useUiStore, type ContextMenuItem } from '../uiStore'

export const MENU_WIDTH = 220
const ITEM_HEIGHT = 30
const MENU_PADDING = 24
const EDGE = 8

export interface MenuPlacement {
  left: number
  top: number
  height: number
}

/** Keeps the whole menu at least 8 px inside the viewport. */
export function placeMenu(x: number, y: number, itemCount: number, viewportWidth: number, viewportHeight: number): MenuPlacement {
  const height = Math.min(ITEM_HEIGHT * itemCount + MENU_PADDING, viewportHeight - 2 * EDGE)
  return {
    left: Math.max(EDGE, Math.min(x, viewportWidth - MENU_WIDTH - 12)),
    top: Math.max(EDGE, Math.min(y, viewportHeight - height - EDGE)),
    height,
  }
}

export interface ContextMenuProps {
  items: ContextMenuItem[]
  x: number
  y: number
  onClose: () => void
}

export function ContextMenu({ items, x, y, onClose }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null)
  const onCloseRef = useRef(onClose)
  onCloseRef.current = onClose

  useEffect(() => {
    const onPointerDown = (event: MouseEvent) => {
      const menu = menuRef.current
      if (menu && event.target instanceof Node && menu.contains(event.target)) return
      onCloseRef.current()
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCloseRef.current()
    }
    // Capture phase: a press that another handler stops must still close the menu.
    document.addEventListener('mousedown', onPointerDown, true)
    window.addEventListener('keydown', onKeyDown)
    return () => {
      document.removeEventListener('mousedown', onPointerDown, true)
      window.removeEventListener('keydown', onKeyDown)
    }
  }, [])

  const place = placeMenu(x, y, items.length, window.innerWidth, window.innerHeight)
  return createPortal(
    <div
      ref={menuRef}
      role="menu"
      className="quob-menu"
      style={{ left: place.left, top: place.top, height: place.height }}
      onContextMenu={(event) => event.preventDefault()}
    >
      {items.map((item) => {
        const Icon = item.icon
        return (
          <button
            key={item.id}
            type="button"
            role="menuitem"
            disabled={item.disabled}
            className={item.danger ? 'quob-menu__item quob-menu__item--danger' : 'quob-menu__item'}
            onClick={() => {
              if (item.disabled) return
              item.onSelect()
              if (!item.keepOpen) onClose()
            }}
          >
            {Icon && <Icon size={14} aria-hidden />}
            <span className="quob-menu__label">{item.label}</span>
            {item.hint && <span className="quob-menu__hint">{item.hint}</span>}
          </button>
        )
      })}
    </div>,
    document.body,
  )
}

/** The menu opened through `openContextMenu`; one at a time for the whole page. */
export function ContextMenuHost() {
  const menu = useUiStore((s) => s.contextMenu)
  if (!menu) return null
  // Keyed by position so a menu reopened elsewhere starts fresh.
  return <ContextMenu key={`${menu.x},${menu.y}`} items={menu.items} x={menu.x} y={menu.y} onClose={closeContextMenu} />
}
