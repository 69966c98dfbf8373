import { makeId } from './ids'
import {
  initialUiState,
  TOAST_LIFETIME_MS,
  useUiStore,
  type AutomationTaskIntent,
  type ConfirmRequest,
  type ContextMenuState,
  type ToastTone,
} from './uiStore'

const set = useUiStore.setState

export function openPalette(query = ''): void {
  set({ paletteOpen: true, paletteQuery: query, contextMenu: null })
}

export function closePalette(): void {
  set({ paletteOpen: false })
}

export function togglePalette(): void {
  if (useUiStore.getState().paletteOpen) closePalette()
  else openPalette('')
}

export function setPaletteQuery(query: string): void {
  set({ paletteQuery: query })
}

// Records holding callbacks and icon components are set whole rather than through a draft, so
// immer never freezes or proxies the functions and component objects inside them.
export function askConfirm(request: ConfirmRequest): void {
  set({ confirmState: request })
}

export function closeConfirm(): void {
  set({ confirmState: null })
}

/** Clears the dialog before running the action, so an action may open the next confirmation. */
export function runConfirm(): void {
  const request = useUiStore.getState().confirmState
  set({ confirmState: null })
  request?.onConfirm()
}

export interface ToastInput {
  title: string
  description?: string
  tone?: ToastTone
}

export function toast(input: ToastInput): string {
  const id = makeId('toast')
  const record = { id, title: input.title, description: input.description, tone: input.tone ?? 'default' }
  set((s) => {
    s.toasts.push(record)
  })
  setTimeout(() => dismissToast(id), TOAST_LIFETIME_MS)
  return id
}

export function dismissToast(id: string): void {
  if (!useUiStore.getState().toasts.some((t) => t.id === id)) return
  set((s) => {
    s.toasts = s.toasts.filter((t) => t.id !== id)
  })
}

export function openContextMenu(menu: ContextMenuState): void {
  set({ contextMenu: menu })
}

export function closeContextMenu(): void {
  if (useUiStore.getState().contextMenu === null) return
  set({ contextMenu: null })
}

export function setGraphFocus(noteId: string | null): void {
  set({ graphFocusId: noteId })
}

export function startRename(nodeId: string): void {
  set({ renamingNodeId: nodeId, contextMenu: null })
}

export function cancelRename(): void {
  set({ renamingNodeId: null })
}

export function openClipDialog(url = ''): void {
  set({ clipDialogOpen: true, clipDialogUrl: url, paletteOpen: false })
}

export function closeClipDialog(): void {
  set({ clipDialogOpen: false })
}

export function openAttachmentCleanup(): void {
  set({ attachmentCleanupOpen: true, paletteOpen: false })
}

export function closeAttachmentCleanup(): void {
  set({ attachmentCleanupOpen: false })
}

export function requestAutomationTask(intent: AutomationTaskIntent): void {
  set({ automationTaskIntent: intent })
}

export function clearAutomationTaskIntent(): void {
  set({ automationTaskIntent: null })
}

/** Back to a fresh page's UI state: no palette, dialog, menu, toasts or graph focus. */
export function resetUi(): void {
  set(initialUiState(), true)
}
