import {
  BookOpen,
  CalendarClock,
  ClipboardCheck,
  FileText,
  FolderKanban,
  History,
  LayoutDashboard,
  Network,
  PenTool,
  Plus,
  Settings,
  Sparkles,
  Wrench,
  X,
  type LucideIcon,
} from 'lucide-react'
import { useEffect, useRef, type MouseEvent as ReactMouseEvent } from 'react'
import { useNavigate } from 'react-router-dom'
import { useShallow } from 'zustand/react/shallow'
import { newNote } from '../../vault/noteActions'
import { useNotesStore } from '../../vault/notesStore'
import { openContextMenu } from '../uiOps'
import { activateTab, closeOthers, closeTab, closeToRight } from '../workspaceOps'
import { useWorkspaceStore, type TabKind, type TabRecord } from '../workspaceStore'
import { tabDisplayTitle, tabRoute } from './routes'
import { text } from './text'

const KIND_ICONS: Record<TabKind, LucideIcon> = {
  note: FileText,
  reader: BookOpen,
  graph: Network,
  workspace: LayoutDashboard,
  project: FolderKanban,
  schedule: CalendarClock,
  task: History,
  approval: ClipboardCheck,
  skills: Sparkles,
  tools: Wrench,
  settings: Settings,
}

function useTabNote(tab: TabRecord) {
  const showsNote = (tab.kind === 'note' || tab.kind === 'reader') && tab.refId !== undefined
  return useNotesStore(
    useShallow((s) => {
      if (!showsNote) return { title: undefined, drawing: false }
      const note = s.notes.find((n) => n.id === tab.refId)
      return { title: note?.title, drawing: note?.type === 'drawing' }
    }),
  )
}

function Tab({ tab, active, last }: { tab: TabRecord; active: boolean; last: boolean }) {
  const navigate = useNavigate()
  const note = useTabNote(tab)
  const Icon = tab.kind === 'note' && note.drawing ? PenTool : KIND_ICONS[tab.kind] ?? FileText
  const title = tabDisplayTitle(tab, note.title)
  const ref = useRef<HTMLDivElement>(null)

  useEffect(() => {
    // Keeps the active tab in view when the strip is wider than the window.
    if (active) ref.current?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' })
  }, [active])

  const open = () => {
    activateTab(tab.id)
    navigate(tabRoute(tab))
  }
  const close = () => {
    if (tab.closable) closeTab(tab.id)
  }
  const showMenu = (event: ReactMouseEvent) => {
    event.preventDefault()
    openContextMenu({
      x: event.clientX,
      y: event.clientY,
      items: [
        { id: 'close', label: text.menuClose, disabled: !tab.closable, onSelect: () => closeTab(tab.id) },
        { id: 'close-others', label: text.menuCloseOthers, onSelect: () => closeOthers(tab.id) },
        { id: 'close-right', label: text.menuCloseRight, disabled: last, onSelect: () => closeToRight(tab.id) },
      ],
    })
  }

  return (
    <div
      ref={ref}
      role="tab"
      aria-selected={active}
      tabIndex={active ? 0 : -1}
      title={title}
      className={active ? 'shell-tab is-active' : 'shell-tab'}
      data-tab-id={tab.id}
      onClick={open}
      onMouseDown={(event) => {
        // Keeps the browser from starting its middle-button autoscroll.
        if (event.button === 1) event.preventDefault()
      }}
      onAuxClick={(event) => {
        if (event.button !== 1) return
        event.preventDefault()
        close()
      }}
      onContextMenu={showMenu}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return
        if (event.key === 'Enter') {
          event.preventDefault()
          open()
        } else if (event.key === 'Delete' || event.key === 'Backspace') {
          event.preventDefault()
          close()
        } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
          event.preventDefault()
          const sibling = event.key === 'ArrowLeft' ? event.currentTarget.previousElementSibling : event.currentTarget.nextElementSibling
          if (sibling instanceof HTMLElement) sibling.focus()
        }
      }}
    >
      <Icon className="shell-tab__icon" size={14} aria-hidden />
      <span className="shell-tab__title">{title}</span>
      {tab.dirty && <span className="shell-tab__dirty" title={text.unsaved} aria-label={text.unsaved} />}
      {tab.closable && (
        <button
          type="button"
          className="shell-tab__close"
          aria-label={text.closeTab}
          title={text.closeTab}
          tabIndex={-1}
          onClick={(event) => {
            event.stopPropagation()
            closeTab(tab.id)
          }}
        >
          <X size={12} aria-hidden />
        </button>
      )}
    </div>
  )
}

export function TabStrip() {
  const tabs = useWorkspaceStore((s) => s.tabs)
  const activeTabId = useWorkspaceStore((s) => s.activeTabId)

  if (tabs.length === 0) {
    return (
      <div className="shell-tabs shell-tabs--empty">
        <span className="shell-tabs__empty-text">{text.noTabs}</span>
        <button type="button" className="shell-tabs__new shell-tabs__new--text" onClick={() => newNote()}>
          <Plus size={14} aria-hidden />
          {text.newNote}
        </button>
      </div>
    )
  }

  return (
    <div className="shell-tabs">
      <div
        role="tablist"
        aria-label={text.tabsLabel}
        className="shell-tabs__list"
        onWheel={(event) => {
          // The strip only scrolls sideways; a vertical wheel moves it along.
          if (Math.abs(event.deltaY) > Math.abs(event.deltaX)) event.currentTarget.scrollLeft += event.deltaY
        }}
      >
        {tabs.map((tab, index) => (
          <Tab key={tab.id} tab={tab} active={tab.id === activeTabId} last={index === tabs.length - 1} />
        ))}
      </div>
      <button
        type="button"
        className="shell-tabs__new"
        aria-label={text.newNote}
        title={text.newNoteHint}
        onClick={() => newNote()}
      >
        <Plus size={15} aria-hidden />
      </button>
    </div>
  )
}
