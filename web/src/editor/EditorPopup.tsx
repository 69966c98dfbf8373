import { useEffect, useRef } from 'react'
import type { OpenPopup } from './MarkdownEditor'
import type { PopupEntry } from './popup'
import { text } from './text'

interface EditorPopupProps {
  popup: OpenPopup
  highlight: number
  onHighlight: (index: number) => void
  onChoose: (entry: PopupEntry) => void
}

export function EditorPopup({ popup, highlight, onHighlight, onChoose }: EditorPopupProps) {
  const list = useRef<HTMLDivElement>(null)
  // Keeps the highlighted entry in sight while the arrow keys move past the list's height.
  useEffect(() => {
    list.current?.children[highlight]?.scrollIntoView?.({ block: 'nearest' })
  }, [highlight])
  return (
    <div className="md-popup" style={{ left: popup.x, top: popup.y }} role="listbox" aria-label={popup.mode === 'wikilink' ? text.popupLinkTitle : text.popupCommandTitle}>
      <div className="md-popup__header">
        <span>{popup.mode === 'wikilink' ? text.popupLinkTitle : text.popupCommandTitle}</span>
        <span className="md-popup__hint">{text.popupHint}</span>
      </div>
      <div className="md-popup__list" ref={list}>
        {popup.entries.map((entry, index) => (
          <div
            key={entry.kind === 'note' ? `n:${entry.title}` : `c:${entry.command.id}`}
            role="option"
            aria-selected={index === highlight}
            className="md-popup__entry"
            // Choosing on press keeps the editor's focus and selection.
            onMouseDown={(event) => {
              event.preventDefault()
              onChoose(entry)
            }}
            onMouseEnter={() => onHighlight(index)}
          >
            {entry.kind === 'note' ? (
              <span className="md-popup__label">{entry.title}</span>
            ) : (
              <>
                <span className="md-popup__label">{entry.command.label}</span>
                <span className="md-popup__description">{entry.command.description}</span>
              </>
            )}
          </div>
        ))}
      </div>
    </div>
  )
}
