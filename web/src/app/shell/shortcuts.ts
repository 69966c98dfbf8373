// The page-wide keyboard shortcuts.
import { useEffect } from 'react'
import { useNavigate, type NavigateFunction } from 'react-router-dom'
import { newNote } from '../../vault/noteActions'
import { createFolder } from '../../vault/notesOps'
import { useNotesStore } from '../../vault/notesStore'
import { saveTabDraft } from '../saveTabDraft'
import { closeConfirm, closeContextMenu, closePalette, openPalette, startRename, toast, togglePalette } from '../uiOps'
import { closeTab, setRightSection, toggleExplorer } from '../workspaceOps'
import { useUiStore } from '../uiStore'
import { useWorkspaceStore } from '../workspaceStore'
import { text } from './text'

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable
}

/** The folder of the active tab's note, else the first folder, else the root. */
function folderForNewFolder(): string | null {
  const { tabs, activeTabId } = useWorkspaceStore.getState()
  const tab = tabs.find((t) => t.id === activeTabId)
  const { notes, folders } = useNotesStore.getState()
  if (tab && (tab.kind === 'note' || tab.kind === 'reader') && tab.refId) {
    const folderId = notes.find((n) => n.id === tab.refId)?.folderId
    if (folderId && folders.some((f) => f.id === folderId)) return folderId
  }
  return folders[0]?.id ?? null
}

/** Handles one key press; true when it was a shortcut of ours and its default was prevented. */
export function handleShortcut(event: KeyboardEvent, navigate: NavigateFunction): boolean {
  // A focused component that already acted on the key (the editor's bold on Mod-B) keeps it.
  if (event.defaultPrevented) return false
  const mod = event.metaKey || event.ctrlKey
  if (event.key === 'Escape' && !mod && !event.shiftKey && !event.altKey) {
    const ui = useUiStore.getState()
    const open = ui.paletteOpen || ui.contextMenu !== null || ui.confirmState !== null
    closePalette()
    closeContextMenu()
    closeConfirm()
    if (open) event.preventDefault()
    return open
  }
  if (!mod || event.altKey) return false
  const key = event.key.toLowerCase()
  const { activeTabId } = useWorkspaceStore.getState()
  switch (key) {
    case 'p':
      if (event.shiftKey) return false
      togglePalette()
      break
    case 'o':
      if (event.shiftKey) return false
      openPalette('')
      break
    case 'n':
      if (event.shiftKey) {
        const id = createFolder(folderForNewFolder())
        startRename(id)
        toast({ title: text.folderCreated, tone: 'success' })
      } else {
        newNote()
      }
      break
    case 's':
      if (event.shiftKey) return false
      if (activeTabId) {
        saveTabDraft(activeTabId)
        toast({ title: text.saved, tone: 'success' })
      }
      break
    case 'w':
      if (event.shiftKey) return false
      // Inside an editor the key belongs to the editor; the window itself must not close either.
      if (!isEditable(event.target) && activeTabId) {
        closeTab(activeTabId)
        if (useWorkspaceStore.getState().tabs.length === 0) navigate('/space')
      }
      break
    case 'b':
      if (event.shiftKey) return false
      toggleExplorer()
      break
    case 'j':
      if (event.shiftKey) return false
      setRightSection('agent')
      break
    default:
      return false
  }
  event.preventDefault()
  return true
}

export function useGlobalShortcuts(): void {
  const navigate = useNavigate()
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      handleShortcut(event, navigate)
    }
    window.addEventListener('keydown', onKeyDown)
    return () => window.removeEventListener('keydown', onKeyDown)
  }, [navigate])
}
