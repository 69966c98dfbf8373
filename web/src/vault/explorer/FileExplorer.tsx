import { ChevronDown, ChevronRight, Clock, FilePlus, FolderPlus, PanelLeftClose, Scissors, Search, Star, Tag, Trash2, type LucideIcon } from 'lucide-react'
import { useEffect, useMemo, useState, type ReactNode } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { Button } from '../../app/ui/Button'
import { EmptyState } from '../../app/ui/EmptyState'
import { IconButton } from '../../app/ui/IconButton'
import { formatDateTime, formatRelativeTime } from '../../app/time'
import { text as appText } from '../../app/text'
import { openClipDialog, openContextMenu, openPalette } from '../../app/uiOps'
import { toggleExplorer } from '../../app/workspaceOps'
import { useWorkspaceStore } from '../../app/workspaceStore'
import { buildExplorerTree, favoriteNotes, openNote, recentNotes, tagList, useFolders, useNotes, vaultDisplayName } from '../index'
import { clearTrashBatches, refreshTrash } from '../trash/trashStore'
import { TrashSection, useTrashCount } from '../trash/TrashSection'
import { backgroundMenuItems, newFolderIn, newNoteIn, primaryFolderId } from './explorerOps'
import { ExplorerTree, type TabMarks } from './ExplorerTree'
import { text } from './text'
import './explorer.css'

type SectionId = 'tree' | 'favorites' | 'recent' | 'tags' | 'trash'

const INITIAL_OPEN: Record<SectionId, boolean> = { tree: true, favorites: true, recent: true, tags: false, trash: false }

function Section({
  id,
  title,
  icon: Icon,
  count,
  open,
  onToggle,
  children,
}: {
  id: SectionId
  title: string
  icon?: LucideIcon
  count?: number
  open: boolean
  onToggle: (id: SectionId) => void
  children: ReactNode
}) {
  return (
    <section className="explorer-section" data-section={id}>
      <button type="button" className="explorer-section__header" aria-expanded={open} onClick={() => onToggle(id)}>
        {open ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
        {Icon && <Icon size={13} aria-hidden />}
        <span className="explorer-section__title">{title}</span>
        {count !== undefined && count > 0 && <span className="explorer-section__count">{count}</span>}
      </button>
      {open && <div className="explorer-section__body">{children}</div>}
    </section>
  )
}

function useTabMarks(): TabMarks {
  const { activeNoteId, openIds, dirtyIds } = useWorkspaceStore(
    useShallow((s) => {
      const active = s.tabs.find((t) => t.id === s.activeTabId)
      const noteTab = (kind: string) => kind === 'note' || kind === 'reader'
      return {
        activeNoteId: active && noteTab(active.kind) ? active.refId : undefined,
        openIds: s.tabs.filter((t) => noteTab(t.kind) && t.refId).map((t) => t.refId!).join('\n'),
        dirtyIds: s.tabs.filter((t) => t.dirty && t.refId).map((t) => t.refId!).join('\n'),
      }
    }),
  )
  return useMemo(
    () => ({ activeNoteId, open: new Set(openIds.split('\n')), dirty: new Set(dirtyIds.split('\n')) }),
    [activeNoteId, openIds, dirtyIds],
  )
}

function NoteList({ items, empty }: { items: { id: string; title: string; time: string; tooltip?: string; star?: boolean }[]; empty: string }) {
  if (items.length === 0) return <p className="explorer-empty-line">{empty}</p>
  return (
    <ul className="explorer-list">
      {items.map((item) => (
        <li key={item.id}>
          <button type="button" className="explorer-list__row" onClick={() => openNote(item.id)}>
            {item.star && <Star size={12} aria-hidden className="explorer-row__star" />}
            <span className="explorer-row__label">{item.title}</span>
            <span className="explorer-row__time" title={item.tooltip}>
              {item.time}
            </span>
          </button>
        </li>
      ))}
    </ul>
  )
}

/** The explorer pane: the vault's tree and the lists below it. */
export function FileExplorer() {
  const notes = useNotes()
  const folders = useFolders()
  const mode = useWorkspaceStore((s) => s.vault.mode)
  const root = useWorkspaceStore((s) => s.vault.root)
  const marks = useTabMarks()
  const trashCount = useTrashCount()
  const [open, setOpen] = useState(INITIAL_OPEN)
  const toggle = (id: SectionId) => setOpen((current) => ({ ...current, [id]: !current[id] }))

  useEffect(() => {
    if (mode === 'vault') void refreshTrash()
    else if (mode === 'local') clearTrashBatches()
  }, [mode])

  const tree = useMemo(() => buildExplorerTree(folders, notes), [folders, notes])
  const favorites = useMemo(() => favoriteNotes(notes), [notes])
  const recent = useMemo(() => recentNotes(notes, 5), [notes])
  const tags = useMemo(() => tagList(notes), [notes])
  const vaultMode = mode === 'vault'

  return (
    <div
      className="explorer"
      onContextMenu={(event) => {
        event.preventDefault()
        openContextMenu({ x: event.clientX, y: event.clientY, items: backgroundMenuItems() })
      }}
    >
      <header className="explorer-header">
        <div className="explorer-header__name">
          <strong>{vaultDisplayName(mode === 'local' ? null : root)}</strong>
          <span>{text.vaultSubtitle}</span>
        </div>
        <IconButton icon={Search} label={text.search} iconSize={15} onClick={() => openPalette()} />
        {vaultMode && <IconButton icon={Scissors} label={text.clip} iconSize={15} onClick={() => openClipDialog()} />}
        <IconButton icon={FilePlus} label={text.newNote} iconSize={15} onClick={() => newNoteIn(primaryFolderId())} />
        <IconButton icon={FolderPlus} label={text.newFolder} iconSize={15} onClick={() => newFolderIn(primaryFolderId())} />
        <IconButton icon={PanelLeftClose} label={text.collapse} iconSize={15} onClick={() => toggleExplorer(false)} />
      </header>
      <div className="explorer-scroll">
        <Section id="tree" title={text.sectionTree} open={open.tree} onToggle={toggle}>
          {tree.length === 0 ? (
            <EmptyState
              title={text.treeEmpty}
              description={text.treeEmptyHint}
              action={
                <Button size="sm" variant="primary" onClick={() => newNoteIn(primaryFolderId())}>
                  {text.treeEmptyAction}
                </Button>
              }
            />
          ) : (
            <ExplorerTree nodes={tree} marks={marks} />
          )}
        </Section>
        <Section id="favorites" title={text.sectionFavorites} icon={Star} count={favorites.length} open={open.favorites} onToggle={toggle}>
          <NoteList
            empty={text.favoritesEmpty}
            items={favorites.map((n) => ({
              id: n.id,
              title: n.title,
              star: true,
              time: formatRelativeTime(n.updatedAt),
              tooltip: appText.lastChanged(formatDateTime(n.updatedAt)),
            }))}
          />
        </Section>
        <Section id="recent" title={text.sectionRecent} icon={Clock} open={open.recent} onToggle={toggle}>
          <NoteList empty={text.recentEmpty} items={recent.map((n) => ({ id: n.id, title: n.title, time: formatRelativeTime(n.lastOpenedAt ?? '') }))} />
        </Section>
        <Section id="tags" title={text.sectionTags} icon={Tag} count={tags.length} open={open.tags} onToggle={toggle}>
          {tags.length === 0 ? (
            <p className="explorer-empty-line">{text.tagsEmpty}</p>
          ) : (
            <div className="explorer-tags">
              {tags.slice(0, 10).map(({ tag, count }) => (
                <button key={tag} type="button" className="explorer-tag" onClick={() => openPalette(`#${tag}`)}>
                  <Tag size={11} aria-hidden />
                  {tag}
                  <span className="explorer-tag__count">{count}</span>
                </button>
              ))}
            </div>
          )}
        </Section>
        <Section id="trash" title={text.sectionTrash} icon={Trash2} count={trashCount} open={open.trash} onToggle={toggle}>
          <TrashSection />
        </Section>
      </div>
    </div>
  )
}
