import { CheckCircle2, CircleAlert, CircleDashed, CircleSlash, Copy, LoaderCircle } from 'lucide-react'
import { useEffect, useMemo, useRef, useState } from 'react'
import { Button } from '../../app/ui/Button'
import { Modal } from '../../app/ui/Modal'
import { closeClipDialog, toast } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { useWorkspaceStore } from '../../app/workspaceStore'
import { openNote } from '../index'
import { MAX_CLIP_ADDRESSES, parseClipText, shortAddress } from './addresses'
import { clipSummary, itemStatusText, runClips, type ClipFn, type ClipItem } from './clipRun'
import { text } from './text'
import './clip.css'

const isApple = () => typeof navigator !== 'undefined' && /Mac|iPhone|iPad|iPod/i.test(navigator.platform || navigator.userAgent)

const STATUS_ICON = {
  queued: CircleDashed,
  running: LoaderCircle,
  done: CheckCircle2,
  duplicate: Copy,
  invalid: CircleSlash,
  failed: CircleAlert,
  stopped: CircleSlash,
} as const

export interface ClipDialogContentProps {
  initialUrl: string
  /** Ends the dialog; a running clip is stopped first. */
  onClose: () => void
  clip?: ClipFn
}

export function ClipDialogContent({ initialUrl, onClose, clip }: ClipDialogContentProps) {
  const vaultMode = useWorkspaceStore((s) => s.vault.mode === 'vault')
  const [value, setValue] = useState(initialUrl)
  const [items, setItems] = useState<ClipItem[]>([])
  const [error, setError] = useState('')
  const [running, setRunning] = useState(false)
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null)
  const controller = useRef<AbortController | null>(null)
  const areaRef = useRef<HTMLTextAreaElement>(null)
  const itemsRef = useRef(items)
  itemsRef.current = items

  const parsed = useMemo(() => parseClipText(value), [value])
  const count = parsed.addresses.length

  useEffect(() => {
    // The dialog first focuses its close button; keys typed before the text is selected belong
    // in the text area, not on that button, where a space would close the dialog.
    queueMicrotask(() => areaRef.current?.focus())
    const timer = setTimeout(() => {
      areaRef.current?.focus()
      areaRef.current?.select()
    }, 30)
    return () => {
      clearTimeout(timer)
      controller.current?.abort()
    }
  }, [])

  const close = () => {
    controller.current?.abort()
    onClose()
  }

  const openAndClose = (noteId: string | undefined) => {
    if (!noteId) return
    openNote(noteId)
    close()
  }

  const run = async (list: ClipItem[], allowStub: boolean, first: boolean) => {
    const abort = new AbortController()
    controller.current = abort
    setItems(list)
    setRunning(true)
    const { items: after, finished } = await runClips(list, {
      allowStub,
      signal: abort.signal,
      clip,
      onChange: setItems,
      onProgress: (done, total) => setProgress({ done, total }),
    })
    if (controller.current === abort) controller.current = null
    setRunning(false)
    const invalidShown = first && after.some((i) => i.status === 'invalid')
    if (finished > 0 || invalidShown) {
      const summary = clipSummary(after)
      if (summary) toast(summary)
    }
    if (!abort.signal.aborted && after.length > 0 && after.every((i) => i.status === 'done')) {
      openAndClose(after[0].noteId)
    }
  }

  const start = () => {
    if (running || !vaultMode) return
    const { addresses, invalid } = parseClipText(value)
    if (addresses.length === 0) {
      setError(invalid.length > 0 ? `${text.noAddress}${text.example}` : text.example)
      return
    }
    if (addresses.length > MAX_CLIP_ADDRESSES) {
      setError(text.tooMany)
      return
    }
    setError('')
    const list: ClipItem[] = [
      ...addresses.map((url, i): ClipItem => ({ key: `clip-${i}`, url, status: 'queued' })),
      ...invalid.map((token, i): ClipItem => ({ key: `invalid-${i}`, url: token, status: 'invalid', message: text.invalidToken(token) })),
    ]
    void run(list, false, true)
  }

  const requeue = (pick: (item: ClipItem) => boolean, allowStub: boolean) => {
    if (running) return
    const list = itemsRef.current.map((item) =>
      pick(item) ? { ...item, status: 'queued' as const, message: undefined, canStub: undefined } : item,
    )
    void run(list, allowStub, false)
  }

  const done = items.filter((i) => i.status === 'done')
  const stubbable = items.filter((i) => i.status === 'failed' && i.canStub)
  const stopped = items.filter((i) => i.status === 'stopped')
  const hasResults = items.length > 0
  const percent = progress && progress.total > 0 ? Math.round((progress.done / progress.total) * 100) : 0

  return (
    <div className="clip-dialog">
      <label className="clip-label" htmlFor="clip-urls">
        {text.label}
        {count > 0 && <span className="clip-chip">{text.countChip(count)}</span>}
      </label>
      <textarea
        id="clip-urls"
        ref={areaRef}
        className="clip-input"
        rows={4}
        value={value}
        placeholder={text.placeholder}
        spellCheck={false}
        onChange={(event) => {
          setValue(event.target.value)
          if (!running) {
            setItems([])
            setProgress(null)
          }
          setError('')
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && (event.metaKey || event.ctrlKey)) {
            event.preventDefault()
            start()
          }
        }}
      />
      <p className="clip-help">
        {text.helpBefore}
        <code>{text.helpFolder}</code>
        {text.helpAfter}
      </p>
      {!vaultMode && <p className="clip-warning">{text.needsVault}</p>}
      {count > MAX_CLIP_ADDRESSES ? (
        <p className="clip-warning">{text.overLimit}</p>
      ) : (
        count > 0 &&
        !running && (
          <p className="clip-help">
            {text.limitHintBefore}
            <kbd>{isApple() ? text.commandKey : text.controlKey}</kbd>
            {text.limitHintAfter}
          </p>
        )
      )}
      {error && (
        <p className="clip-warning" role="alert">
          {error}
        </p>
      )}
      {running && (
        <div className="clip-progress">
          <div className="clip-progress__bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
            <div style={{ width: `${percent}%` }} />
          </div>
          <span>{progress ? text.runningCount(progress.done, progress.total) : text.running}</span>
          <p className="clip-help">{text.runningHint}</p>
        </div>
      )}
      {hasResults && (
        <ul className="clip-items">
          {items.map((item) => {
            const Icon = STATUS_ICON[item.status]
            return (
              <li key={item.key} className={`clip-item clip-item--${item.status}`} data-status={item.status}>
                <Icon size={14} aria-hidden className={item.status === 'running' ? 'quob-spinner' : undefined} />
                <div className="clip-item__text">
                  <div className="clip-item__title" title={item.url}>
                    {item.title || shortAddress(item.url)}
                  </div>
                  <div className="clip-item__message">{itemStatusText(item)}</div>
                </div>
                {item.status === 'done' && (
                  <Button size="sm" variant="ghost" onClick={() => openAndClose(item.noteId)}>
                    {text.open}
                  </Button>
                )}
                {item.status === 'duplicate' && (
                  <Button size="sm" variant="ghost" onClick={() => openAndClose(item.existing?.id)}>
                    {text.openExisting}
                  </Button>
                )}
              </li>
            )
          })}
        </ul>
      )}
      <div className="clip-footer">
        {running && (
          <Button variant="ghost" onClick={() => controller.current?.abort()}>
            {text.stop}
          </Button>
        )}
        {!running && done.length > 0 && (
          <Button variant="ghost" onClick={() => openAndClose(done[0].noteId)}>
            {text.openLatest}
          </Button>
        )}
        {!running && stubbable.length > 0 && (
          <Button variant="secondary" onClick={() => requeue((i) => i.status === 'failed' && !!i.canStub, true)}>
            {text.saveStubs(stubbable.length)}
          </Button>
        )}
        {!running && stopped.length > 0 && (
          <Button variant="secondary" onClick={() => requeue((i) => i.status === 'stopped', false)}>
            {text.continueRest(stopped.length)}
          </Button>
        )}
        <span className="clip-footer__gap" />
        <Button variant="ghost" onClick={close}>
          {hasResults && !running ? text.close : text.cancel}
        </Button>
        <Button variant="primary" disabled={running || !vaultMode} onClick={start}>
          {hasResults
            ? count > 1
              ? text.reclipMany(count)
              : text.reclip
            : count > 1
              ? text.clipMany(count)
              : text.clip}
        </Button>
      </div>
    </div>
  )
}

/** The clip dialog as the page shows it; every opening starts with a fresh list. */
export function ClipDialog() {
  const open = useUiStore((s) => s.clipDialogOpen)
  const url = useUiStore((s) => s.clipDialogUrl)
  // The content unmounts while closed, and a new address while open starts it afresh.
  return (
    <Modal open={open} onClose={closeClipDialog} title={text.title} description={text.description} width="36rem">
      {open && <ClipDialogContent key={url} initialUrl={url} onClose={closeClipDialog} />}
    </Modal>
  )
}
