import { AlertTriangle, CheckCircle2, Info, LoaderCircle, XCircle } from 'lucide-react'
import { useCallback, useEffect, useRef, useState } from 'react'
import { askConfirm, toast } from '../app/uiOps'
import { Badge } from '../app/ui/Badge'
import { Button } from '../app/ui/Button'
import { useWorkspaceStore } from '../app/workspaceStore'
import { text } from './text'
import { vaultLink } from './vaultLink'
import { deleteVaultPath, putVaultPath, readVaultSettings, type VaultSettings } from './vaultSettingsApi'
import { checkDirectory, runVaultChange, type Feedback, type VaultLink } from './vaultSwitch'

type Busy = 'check' | 'switch' | 'reset' | null

const FEEDBACK_ICONS = { success: CheckCircle2, error: XCircle, info: Info }

/**
 * The service answers for the vault whenever it is reachable: also while a switch reconnects and
 * when the vault failed to load, so that the user can move away from a broken directory.
 */
function useServiceVault(): { available: boolean; root: string | undefined } {
  const mode = useWorkspaceStore((s) => s.vault.mode)
  const root = useWorkspaceStore((s) => s.vault.root)
  return { available: mode === 'vault' || mode === 'error' || (mode === 'connecting' && !!root), root }
}

function Spin({ on }: { on: boolean }) {
  return on ? <LoaderCircle className="quob-spinner" size={13} aria-hidden /> : null
}

export function VaultLocationPanel({ link = vaultLink }: { link?: VaultLink }) {
  const { available, root } = useServiceVault()
  const [settings, setSettings] = useState<VaultSettings | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [input, setInput] = useState('')
  const [feedback, setFeedback] = useState<Feedback | null>(null)
  const [busy, setBusy] = useState<Busy>(null)
  const reads = useRef(0)

  const read = useCallback(async () => {
    const attempt = ++reads.current
    const outcome = await readVaultSettings()
    // Overtaken by a newer read, or the panel left local-file mode meanwhile.
    if (attempt !== reads.current) return
    if (outcome.ok) {
      setSettings(outcome.value)
      setInput(outcome.value.vault)
      setError(null)
    } else {
      setSettings(null)
      setError(outcome.failure.message)
    }
  }, [])

  useEffect(() => {
    if (!available) {
      reads.current++
      return
    }
    void read()
  }, [available, root, read])

  if (!available) {
    return (
      <div className="settings-vault">
        <div className="settings-vault__header">
          <strong>{text.browserMode}</strong>
          <Badge tone="warning">{text.notConnected}</Badge>
        </div>
        <p className="settings-muted">{text.browserModeHint}</p>
      </div>
    )
  }

  if (!settings) {
    if (error === null) {
      return (
        <div className="settings-vault settings-vault--loading" role="status">
          <LoaderCircle className="quob-spinner" size={14} aria-hidden />
          {text.loadingSettings}
        </div>
      )
    }
    return (
      <div className="settings-vault settings-vault--error" role="alert">
        <strong>{text.readFailed}</strong>
        <p>
          {error || text.noResponse}
          {text.checkService}
        </p>
        <Button size="sm" onClick={() => void read()}>
          {text.retry}
        </Button>
      </div>
    )
  }

  const trimmed = input.trim()
  const unchanged = trimmed === settings.vault

  const runCheck = async () => {
    if (!trimmed || busy) return
    setBusy('check')
    const result = await checkDirectory(input)
    setBusy(null)
    if (!result) return
    setFeedback(result.feedback)
    if (result.replaceInput) setInput(result.replaceInput)
  }

  const finish = (outcome: Awaited<ReturnType<typeof runVaultChange>>, success: (path: string) => string, failureToast: string) => {
    if (outcome.ok) {
      setSettings(outcome.settings)
      setInput(outcome.settings.vault)
      setError(null)
      setFeedback({ tone: 'success', message: success(outcome.settings.vault) })
      return true
    }
    setFeedback({ tone: 'error', message: outcome.message })
    toast({ title: failureToast, description: outcome.message, tone: 'error' })
    return false
  }

  const startSwitch = () => {
    if (!trimmed || unchanged || busy) return
    const path = trimmed
    askConfirm({
      title: text.switchTitle,
      description: text.switchDescription(path),
      confirmLabel: text.switchConfirm,
      onConfirm: async () => {
        setBusy('switch')
        const outcome = await runVaultChange(() => putVaultPath(path), link)
        setBusy(null)
        if (finish(outcome, text.switched, text.switchFailed) && outcome.ok) {
          toast({ title: text.switchedToast, description: outcome.settings.vault, tone: 'success' })
        }
      },
    })
  }

  const startReset = () => {
    if (busy) return
    askConfirm({
      title: text.resetTitle,
      description: text.resetVaultDescription(settings.fallbackVault),
      confirmLabel: text.resetConfirm,
      onConfirm: async () => {
        setBusy('reset')
        const outcome = await runVaultChange(deleteVaultPath, link)
        setBusy(null)
        finish(outcome, text.resetSwitched, text.resetFailed)
      },
    })
  }

  const FeedbackIcon = feedback ? FEEDBACK_ICONS[feedback.tone] : null
  const sourceLabel = text.sourceLabels[settings.source] ?? settings.source

  return (
    <div className="settings-vault">
      <div className="settings-vault__header">
        <strong>{text.localMode}</strong>
        <Badge tone="success">{text.connected}</Badge>
        <span className="settings-muted">{text.noteCount(settings.noteCount.toLocaleString('zh-CN'))}</span>
        <span className="settings-vault__source">{text.source(sourceLabel)}</span>
      </div>
      <label className="settings-field">
        <span className="settings-field__label">{text.pathLabel}</span>
        <span className="settings-field__hint">{text.pathHint}</span>
        <span className="settings-field__row">
          <input
            className="settings-input"
            aria-label={text.pathInput}
            placeholder={settings.defaultVault}
            value={input}
            disabled={busy !== null}
            spellCheck={false}
            onChange={(event) => {
              setInput(event.target.value)
              setFeedback(null)
            }}
            onKeyDown={(event) => {
              if (event.key !== 'Enter') return
              event.preventDefault()
              if (!unchanged) startSwitch()
            }}
          />
          <Button size="sm" disabled={busy !== null || !trimmed} onClick={() => void runCheck()}>
            <Spin on={busy === 'check'} />
            {text.check}
          </Button>
        </span>
      </label>
      <div className="settings-vault__actions">
        <Button variant="primary" size="sm" disabled={busy !== null || unchanged} onClick={startSwitch}>
          <Spin on={busy === 'switch'} />
          {text.saveSwitch}
        </Button>
        <Button variant="ghost" size="sm" disabled={busy !== null} onClick={startReset}>
          <Spin on={busy === 'reset'} />
          {text.restoreDefault}
        </Button>
        <span className="settings-muted">{text.defaultPath(settings.defaultVault)}</span>
      </div>
      {feedback && FeedbackIcon && (
        <p className={`settings-feedback settings-feedback--${feedback.tone}`} role={feedback.tone === 'error' ? 'alert' : 'status'}>
          <FeedbackIcon size={14} aria-hidden />
          {feedback.message}
        </p>
      )}
      {settings.envVault && (
        <div className="settings-warning">
          <AlertTriangle size={14} aria-hidden />
          <span>
            {text.envWarning}
            <code>{settings.envVault}</code>
            {text.envWarningEnd}
          </span>
        </div>
      )}
      <p className="settings-faint">{text.configPath(settings.configPath)}</p>
    </div>
  )
}
