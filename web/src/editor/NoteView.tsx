import { Ellipsis, FileText, GraduationCap, Newspaper, PanelRight, Pilcrow, Shapes, Sparkles, Star, Type } from 'lucide-react'
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react'
import type { TabViewProps } from '../app/shell/tabViews'
import { saveTabDraft } from '../app/saveTabDraft'
import { IconButton, SegmentedControl } from '../app/ui'
import { setDraft, setLivePreview, setSaveState, setTabMode, setTabSource } from '../app/workspaceOps'
import { useWorkspaceStore, type EditorMode } from '../app/workspaceStore'
import { MarkdownView } from '../reader'
import { UPLOAD_ACCEPT, uploadFile } from '../vault/assets'
import {
  absoluteNotePath,
  dirName,
  excerpt,
  inScope,
  referenceList,
  renameNote,
  resolveWikiLink,
  scopeOfPath,
  setSelection,
  toggleFavorite,
  useNote,
  useNotesStore,
  type Note,
  type NoteScope,
  type NoteType,
} from '../vault'
import { FORMAT_COMMANDS, formatTooltip, type FormatCommand } from './commands'
import { MarkdownEditor, type MarkdownEditorHandle } from './MarkdownEditor'
import { copyWikiLink, openRightPanel, openWikiLink, pickFiles, saveClosedTabDraft, uploadAttachments } from './noteViewOps'
import { SelectionBar } from './SelectionBar'
import { text } from './text'
import './noteView.css'

export const DRAFT_SAVE_DELAY_MS = 900
const FOOTER_EXCERPT = 90
const PREVIEW_SETTLE_MS = 200

/** The value once it has stopped changing for the given time; the first value at once. */
function useSettledValue<T>(value: T, delayMs: number): T {
  const [settled, setSettled] = useState(value)
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs)
    return () => clearTimeout(timer)
  }, [value, delayMs])
  return Object.is(settled, value) ? value : settled
}

const TYPE_ICONS: Record<NoteType, typeof FileText> = {
  drawing: Shapes,
  knowledge: GraduationCap,
  article: Newspaper,
  note: FileText,
}

const MODE_OPTIONS = [
  { value: 'edit', label: text.modeEdit },
  { value: 'split', label: text.modeSplit },
  { value: 'preview', label: text.modePreview },
] as const

const selectNotes = (s: ReturnType<typeof useNotesStore.getState>) => s.notes
const selectedTab = (tabId: string) => (s: ReturnType<typeof useWorkspaceStore.getState>) =>
  s.tabs.find((t) => t.id === tabId)

function scopeTitles(notes: readonly Note[], scope: NoteScope): string[] {
  return notes.filter((n) => !n.trashedAt && inScope(n.path, scope)).map((n) => n.title)
}

/** Saves the tab's draft 900 ms after the last change and when the view goes away. */
function useDraftAutosave(tabId: string, draft: string | undefined, dirty: boolean): void {
  useEffect(() => {
    if (!dirty) return
    const timer = setTimeout(() => saveTabDraft(tabId), DRAFT_SAVE_DELAY_MS)
    return () => clearTimeout(timer)
  }, [tabId, draft, dirty])
  useEffect(() => () => saveTabDraft(tabId), [tabId])
  useEffect(
    () =>
      useWorkspaceStore.subscribe((state, previous) => {
        if (state.tabs.some((t) => t.id === tabId)) return
        const closed = previous.tabs.find((t) => t.id === tabId)
        if (closed) saveClosedTabDraft(closed)
      }),
    [tabId],
  )
}

interface NotePathProps {
  note: Note
  root?: string
  editing: boolean
  setEditing: (editing: boolean) => void
}

function NotePath({ note, root, editing, setEditing }: NotePathProps) {
  const [title, setTitle] = useState(note.title)
  const folder = dirName(note.path)
  const name = note.path.slice(folder ? folder.length + 1 : 0)
  const tooltip = root ? `${absoluteNotePath(root, note.path)}${text.renameHint}` : text.renameHintBare

  useEffect(() => {
    if (editing) setTitle(note.title)
    // Only entering the field takes the current title; typing must not be reset.
  }, [editing])

  function start() {
    setEditing(true)
  }
  function commit() {
    setEditing(false)
    const next = title.trim()
    if (next && next !== note.title) renameNote(note.id, next)
  }
  function onKey(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === 'Enter') commit()
    else if (event.key === 'Escape') setEditing(false)
  }

  if (editing) {
    return (
      <input
        className="note-view__title-input"
        aria-label={text.rename}
        value={title}
        autoFocus
        onChange={(event) => setTitle(event.target.value)}
        onKeyDown={onKey}
        onBlur={() => editing && commit()}
      />
    )
  }
  return (
    <div
      className="note-view__path"
      role="button"
      tabIndex={0}
      title={tooltip}
      onClick={start}
      onKeyDown={(event) => event.key === 'Enter' && start()}
    >
      <span className="note-view__path-inner">
        {folder && <span className="note-view__folder">{folder}/</span>}
        <span className="note-view__file">{name}</span>
      </span>
    </div>
  )
}

function usePopover(): [boolean, (open: boolean) => void, React.RefObject<HTMLDivElement | null>] {
  const [open, setOpen] = useState(false)
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!open) return
    const press = (event: MouseEvent) => {
      if (box.current && event.target instanceof Node && !box.current.contains(event.target)) setOpen(false)
    }
    const key = (event: globalThis.KeyboardEvent) => event.key === 'Escape' && setOpen(false)
    document.addEventListener('mousedown', press)
    document.addEventListener('keydown', key)
    return () => {
      document.removeEventListener('mousedown', press)
      document.removeEventListener('keydown', key)
    }
  }, [open])
  return [open, setOpen, box]
}

function FormatMenu({ disabled, onCommand }: { disabled: boolean; onCommand: (command: FormatCommand) => void }) {
  const [open, setOpen, box] = usePopover()
  return (
    <div className="note-view__popover-anchor" ref={box}>
      <button
        type="button"
        className="note-view__tool"
        disabled={disabled}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <Type size={14} aria-hidden />
        {text.format}
      </button>
      {open && !disabled && (
        <div className="note-view__format" role="menu">
          <div className="note-view__format-grid">
            {FORMAT_COMMANDS.map((command) => (
              <button
                key={command.id}
                type="button"
                role="menuitem"
                title={formatTooltip(command)}
                className="note-view__format-item"
                // Keeps the editor's selection while the menu is used.
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => {
                  setOpen(false)
                  onCommand(command)
                }}
              >
                {command.label}
              </button>
            ))}
          </div>
          <div className="note-view__format-footer">{text.formatFooter}</div>
        </div>
      )}
    </div>
  )
}

interface MoreMenuProps {
  note: Note
  onRename: () => void
  onOpenBoard?: () => void
}

function MoreMenu({ note, onRename, onOpenBoard }: MoreMenuProps) {
  const [open, setOpen, box] = usePopover()
  const run = (action: () => void) => () => {
    setOpen(false)
    action()
  }
  return (
    <div className="note-view__popover-anchor" ref={box}>
      <IconButton icon={Ellipsis} label={text.more} aria-expanded={open} onClick={() => setOpen(!open)} />
      {open && (
        <div className="note-view__more" role="menu">
          {onOpenBoard && (
            <button type="button" role="menuitem" onClick={run(onOpenBoard)}>
              {text.openAsBoard}
            </button>
          )}
          <button type="button" role="menuitem" onClick={run(onRename)}>
            {text.rename}
          </button>
          <button type="button" role="menuitem" onClick={run(() => toggleFavorite(note.id))}>
            {note.favorite ? text.unfavorite : text.starFavorite}
          </button>
          <button type="button" role="menuitem" onClick={run(() => openRightPanel('properties'))}>
            {text.properties}
          </button>
          <button type="button" role="menuitem" onClick={run(() => openRightPanel('backlinks'))}>
            {text.backlinks}
            <span className="note-view__hint">{text.outLinks(referenceList(note).length)}</span>
          </button>
          <button type="button" role="menuitem" onClick={run(() => void copyWikiLink(note.title))}>
            {text.copyLink}
            <span className="note-view__hint">{text.copyLinkHint}</span>
          </button>
        </div>
      )}
    </div>
  )
}

interface PreviewPaneProps {
  content: string
  notePath: string
  scope: NoteScope
  notes: readonly Note[]
  openLink: (target: string) => void
}

const openProperties = () => openRightPanel('properties')

/** The rendered note and its excerpt; renders again only when one of its inputs changes, never per keystroke. */
const PreviewPane = memo(function PreviewPane({ content, notePath, scope, notes, openLink }: PreviewPaneProps) {
  const linkExists = useCallback((target: string) => !!resolveWikiLink(notes, target, scope), [notes, scope])
  return (
    <>
      <MarkdownView
        content={content}
        onOpenLink={openLink}
        onMissingLinkClick={openLink}
        linkExists={linkExists}
        onTagClick={openProperties}
        baseDir={dirName(notePath)}
      />
      <div className="note-view__footer">{excerpt(content, FOOTER_EXCERPT)}</div>
    </>
  )
})

interface NoteHeaderProps {
  note: Note
  tabId: string
  mode: EditorMode
  /** Set for a drawing shown as its source: it has a board to return to. */
  source: boolean
  onFormat: (command: FormatCommand) => void
}

/** The header line; it takes nothing that typing changes, so a keystroke does not render it. */
const NoteHeader = memo(function NoteHeader({ note, tabId, mode, source, onFormat }: NoteHeaderProps) {
  const root = useWorkspaceStore((s) => s.vault.root)
  const livePreview = useWorkspaceStore((s) => s.livePreview)
  const [renaming, setRenaming] = useState(false)
  const TypeIcon = TYPE_ICONS[note.type]
  const noteId = note.id
  const openBoard = note.type === 'drawing' && source ? () => setTabSource(tabId, false) : undefined
  return (
    <header className="note-view__header">
      <span className="note-view__type" title={text.typeTooltips[note.type]}>
        <TypeIcon size={15} aria-hidden />
      </span>
      <div className="note-view__path-slot">
        <NotePath note={note} root={root} editing={renaming} setEditing={setRenaming} />
      </div>
      <div className="note-view__tools">
        <SegmentedControl value={mode} options={MODE_OPTIONS} onChange={(next) => setTabMode(tabId, next)} />
        <FormatMenu disabled={mode === 'preview'} onCommand={onFormat} />
        {openBoard && (
          <button type="button" className="note-view__tool" onClick={openBoard}>
            {text.openAsBoard}
          </button>
        )}
        <IconButton
          icon={livePreview ? Pilcrow : Sparkles}
          label={livePreview ? text.toSource : text.toLivePreview}
          onClick={() => setLivePreview(!livePreview)}
        />
        <IconButton
          icon={Star}
          label={note.favorite ? text.unfavorite : text.favorite}
          active={note.favorite}
          onClick={() => toggleFavorite(noteId)}
        />
        <IconButton icon={PanelRight} label={text.properties} onClick={openProperties} />
        <MoreMenu note={note} onRename={() => setRenaming(true)} onOpenBoard={openBoard} />
      </div>
    </header>
  )
})

async function attach(files: File[]): Promise<string[]> {
  return uploadAttachments(files, (file) => uploadFile(file))
}

export function NoteView({ tab }: TabViewProps) {
  const note = useNote(tab.refId)
  const current = useWorkspaceStore(selectedTab(tab.id)) ?? tab
  const livePreview = useWorkspaceStore((s) => s.livePreview)
  const readable = useWorkspaceStore((s) => s.readableLineLength)
  const editor = useRef<MarkdownEditorHandle>(null)
  const [barRect, setBarRect] = useState<DOMRect | null>(null)
  const tabId = tab.id
  const mode: EditorMode = current.mode ?? 'preview'

  useDraftAutosave(tabId, current.draft, current.dirty)

  const noteId = note?.id ?? ''
  const notePath = note?.path ?? ''
  const folderId = note?.folderId ?? ''
  const scope = useMemo(() => scopeOfPath(notePath, []), [notePath])
  const allNotes = useNotesStore(selectNotes)
  // Derived once per change of the notes, not on every keystroke's render.
  const titles = useMemo(() => scopeTitles(allNotes, scope), [allNotes, scope])
  const body = current.draft ?? note?.content ?? ''
  // Rendering a long note takes longer than a keystroke, so the preview follows once typing
  // pauses; without a preview pane there is nothing to follow.
  const previewBody = useSettledValue(mode === 'edit' ? '' : body, PREVIEW_SETTLE_MS)

  // The editor and the header get the same functions on every render, so typing renders neither
  // again for a new callback.
  const onChange = useCallback(
    (value: string) => {
      setDraft(tabId, value)
      if (useWorkspaceStore.getState().saveState !== 'dirty') setSaveState('dirty')
    },
    [tabId],
  )
  const onSelectionChange = useCallback(
    (selected: string, from: number, to: number, rect: DOMRect | null) => {
      if (selected.trim()) {
        setSelection({ noteId, text: selected, from, to })
        setBarRect(rect)
        return
      }
      if (useNotesStore.getState().selection) setSelection(null)
      setBarRect(null)
    },
    [noteId],
  )
  const hideBar = useCallback(() => setBarRect(null), [])
  const openLink = useCallback((target: string) => openWikiLink(target, folderId, scope), [folderId, scope])
  const runFormat = useCallback((command: FormatCommand) => void formatWith(editor.current, command), [])

  if (!note || note.trashedAt) return <div className="note-view__trashed">{text.trashed}</div>

  return (
    <div className="note-view" data-mode={mode}>
      <NoteHeader note={note} tabId={tabId} mode={mode} source={!!current.source} onFormat={runFormat} />
      <div className="note-view__body">
        {mode !== 'preview' && (
          <div className="note-view__editor">
            <MarkdownEditor
              ref={editor}
              value={body}
              onChange={onChange}
              onSelectionChange={onSelectionChange}
              onScroll={hideBar}
              onOpenWikiLink={openLink}
              onAttachFiles={attach}
              noteTitles={titles}
              autoFocus={mode === 'edit'}
              livePreview={livePreview}
              readableLineLength={readable}
            />
          </div>
        )}
        {mode !== 'edit' && (
          <div className="note-view__preview">
            <div className="note-view__preview-inner">
              <PreviewPane content={previewBody} notePath={note.path} scope={scope} notes={allNotes} openLink={openLink} />
            </div>
          </div>
        )}
      </div>
      {barRect && <SelectionBar noteId={noteId} rect={barRect} />}
    </div>
  )
}

async function formatWith(handle: MarkdownEditorHandle | null, command: FormatCommand): Promise<void> {
  if (!handle) return
  const effect = command.effect
  if (effect.kind === 'prefix') handle.toggleLinePrefix(effect.prefix)
  else if (effect.kind === 'wrap') handle.wrapSelection(effect.prefix, effect.suffix, effect.placeholder)
  else if (effect.kind === 'block') handle.insertBlock(effect.text)
  else {
    const files = await pickFiles(UPLOAD_ACCEPT)
    if (files.length === 0) return
    const snippets = await attach(files)
    handle.insertSnippets(snippets)
  }
}
