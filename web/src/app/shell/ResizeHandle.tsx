import { useRef, type KeyboardEvent, type PointerEvent } from 'react'

export interface ResizeHandleProps {
  label: string
  /** Called with the horizontal pointer travel since the previous move, in px. */
  onDelta: (dx: number) => void
}

const KEY_STEP_PX = 16

/** A vertical handle that reports pointer travel; the owner applies and clamps it. */
export function ResizeHandle({ label, onDelta }: ResizeHandleProps) {
  const lastX = useRef<number | null>(null)

  const end = (event: PointerEvent<HTMLDivElement>) => {
    if (lastX.current === null) return
    lastX.current = null
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId)
    document.body.classList.remove('is-col-resizing')
  }

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      title={label}
      tabIndex={0}
      className="shell-resize"
      onPointerDown={(event) => {
        if (event.button !== 0) return
        event.preventDefault()
        lastX.current = event.clientX
        event.currentTarget.setPointerCapture(event.pointerId)
        // Cursor everywhere and no text selection while dragging.
        document.body.classList.add('is-col-resizing')
      }}
      onPointerMove={(event) => {
        if (lastX.current === null) return
        const dx = event.clientX - lastX.current
        lastX.current = event.clientX
        if (dx !== 0) onDelta(dx)
      }}
      onPointerUp={end}
      onPointerCancel={end}
      onKeyDown={(event: KeyboardEvent<HTMLDivElement>) => {
        if (event.key === 'ArrowLeft') onDelta(-KEY_STEP_PX)
        else if (event.key === 'ArrowRight') onDelta(KEY_STEP_PX)
        else return
        event.preventDefault()
      }}
    />
  )
}
