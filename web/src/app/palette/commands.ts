// The palette's command table. Commands are data: a label, the words that find it, and what it
// runs. Features that arrive later add theirs through `registerPaletteCommands`, each at the slot
// its id holds in `COMMAND_ORDER`, so the list reads the same whichever registered first.
import { Download, FilePlus, FolderPlus, Moon, PenTool, RotateCcw, Scissors, Settings, Sun, Trash2, type LucideIcon } from 'lucide-react'
import { importBoard, newBoard } from '../../drawing/boardActions'
import { resetDemoData } from '../../state/resetDemoData'
import { createFolder, findInbox, newNote, useNotesStore } from '../../vault'
import { askConfirm, openAttachmentCleanup, openClipDialog, startRename } from '../uiOps'
import { openTab, setTheme } from '../workspaceOps'
import type { ThemeSetting, VaultMode } from '../workspaceStore'
import { text } from './text'

export interface PaletteCommand {
  id: string
  label: string
  hint?: string
  group: string
  keywords: string
  icon: LucideIcon
  run: () => void
}

export interface CommandContext {
  theme: ThemeSetting
  mode: VaultMode
}

/** Where each command of the table stands; `skill-` covers every skill entry. */
export const COMMAND_ORDER = [
  'new-note',
  'new-drawing',
  'import-excalidraw-drawing',
  'new-folder',
  'cleanup-attachments',
  'clip-web',
  'graph',
  'tasks',
  'schedules',
  'new-schedule',
  'new-external-task',
  'approvals',
  'ask-agent',
  'agents',
  'skill-',
  'settings',
  'theme',
  'reset',
] as const

function rank(id: string): number {
  const exact = COMMAND_ORDER.indexOf(id as (typeof COMMAND_ORDER)[number])
  if (exact !== -1) return exact
  const prefix = COMMAND_ORDER.findIndex((slot) => slot.endsWith('-') && id.startsWith(slot))
  return prefix === -1 ? COMMAND_ORDER.length : prefix
}

/** A folder in the inbox (or at the root without one), named inline right away. */
function newFolderCommand(): void {
  const inbox = findInbox(useNotesStore.getState().folders)
  startRename(createFolder(inbox?.id ?? null))
}

function builtInCommands({ theme, mode }: CommandContext): PaletteCommand[] {
  const commands: PaletteCommand[] = [
    { id: 'new-note', label: text.newNote, hint: 'Ctrl+N', group: text.groupActions, keywords: 'new note create', icon: FilePlus, run: () => void newNote() },
    {
      id: 'new-drawing',
      label: text.newDrawing,
      group: text.groupActions,
      keywords: 'drawing canvas excalidraw 画板 白板 绘图 流程图',
      icon: PenTool,
      run: () => void newBoard(),
    },
    {
      id: 'import-excalidraw-drawing',
      label: text.importDrawing,
      hint: '.excalidraw.md',
      group: text.groupActions,
      keywords: 'import excalidraw 导入 画板 互操作 单文件',
      icon: Download,
      run: () => void importBoard(),
    },
    { id: 'new-folder', label: text.newFolder, hint: 'Ctrl+Shift+N', group: text.groupActions, keywords: 'folder mkdir', icon: FolderPlus, run: newFolderCommand },
    {
      id: 'cleanup-attachments',
      label: text.cleanupAttachments,
      group: text.groupActions,
      keywords: 'attachment cleanup orphan 附件 清理 未引用 回收 垃圾',
      icon: Trash2,
      run: openAttachmentCleanup,
    },
    {
      id: 'clip-web',
      label: text.clipWeb,
      group: text.groupActions,
      keywords: 'clip web url 剪藏 网页 抓取 收藏 文章',
      icon: Scissors,
      run: () => openClipDialog(),
    },
    { id: 'settings', label: text.settings, group: text.groupNavigation, keywords: 'settings 设置 主题', icon: Settings, run: () => void openTab('settings') },
    {
      id: 'theme',
      label: theme === 'dark' ? text.themeLight : text.themeDark,
      group: text.groupActions,
      keywords: 'theme dark light 主题',
      icon: theme === 'dark' ? Sun : Moon,
      run: () => setTheme(theme === 'dark' ? 'light' : 'dark'),
    },
  ]
  // Only the demonstration data can be reset; a real vault is the user's files.
  if (mode === 'local') {
    commands.push({
      id: 'reset',
      label: text.reset,
      group: text.groupActions,
      keywords: 'reset 重置 清空',
      icon: RotateCcw,
      run: () =>
        askConfirm({ title: text.resetAsk, description: text.resetAskHint, confirmLabel: text.resetConfirm, tone: 'danger', onConfirm: resetDemoData }),
    })
  }
  return commands
}

type CommandSource = (context: CommandContext) => PaletteCommand[]

const sources = new Set<CommandSource>()
const listeners = new Set<() => void>()
let version = 0

/** Adds commands of another feature; returns what removes them again. */
export function registerPaletteCommands(source: CommandSource): () => void {
  sources.add(source)
  version++
  for (const listener of listeners) listener()
  return () => {
    sources.delete(source)
    version++
    for (const listener of listeners) listener()
  }
}

export function subscribeCommands(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function commandsVersion(): number {
  return version
}

/** Every command in table order. */
export function paletteCommands(context: CommandContext): PaletteCommand[] {
  const all = builtInCommands(context)
  for (const source of sources) all.push(...source(context))
  return all.map((command, index) => ({ command, index })).sort((a, b) => rank(a.command.id) - rank(b.command.id) || a.index - b.index).map((e) => e.command)
}

/** Commands whose label or keywords contain the query; all of them for an empty query. */
export function filterCommands(commands: readonly PaletteCommand[], query: string): PaletteCommand[] {
  const q = query.trim().toLowerCase()
  if (q === '') return [...commands]
  return commands.filter((c) => c.label.toLowerCase().includes(q) || c.keywords.toLowerCase().includes(q))
}
