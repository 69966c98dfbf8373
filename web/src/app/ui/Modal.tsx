import { X } from 'lucide-react'
import { useEffect, useRef, type ReactNode } from 'react'
import { createPortal } from 'react-dom'
import { text } from '../text'
import { IconButton } from './IconButton'

export interface ModalProps {
  open: boolean
  onClose: () => void
  title?: string
  description?: ReactNode
  footer?: ReactNode
  /** Maximum width, a CSS length. */
  width?: string
  align?: 'center' | 'top'
  children?: ReactNode
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]'

function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => !el.hasAttribute('inert'))
}

// Open dialogs, innermost last: only the top one answers Escape and Tab, so a confirmation over
// another dialog closes alone.
const openStack: object[] = []

export function Modal({ open, onClose, title, description, footer, width = '32rem', align = 'center', children }: ModalProps) {
  const dialogRef = useRef<HTMLDivElement>(null)
  const onCloseRef = useRef(onClose)
  onCloseRef.current = onClose

  useEffect(() => {
    if (!open) return
    const token = {}
    openStack.push(token)
    const previousFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null
    const previousOverflow = document.body.style.overflow
    document.body.style.overflow = 'hidden'

    const dialog = dialogRef.current
    if (dialog) (focusableIn(dialog)[0] ?? dialog).focus()

    const onKeyDown = (event: KeyboardEvent) => {
      if (openStack[openStack.length - 1] !== token) return
      if (event.key === 'Escape') {
        event.preventDefault()
        event.stopPropagation()
        onCloseRef.current()
        return
      }
      if (event.key !== 'Tab' || !dialog) return
      const items = focusableIn(dialog)
      if (items.length === 0) {
        event.preventDefault()
        dialog.focus()
        return
      }
      const first = items[0]
      const last = items[items.length - 1]
      const current = document.activeElement
      const inside = current instanceof Node && dialog.contains(current)
      if (event.shiftKey && (current === first || !inside || current === dialog)) {
        event.preventDefault()
        last.focus()
      } else if (!event.shiftKey && (current === last || !inside)) {
        event.preventDefault()
        first.focus()
      }
    }
    // Capture on the window, so Escape is spent here before any page-wide shortcut sees it.
    window.addEventListener('keydown', onKeyDown, true)
    return () => {
      window.removeEventListener('keydown', onKeyDown, true)
      openStack.splice(openStack.indexOf(token), 1)
      document.body.style.overflow = previousOverflow
      if (previousFocus?.isConnected) previousFocus.focus()
    }
  }, [open])

  if (!open) return null
  return createPortal(
    <div
      className={align === 'top' ? 'quob-modal-backdrop quob-modal-backdrop--top' : 'quob-modal-backdrop'}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose()
      }}
    >
      <div ref={dialogRef} className="quob-modal" role="dialog" aria-modal="true" aria-label={title} tabIndex={-1} style={{ maxWidth: width }}>
        {title && (
          <div className="quob-modal__header">
            <div className="quob-modal__heading">
              <h2 className="quob-modal__title">{title}</h2>
              {description && <p className="quob-modal__description">{description}</p>}
            </div>
            <IconButton icon={X} label={text.close} onClick={onClose} />
          </div>
        )}
        <div className="quob-modal__body">{children}</div>
        {footer && <div className="quob-modal__footer">{footer}</div>}
      </div>
    </div>,
    document.body,
  )
}
