import { Search } from 'lucide-react'
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react'
import { createPortal } from 'react-dom'
import { useNotes } from '../../vault'
import { closePalette, setPaletteQuery } from '../uiOps'
import { useUiStore } from '../uiStore'
import { useWorkspaceStore } from '../workspaceStore'
import { commandsVersion, paletteCommands, subscribeCommands } from './commands'
import { buildPaletteEntries, type PaletteEntry } from './entries'
import { text } from './text'
import './palette.css'

const FOCUS_DELAY_MS = 20

function usePaletteEntries(query: string): PaletteEntry[] {
  const notes = useNotes()
  const theme = useWorkspaceStore((s) => s.theme)
  const mode = useWorkspaceStore((s) => s.vault.mode)
  const version = useSyncExternalStore(subscribeCommands, commandsVersion)
  const commands = useMemo(() => paletteCommands({ theme, mode }), [theme, mode, version])
  return useMemo(() => buildPaletteEntries(query, notes, commands), [query, notes, commands])
}

function PalettePanel() {
  const query = useUiStore((s) => s.paletteQuery)
  const entries = usePaletteEntries(query)
  const [highlight, setHighlight] = useState(0)
  const inputRef = useRef<HTMLInputElement>(null)
  const listRef = useRef<HTMLDivElement>(null)

  // Focus at once, so keys typed right after the shortcut land in the query and not in the
  // editor below; the later focus takes it back from whatever handled the opening key.
  useLayoutEffect(() => inputRef.current?.focus(), [])

  useEffect(() => {
    const timer = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS)
    return () => clearTimeout(timer)
  }, [])

  useEffect(() => {
    const row = listRef.current?.querySelector<HTMLElement>('[aria-selected="true"]')
    row?.scrollIntoView?.({ block: 'nearest' })
  }, [highlight])

  const runEntry = (entry: PaletteEntry | undefined) => {
    if (!entry) return
    entry.run()
    closePalette()
  }

  const onKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    // Keys that pick a candidate of a composing input method are not meant for the list.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault()
      if (entries.length === 0) return
      const step = event.key === 'ArrowDown' ? 1 : -1
      setHighlight((current) => (((Math.min(current, entries.length - 1) + step) % entries.length) + entries.length) % entries.length)
    } else if (event.key === 'Enter') {
      event.preventDefault()
      runEntry(entries[highlight] ?? entries[0])
    } else if (event.key === 'Escape') {
      event.preventDefault()
      closePalette()
    }
  }

  let previousGroup: string | null = null
  return (
    <div className="palette-backdrop" onMouseDown={(event) => event.target === event.currentTarget && closePalette()}>
      <div className="palette" role="dialog" aria-modal="true" aria-label={text.inputLabel}>
        <div className="palette__top">
          <Search size={16} aria-hidden className="palette__search-icon" />
          <input
            ref={inputRef}
            className="palette__input"
            value={query}
            placeholder={text.placeholder}
            aria-label={text.inputLabel}
            role="combobox"
            aria-expanded="true"
            aria-controls="palette-list"
            aria-activedescendant={entries[highlight] ? `palette-${entries[highlight].id}` : undefined}
            onChange={(event) => {
              setPaletteQuery(event.target.value)
              setHighlight(0)
            }}
            onKeyDown={onKeyDown}
          />
          <span className="palette__esc">{text.escHint}</span>
        </div>
        <div className="palette__list" id="palette-list" role="listbox" ref={listRef} aria-label={text.inputLabel}>
          {entries.length === 0 && <div className="palette__empty">{text.noResults}</div>}
          {entries.map((entry, index) => {
            const heading = entry.group !== previousGroup ? entry.group : null
            previousGroup = entry.group
            const Icon = entry.icon
            return (
              <div key={entry.id} role="presentation">
                {heading && (
                  <div className="palette__group" role="presentation">
                    {heading}
                  </div>
                )}
                <div
                  id={`palette-${entry.id}`}
                  role="option"
                  aria-selected={index === highlight}
                  className={index === highlight ? 'palette__entry is-active' : 'palette__entry'}
                  onMouseEnter={() => setHighlight(index)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => runEntry(entry)}
                >
                  <Icon size={14} aria-hidden className="palette__entry-icon" />
                  <span className="palette__label">{entry.label}</span>
                  {entry.hint && <span className="palette__hint">{entry.hint}</span>}
                </div>
              </div>
            )
          })}
        </div>
      </div>
    </div>
  )
}

/** The command palette overlay; its open state and query live in the UI store. */
export function CommandPalette() {
  const open = useUiStore((s) => s.paletteOpen)
  if (!open) return null
  return createPortal(<PalettePanel />, document.body)
}
