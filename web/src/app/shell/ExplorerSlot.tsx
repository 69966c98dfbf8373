// Stand-in for the file explorer pane: the folder tree with notes, opening a note on click.
import { ChevronDown, ChevronRight, FileText, Folder as FolderIcon, PenTool } from 'lucide-react'
import { useMemo } from 'react'
import { buildExplorerTree, type ExplorerNode } from '../../vault/explorerTree'
import { openNote } from '../../vault/noteActions'
import { toggleFolder } from '../../vault/notesOps'
import { useFolders, useNotes } from '../../vault/selectors'
import { useWorkspaceStore } from '../workspaceStore'
import { text } from './text'

function Node({ node, depth, activeNoteId }: { node: ExplorerNode; depth: number; activeNoteId: string | undefined }) {
  const indent = { paddingLeft: 8 + depth * 14 }
  if (node.kind === 'note') {
    const Icon = node.note.type === 'drawing' ? PenTool : FileText
    return (
      <li role="treeitem" aria-selected={node.id === activeNoteId}>
        <button type="button" className={node.id === activeNoteId ? 'shell-tree__row is-active' : 'shell-tree__row'} style={indent} onClick={() => openNote(node.id)}>
          <Icon size={14} aria-hidden />
          <span>{node.note.title}</span>
        </button>
      </li>
    )
  }
  const open = !node.folder.collapsed
  return (
    <li role="treeitem" aria-expanded={open}>
      <button type="button" className="shell-tree__row shell-tree__row--folder" style={indent} onClick={() => toggleFolder(node.id)}>
        {open ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
        <FolderIcon size={14} aria-hidden />
        <span>{node.folder.name}</span>
      </button>
      {open && node.children.length > 0 && (
        <ul role="group">
          {node.children.map((child) => (
            <Node key={child.id} node={child} depth={depth + 1} activeNoteId={activeNoteId} />
          ))}
        </ul>
      )}
    </li>
  )
}

export function ExplorerSlot() {
  const notes = useNotes()
  const folders = useFolders()
  const tree = useMemo(() => buildExplorerTree(folders, notes.filter((n) => !n.trashedAt)), [folders, notes])
  const activeNoteId = useWorkspaceStore((s) => {
    const tab = s.tabs.find((t) => t.id === s.activeTabId)
    return tab?.kind === 'note' || tab?.kind === 'reader' ? tab.refId : undefined
  })
  return (
    <div className="shell-tree">
      <div className="shell-tree__header">{text.explorerText}</div>
      {tree.length === 0 ? (
        <p className="shell-tree__empty">{text.explorerEmpty}</p>
      ) : (
        <ul role="tree" aria-label={text.explorerText}>
          {tree.map((node) => (
            <Node key={node.id} node={node} depth={0} activeNoteId={activeNoteId} />
          ))}
        </ul>
      )}
    </div>
  )
}
