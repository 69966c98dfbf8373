import { ChevronDown, ChevronRight, FileText, Folder as FolderIcon, FolderOpen, Newspaper, PenTool, Sparkles, Star } from 'lucide-react'
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent } from 'react'
import { Badge } from '../../app/ui/Badge'
import { formatDateTime, formatRelativeTime } from '../../app/time'
import { text as appText } from '../../app/text'
import { cancelRename, openContextMenu, startRename } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { openNote, toggleFolder, type ExplorerNode, type FolderNode, type Note } from '../index'
import {
  carriesExplorerItem,
  commitRename,
  dropOnFolder,
  folderMenuItems,
  FOLDER_DRAG_TYPE,
  newNoteIn,
  noteMenuItems,
  NOTE_DRAG_TYPE,
} from './explorerOps'
import { text } from './text'

export interface TabMarks {
  activeNoteId: string | undefined
  open: ReadonlySet<string>
  dirty: ReadonlySet<string>
}

const NOTE_ICON = { note: FileText, article: Newspaper, knowledge: Sparkles, drawing: PenTool } as const

/** A folder whose vault path has a segment starting with `_` holds source material. */
export function isSourceFolderPath(path: string): boolean {
  return path.split('/').some((segment) => segment.startsWith('_'))
}

function RenameField({ nodeId, current }: { nodeId: string; current: string }) {
  const [value, setValue] = useState(current)
  const ref = useRef<HTMLInputElement>(null)
  const ended = useRef(false)
  useEffect(() => {
    ref.current?.focus()
    ref.current?.select()
  }, [])
  const end = (commit: boolean) => {
    if (ended.current) return
    ended.current = true
    if (commit) commitRename(nodeId, value)
    else cancelRename()
  }
  return (
    <input
      ref={ref}
      className="explorer-rename"
      aria-label={text.renameField}
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
      // The field keeps the page's own text menu (cut, copy, paste).
      onContextMenu={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation()
        // Enter and Escape belong to an input method while it composes a word.
        if (event.nativeEvent.isComposing || event.keyCode === 229) return
        if (event.key === 'Enter') {
          event.preventDefault()
          end(value.trim() !== '')
        } else if (event.key === 'Escape') {
          event.preventDefault()
          end(false)
        }
      }}
      onBlur={() => {
        const name = value.trim()
        end(name !== '' && name !== current)
      }}
    />
  )
}

function menuAt(event: MouseEvent, items: (place: { x: number; y: number }) => ReturnType<typeof noteMenuItems>): void {
  event.preventDefault()
  event.stopPropagation()
  const place = { x: event.clientX, y: event.clientY }
  openContextMenu({ ...place, items: items(place) })
}


/** Every tree row has this height, so a row's place follows from its index. */
export const ROW_HEIGHT = 27
/** Rows kept drawn above and below the visible part, ready for short scrolls and arrow keys. */
const OVERSCAN = 15
/** The visible height assumed while the pane has not been laid out. */
const FALLBACK_VIEW_HEIGHT = 1000

/** One visible row: folders' children follow them unless the folder is collapsed. */
export interface TreeRow {
  node: ExplorerNode
  depth: number
  /** The folder's own vault path for a folder row, the containing folder's for a note row. */
  path: string
  setSize: number
  posInSet: number
}

export function visibleRows(nodes: readonly ExplorerNode[], depth = 0, parentPath = '', out: TreeRow[] = []): TreeRow[] {
  nodes.forEach((node, index) => {
    const path = node.kind === 'folder' ? (parentPath ? `${parentPath}/${node.folder.name}` : node.folder.name) : parentPath
    out.push({ node, depth, path, setSize: nodes.length, posInSet: index + 1 })
    if (node.kind === 'folder' && !node.folder.collapsed) visibleRows(node.children, depth + 1, path, out)
  })
  return out
}

type Navigate = (nodeId: string, step: number) => void

interface RowPlace {
  index: number
  depth: number
  setSize: number
  posInSet: number
  navigate: Navigate
}

function rowAttributes({ index, depth, setSize, posInSet }: RowPlace, nodeId: string, indent: number) {
  return {
    role: 'treeitem',
    tabIndex: 0,
    'data-node-id': nodeId,
    'aria-level': depth + 1,
    'aria-setsize': setSize,
    'aria-posinset': posInSet,
    style: { top: index * ROW_HEIGHT, paddingLeft: indent + 14 * depth },
  } as const
}

interface RowKeys {
  run: () => void
  nodeId: string
  navigate: Navigate
  /** For folders: whether it is open, to fold with the arrow keys. */
  open?: boolean
}

function onRowKey(event: KeyboardEvent<HTMLElement>, { run, nodeId, navigate, open }: RowKeys): void {
  if (event.target !== event.currentTarget) return
  const key = event.key
  if (key === 'Enter' || key === ' ') run()
  else if (key === 'F2') startRename(nodeId)
  else if (key === 'ArrowDown' || key === 'ArrowUp') navigate(nodeId, key === 'ArrowDown' ? 1 : -1)
  else if (open !== undefined && (key === 'ArrowRight' || key === 'ArrowLeft') && open !== (key === 'ArrowRight')) toggleFolder(nodeId)
  else return
  event.preventDefault()
}

function startDrag(event: DragEvent, type: string, id: string): void {
  event.dataTransfer.setData(type, id)
  event.dataTransfer.effectAllowed = 'move'
}

function RowName({ nodeId, name, renaming }: { nodeId: string; name: string; renaming: boolean }) {
  return renaming ? <RenameField nodeId={nodeId} current={name} /> : <span className="explorer-row__label">{name}</span>
}

// Rows are compared by their note record: the store keeps unchanged records as they are, so one
// edit re-renders one row, not the whole tree.
const NoteRow = memo(function NoteRow({
  note,
  active,
  open,
  dirty,
  renaming,
  ...place
}: RowPlace & { note: Note; active: boolean; open: boolean; dirty: boolean; renaming: boolean }) {
  const Icon = NOTE_ICON[note.type] ?? FileText
  const classes = ['explorer-row', 'explorer-row--note', `explorer-row--${note.type}`, active && 'is-active', open && 'is-open']
  return (
    <div
      {...rowAttributes(place, note.id, 8)}
      aria-label={note.title}
      aria-selected={active}
      className={classes.filter(Boolean).join(' ')}
      draggable={!renaming}
      onDragStart={(event) => startDrag(event, NOTE_DRAG_TYPE, note.id)}
      onClick={() => openNote(note.id)}
      onKeyDown={(event) => onRowKey(event, { run: () => openNote(note.id), nodeId: note.id, navigate: place.navigate })}
      onContextMenu={(event) => menuAt(event, (at) => noteMenuItems(note.id, at))}
    >
      <Icon size={14} aria-hidden className="explorer-row__icon" />
      <RowName nodeId={note.id} name={note.title} renaming={renaming} />
      {dirty && <span className="explorer-dot" title={text.unsaved} aria-label={text.unsaved} />}
      {note.favorite && <Star size={11} aria-hidden className="explorer-row__star" />}
      <span className="explorer-row__time" title={appText.lastChanged(formatDateTime(note.updatedAt))}>
        {formatRelativeTime(note.updatedAt)}
      </span>
    </div>
  )
})

const FolderRow = memo(function FolderRow({ node, path, renaming, ...place }: RowPlace & { node: FolderNode; path: string; renaming: boolean }) {
  const { folder } = node
  const [hover, setHover] = useState(false)
  const open = !folder.collapsed
  const classes = ['explorer-row', 'explorer-row--folder', hover && 'is-drop-target']
  return (
    <div
      {...rowAttributes(place, folder.id, 4)}
      aria-label={folder.name}
      aria-expanded={open}
      className={classes.filter(Boolean).join(' ')}
      draggable={!folder.kind && !renaming}
      onDragStart={(event) => {
        if (!folder.kind) startDrag(event, FOLDER_DRAG_TYPE, folder.id)
      }}
      onDragOver={(event) => {
        if (!carriesExplorerItem([...event.dataTransfer.types])) return
        event.preventDefault()
        event.dataTransfer.dropEffect = 'move'
        if (!hover) setHover(true)
      }}
      onDragLeave={() => setHover(false)}
      onDrop={(event) => {
        if (!carriesExplorerItem([...event.dataTransfer.types])) return
        event.preventDefault()
        event.stopPropagation()
        setHover(false)
        dropOnFolder(folder.id, event.dataTransfer)
      }}
      onClick={() => toggleFolder(folder.id)}
      onDoubleClick={() => {
        newNoteIn(folder.id)
      }}
      onKeyDown={(event) => onRowKey(event, { run: () => toggleFolder(folder.id), nodeId: folder.id, navigate: place.navigate, open })}
      onContextMenu={(event) => menuAt(event, (at) => folderMenuItems(folder.id, at))}
    >
      {open ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
      {open ? <FolderOpen size={14} aria-hidden className="explorer-row__icon" /> : <FolderIcon size={14} aria-hidden className="explorer-row__icon" />}
      <RowName nodeId={folder.id} name={folder.name} renaming={renaming} />
      {isSourceFolderPath(path) && (
        <Badge tone="accent" title={text.sourceBadgeHint}>
          {text.sourceBadge}
        </Badge>
      )}
      {node.noteCount > 0 && <span className="explorer-row__count">{node.noteCount}</span>}
    </div>
  )
})

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY
    if (overflow === 'auto' || overflow === 'scroll') return parent
  }
  return null
}

interface RowRange {
  first: number
  last: number
}

/**
 * Which rows lie in view of the pane that scrolls the tree, plus a margin. The tree is drawn only
 * there: a vault of ten thousand notes costs the same few dozen rows as a small one.
 */
function useRowRange(treeRef: React.RefObject<HTMLDivElement | null>, rowCount: number): RowRange {
  const [range, setRange] = useState<RowRange>({ first: 0, last: Math.ceil(FALLBACK_VIEW_HEIGHT / ROW_HEIGHT) + OVERSCAN })
  const measureRef = useRef<() => void>(() => {})

  useLayoutEffect(() => {
    const tree = treeRef.current
    if (!tree) return
    const scroller = scrollParent(tree)
    let frame = 0
    const measure = () => {
      frame = 0
      const viewTop = scroller ? scroller.getBoundingClientRect().top : 0
      const height = (scroller ? scroller.clientHeight : window.innerHeight) || FALLBACK_VIEW_HEIGHT
      const from = viewTop - tree.getBoundingClientRect().top
      const first = Math.max(0, Math.floor(from / ROW_HEIGHT) - OVERSCAN)
      const last = Math.max(first, Math.ceil((from + height) / ROW_HEIGHT) + OVERSCAN)
      setRange((current) => (current.first === first && current.last === last ? current : { first, last }))
    }
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure)
    }
    measureRef.current = measure
    measure()
    const target: HTMLElement | Window = scroller ?? window
    target.addEventListener('scroll', schedule, { passive: true })
    window.addEventListener('resize', schedule)
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(schedule)
    if (scroller) observer?.observe(scroller)
    return () => {
      if (frame) cancelAnimationFrame(frame)
      target.removeEventListener('scroll', schedule)
      window.removeEventListener('resize', schedule)
      observer?.disconnect()
    }
  }, [treeRef])

  // A shorter tree may have pulled the pane's scroll position back.
  useLayoutEffect(() => measureRef.current(), [rowCount])
  return range
}

export function ExplorerTree({ nodes, marks }: { nodes: ExplorerNode[]; marks: TabMarks }) {
  const renamingId = useUiStore((s) => s.renamingNodeId)
  const rows = useMemo(() => visibleRows(nodes), [nodes])
  const treeRef = useRef<HTMLDivElement>(null)
  const range = useRowRange(treeRef, rows.length)
  // The focused row stays drawn while scrolled away, so the keyboard does not lose its place;
  // so does a row being dragged, which must outlive the scrolling the drag may cause.
  const [focusedId, setFocusedId] = useState<string | null>(null)
  const [draggedId, setDraggedId] = useState<string | null>(null)
  const focusWanted = useRef<string | null>(null)
  const rowsRef = useRef(rows)
  rowsRef.current = rows

  const rowElement = (id: string) =>
    [...(treeRef.current?.children ?? [])].find((el): el is HTMLElement => el instanceof HTMLElement && el.dataset.nodeId === id)

  const navigate = useCallback<Navigate>((nodeId, step) => {
    const list = rowsRef.current
    const from = list.findIndex((row) => row.node.id === nodeId)
    const target = from === -1 ? undefined : list[from + step]
    if (!target) return
    const drawn = rowElement(target.node.id)
    if (drawn) {
      drawn.focus()
      return
    }
    focusWanted.current = target.node.id
    setFocusedId(target.node.id)
  }, [])

  useLayoutEffect(() => {
    const id = focusWanted.current
    if (!id) return
    focusWanted.current = null
    rowElement(id)?.focus()
  })

  const first = Math.min(range.first, rows.length)
  const last = Math.min(range.last, rows.length)
  const shown = new Set<number>()
  for (let index = first; index < last; index++) shown.add(index)
  // A row being renamed, dragged or holding the focus is drawn wherever it is.
  for (const id of [focusedId, draggedId, renamingId]) {
    if (!id) continue
    const index = rows.findIndex((row) => row.node.id === id)
    if (index !== -1) shown.add(index)
  }
  const indexes = [...shown].sort((a, b) => a - b)

  return (
    <div
      ref={treeRef}
      role="tree"
      aria-label={text.sectionTree}
      className="explorer-tree"
      style={{ height: rows.length * ROW_HEIGHT }}
      onFocus={(event) => {
        const id = (event.target as HTMLElement).dataset?.nodeId
        if (id && id !== focusedId) setFocusedId(id)
      }}
      onDragStart={(event) => setDraggedId((event.target as HTMLElement).dataset?.nodeId ?? null)}
      onDragEnd={() => setDraggedId(null)}
    >
      {indexes.map((index) => {
        const { node, depth, path, setSize, posInSet } = rows[index]
        const place = { index, depth, setSize, posInSet, navigate }
        return node.kind === 'folder' ? (
          <FolderRow key={node.id} {...place} node={node} path={path} renaming={renamingId === node.id} />
        ) : (
          <NoteRow
            key={node.id}
            {...place}
            note={node.note}
            active={marks.activeNoteId === node.id}
            open={marks.open.has(node.id)}
            dirty={marks.dirty.has(node.id)}
            renaming={renamingId === node.id}
          />
        )
      })}
    </div>
  )
}
