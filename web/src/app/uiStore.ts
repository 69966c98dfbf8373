import type { LucideIcon } from 'lucide-react'
import { create } from 'zustand'
import { immer } from 'zustand/middleware/immer'

export type ToastTone = 'default' | 'success' | 'error'

export interface ToastRecord {
  id: string
  title: string
  description?: string
  tone: ToastTone
}

export interface ConfirmRequest {
  title: string
  description?: string
  confirmLabel?: string
  tone?: 'default' | 'danger'
  /** Body text of the dialog; a general reassurance when absent. */
  hint?: string
  onConfirm: () => void
}

export interface ContextMenuItem {
  id: string
  label: string
  icon?: LucideIcon
  hint?: string
  danger?: boolean
  disabled?: boolean
  keepOpen?: boolean
  onSelect: () => void
}

export interface ContextMenuState {
  x: number
  y: number
  items: ContextMenuItem[]
}

export type AutomationTaskIntent = 'schedule' | 'immediate'

export interface UiState {
  paletteOpen: boolean
  paletteQuery: string
  confirmState: ConfirmRequest | null
  toasts: ToastRecord[]
  contextMenu: ContextMenuState | null
  renamingNodeId: string | null
  graphFocusId: string | null
  clipDialogOpen: boolean
  clipDialogUrl: string
  attachmentCleanupOpen: boolean
  automationTaskIntent: AutomationTaskIntent | null
}

export function initialUiState(): UiState {
  return {
    paletteOpen: false,
    paletteQuery: '',
    confirmState: null,
    toasts: [],
    contextMenu: null,
    renamingNodeId: null,
    graphFocusId: null,
    clipDialogOpen: false,
    clipDialogUrl: '',
    attachmentCleanupOpen: false,
    automationTaskIntent: null,
  }
}

export const TOAST_LIFETIME_MS = 4200

// State only: the operations that change it live in uiOps.ts. Never persisted.
export const useUiStore = create<UiState>()(immer(() => initialUiState()))
