import { create } from 'zustand'
import { immer } from 'zustand/middleware/immer'

export const TAB_KINDS = [
  'note',
  'reader',
  'graph',
  'workspace',
  'project',
  'schedule',
  'task',
  'approval',
  'skills',
  'tools',
  'settings',
] as const

export type TabKind = (typeof TAB_KINDS)[number]
export type EditorMode = 'edit' | 'split' | 'preview'
export type ThemeSetting = 'light' | 'dark' | 'system'
export type RightSection = 'properties' | 'backlinks' | 'related' | 'agent'
export type SaveState = 'saved' | 'dirty' | 'saving'
export type VaultMode = 'local' | 'connecting' | 'vault' | 'error'

export interface TabRecord {
  id: string
  kind: TabKind
  refId?: string
  title: string
  subtitle?: string
  closable: boolean
  mode?: EditorMode
  dirty: boolean
  draft?: string
  /** A drawing note shown as its Markdown source instead of the board. */
  source?: boolean
  createdAt: string
}

export interface WorkspaceLayout {
  railCollapsed: boolean
  explorerOpen: boolean
  explorerWidth: number
  rightOpen: boolean
  rightWidth: number
  rightSection: RightSection
}

export interface VaultConnectionState {
  mode: VaultMode
  root?: string
  message?: string
}

export interface WorkspaceState {
  tabs: TabRecord[]
  activeTabId: string | null
  lastNoteId: string | null
  layout: WorkspaceLayout
  vault: VaultConnectionState
  assetVersion: number
  theme: ThemeSetting
  editorMode: EditorMode
  editorModeVersion: number
  railDefaultVersion: number
  livePreview: boolean
  readableLineLength: boolean
  saveState: SaveState
}

export const EXPLORER_WIDTH = { default: 268, min: 200, max: 460 } as const
export const RIGHT_WIDTH = { default: 320, min: 260, max: 480 } as const
export const RAIL_WIDTH = { collapsed: 48, expanded: 152 } as const

export function defaultLayout(): WorkspaceLayout {
  return {
    railCollapsed: true,
    explorerOpen: true,
    explorerWidth: EXPLORER_WIDTH.default,
    rightOpen: false,
    rightWidth: RIGHT_WIDTH.default,
    rightSection: 'properties',
  }
}

export function initialWorkspaceState(): WorkspaceState {
  return {
    tabs: [],
    activeTabId: null,
    lastNoteId: null,
    layout: defaultLayout(),
    vault: { mode: 'local' },
    assetVersion: 0,
    theme: 'light',
    editorMode: 'preview',
    editorModeVersion: 0,
    railDefaultVersion: 1,
    livePreview: true,
    readableLineLength: true,
    saveState: 'saved',
  }
}

export function isTabKind(value: unknown): value is TabKind {
  return typeof value === 'string' && (TAB_KINDS as readonly string[]).includes(value)
}

/** One tab exists per kind and reference: `{kind}:{refId}`, `default` without a reference. */
export function tabIdFor(kind: TabKind, refId?: string): string {
  return `${kind}:${refId ?? 'default'}`
}

// State only: the operations that change it live in workspaceOps.ts.
export const useWorkspaceStore = create<WorkspaceState>()(immer(() => initialWorkspaceState()))
