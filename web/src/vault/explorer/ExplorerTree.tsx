import { ChevronDown, ChevronRight, FileText, Folder as FolderIcon, FolderOpen, Newspaper, PenTool, Sparkles, Star } from 'lucide-react'
import { memo, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react'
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

/** Moves the focus to the visible row `step` rows away. */
function focusSibling(row: HTMLElement, step: number): void {
  const rows = [...(row.closest('[role="tree"]')?.querySelectorAll<HTMLElement>('[role="treeitem"]') ?? [])]
  rows[rows.indexOf(row) + step]?.focus()
}

interface RowKeys {
  run: () => void
  nodeId: string
  /** For folders: whether it is open, to fold with the arrow keys. */
  open?: boolean
}

function onRowKey(event: KeyboardEvent<HTMLElement>, { run, nodeId, open }: RowKeys): void {
  if (event.target !== event.currentTarget) return
  const key = event.key
  if (key === 'Enter' || key === ' ') run()
  else if (key === 'F2') startRename(nodeId)
  else if (key === 'ArrowDown' || key === 'ArrowUp') focusSibling(event.currentTarget, key === 'ArrowDown' ? 1 : -1)
  else if (open !== undefined && (key === 'ArrowRight' || key === 'ArrowLeft') && open !== (key === 'ArrowRight')) toggleFolder(nodeId)
  else return
  event.preventDefault()
}

function menuAt(event: MouseEvent, items: (place: { x: number; y: number }) => ReturnType<typeof noteMenuItems>): void {
  event.preventDefault()
  event.stopPropagation()
  const place = { x: event.clientX, y: event.clientY }
  openContextMenu({ ...place, items: items(place) })
}

// Rows are compared by their note record: the store keeps unchanged records as they are, so one
// edit re-renders one row, not the whole tree.
const NoteRow = memo(function NoteRow({
  note,
  depth,
  active,
  open,
  dirty,
  renaming,
}: {
  note: Note
  depth: number
  active: boolean
  open: boolean
  dirty: boolean
  renaming: boolean
}) {
  const Icon = NOTE_ICON[note.type] ?? FileText
  const classes = ['explorer-row', 'explorer-row--note', `explorer-row--${note.type}`, active && 'is-active', open && 'is-open']
  return (
    <li role="none" className="explorer-tree__leaf">
      <div
        role="treeitem"
        aria-label={note.title}
        aria-selected={active}
        tabIndex={0}
        className={classes.filter(Boolean).join(' ')}
        style={{ paddingLeft: 8 + 14 * depth }}
        draggable={!renaming}
        onDragStart={(event) => {
          event.dataTransfer.setData(NOTE_DRAG_TYPE, note.id)
          event.dataTransfer.effectAllowed = 'move'
        }}
        onClick={() => openNote(note.id)}
        onKeyDown={(event) => onRowKey(event, { run: () => openNote(note.id), nodeId: note.id })}
        onContextMenu={(event) => menuAt(event, (place) => noteMenuItems(note.id, place))}
      >
        <Icon size={14} aria-hidden className="explorer-row__icon" />
        {renaming ? (
          <RenameField nodeId={note.id} current={note.title} />
        ) : (
          <span className="explorer-row__label">{note.title}</span>
        )}
        {dirty && <span className="explorer-dot" title={text.unsaved} aria-label={text.unsaved} />}
        {note.favorite && <Star size={11} aria-hidden className="explorer-row__star" />}
        <span className="explorer-row__time" title={appText.lastChanged(formatDateTime(note.updatedAt))}>
          {formatRelativeTime(note.updatedAt)}
        </span>
      </div>
    </li>
  )
})

function FolderRow({ node, depth, path, marks, renamingId }: { node: FolderNode; depth: number; path: string; marks: TabMarks; renamingId: string | null }) {
  const { folder } = node
  const [hover, setHover] = useState(false)
  const open = !folder.collapsed
  const renaming = renamingId === folder.id
  const classes = ['explorer-row', 'explorer-row--folder', hover && 'is-drop-target']
  return (
    <li role="none">
      <div
        role="treeitem"
        aria-label={folder.name}
        aria-expanded={open}
        tabIndex={0}
        className={classes.filter(Boolean).join(' ')}
        style={{ paddingLeft: 4 + 14 * depth }}
        draggable={!folder.kind && !renaming}
        onDragStart={(event) => {
          if (folder.kind) return
          event.dataTransfer.setData(FOLDER_DRAG_TYPE, folder.id)
          event.dataTransfer.effectAllowed = 'move'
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
        onKeyDown={(event) => onRowKey(event, { run: () => toggleFolder(folder.id), nodeId: folder.id, open })}
        onContextMenu={(event) => menuAt(event, (place) => folderMenuItems(folder.id, place))}
      >
        {open ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
        {open ? <FolderOpen size={14} aria-hidden className="explorer-row__icon" /> : <FolderIcon size={14} aria-hidden className="explorer-row__icon" />}
        {renaming ? (
          <RenameField nodeId={folder.id} current={folder.name} />
        ) : (
          <span className="explorer-row__label">{folder.name}</span>
        )}
        {isSourceFolderPath(path) && (
          <Badge tone="accent" title={text.sourceBadgeHint}>
            {text.sourceBadge}
          </Badge>
        )}
        {node.noteCount > 0 && <span className="explorer-row__count">{node.noteCount}</span>}
      </div>
      {open && node.children.length > 0 && (
        <ul role="group">
          <TreeNodes nodes={node.children} depth={depth + 1} parentPath={path} marks={marks} renamingId={renamingId} />
        </ul>
      )}
    </li>
  )
}

function TreeNodes({ nodes, depth, parentPath, marks, renamingId }: { nodes: ExplorerNode[]; depth: number; parentPath: string; marks: TabMarks; renamingId: string | null }) {
  return (
    <>
      {nodes.map((node) =>
        node.kind === 'folder' ? (
          <FolderRow
            key={node.id}
            node={node}
            depth={depth}
            path={parentPath ? `${parentPath}/${node.folder.name}` : node.folder.name}
            marks={marks}
            renamingId={renamingId}
          />
        ) : (
          <NoteRow
            key={node.id}
            note={node.note}
            depth={depth}
            active={marks.activeNoteId === node.id}
            open={marks.open.has(node.id)}
            dirty={marks.dirty.has(node.id)}
            renaming={renamingId === node.id}
          />
        ),
      )}
    </>
  )
}

export function ExplorerTree({ nodes, marks }: { nodes: ExplorerNode[]; marks: TabMarks }) {
  const renamingId = useUiStore((s) => s.renamingNodeId)
  return (
    <ul role="tree" aria-label={text.sectionTree} className="explorer-tree">
      <TreeNodes nodes={nodes} depth={0} parentPath="" marks={marks} renamingId={renamingId} />
    </ul>
  )
}
