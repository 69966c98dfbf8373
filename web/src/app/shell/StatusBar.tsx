import { boardElementCount } from '../../vault/board'
import { noteWordCount } from '../../vault/lists'
import { absoluteNotePath, DEFAULT_VAULT_ROOT, vaultDisplayName } from '../../vault/paths'
import { formatRelativeTime } from '../time'
import { useWorkspaceStore, type SaveState, type VaultMode } from '../workspaceStore'
import { useShellFeeds, type TaskStatus } from './feeds'
import { digits, useFocusNote } from './focusNote'
import { statusBarItems } from './slots'
import { text } from './text'

const MODES: Record<VaultMode, { label: string; tone: string }> = {
  vault: { label: text.modeLocal, tone: 'success' },
  connecting: { label: text.modeConnecting, tone: 'warning' },
  error: { label: text.modeError, tone: 'danger' },
  local: { label: text.modeBrowser, tone: 'warning' },
}

const SAVE: Record<SaveState, { label: string; tone: string }> = {
  dirty: { label: text.saveDirty, tone: 'warning' },
  saving: { label: text.saveSaving, tone: 'muted' },
  saved: { label: text.saveSaved, tone: 'faint' },
}

function taskLabel(status: TaskStatus | null): string | null {
  if (status === null || status === 'completed' || status === 'cancelled') return null
  if (status === 'executing') return text.taskExecuting
  if (status === 'waiting_approval') return text.taskWaiting
  if (status === 'planning') return text.taskPlanning
  return text.taskReady
}

export function StatusBar() {
  const vault = useWorkspaceStore((s) => s.vault)
  const saveState = useWorkspaceStore((s) => s.saveState)
  const draft = useWorkspaceStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.draft)
  const taskStatus = useShellFeeds((s) => s.activeTaskStatus)
  const note = useFocusNote()
  const mode = MODES[vault.mode]
  const local = vault.mode === 'vault'
  const root = vault.mode === 'local' ? undefined : vault.root
  const drawing = note?.type === 'drawing'
  const content = draft ?? note?.content ?? ''
  const count = note ? (drawing ? boardElementCount(content) : noteWordCount({ type: note.type, content })) : 0
  const path = note ? absoluteNotePath(root ?? DEFAULT_VAULT_ROOT, note.path) : local && root ? root : DEFAULT_VAULT_ROOT
  const save = SAVE[saveState]
  const task = taskLabel(taskStatus)

  return (
    <footer className="shell-status" role="contentinfo">
      <span className="shell-status__mode" title={root ?? text.browserTip} data-testid="vault-mode">
        <span className={`shell-status__dot shell-status__dot--${mode.tone}`} aria-hidden />
        <span className={`shell-status__tone--${mode.tone}`}>{mode.label}</span>
        <span> · {vaultDisplayName(root)}</span>
      </span>
      <span className="shell-status__path" title={path}>
        {path}
      </span>
      {note && (
        <span className="shell-status__note">
          <span>{drawing ? text.countElements(digits(count)) : text.countWords(digits(count))}</span>
          <span>{text.revision(note.revision)}</span>
          <span>{text.updated(formatRelativeTime(note.updatedAt))}</span>
        </span>
      )}
      <span className="shell-status__spacer" />
      {local && statusBarItems().map((Item, index) => <Item key={index} />)}
      <span className={`shell-status__save shell-status__tone--${save.tone}`}>{save.label}</span>
      {task && (
        <span className="shell-status__task">
          <span className="shell-status__dot shell-status__dot--accent" aria-hidden />
          {task}
        </span>
      )}
    </footer>
  )
}
