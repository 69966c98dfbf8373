import { LoaderCircle, SearchX } from 'lucide-react'
import { useCallback, useEffect, useRef, useState } from 'react'
import { Button } from '../../app/ui/Button'
import { EmptyState } from '../../app/ui/EmptyState'
import { Modal } from '../../app/ui/Modal'
import { closeAttachmentCleanup, toast } from '../../app/uiOps'
import { useUiStore } from '../../app/uiStore'
import { formatSize, scanOrphans, trashOrphans, type OrphanScan } from './assetOps'
import { text } from './text'
import './assets.css'

type ScanState = { phase: 'scanning' } | { phase: 'failed'; error: string } | { phase: 'ready'; scan: OrphanScan }

function CleanupDialogOpen() {
  const [state, setState] = useState<ScanState>({ phase: 'scanning' })
  const [selected, setSelected] = useState<Set<string>>(new Set())
  const [moving, setMoving] = useState(false)
  const scanId = useRef(0)

  const scan = useCallback(() => {
    const mine = ++scanId.current
    setState({ phase: 'scanning' })
    // After the current turn, so the dialog is on screen before the request starts.
    setTimeout(() => {
      void scanOrphans().then((outcome) => {
        if (mine !== scanId.current) return
        if (!outcome.ok) {
          setState({ phase: 'failed', error: outcome.error })
          return
        }
        setState({ phase: 'ready', scan: outcome.value })
        setSelected(new Set(outcome.value.orphans.map((o) => o.path)))
      })
    }, 0)
  }, [])

  useEffect(() => {
    scan()
    return () => {
      scanId.current++
    }
  }, [scan])

  const orphans = state.phase === 'ready' ? state.scan.orphans : []
  const chosen = orphans.filter((o) => selected.has(o.path))
  const chosenSize = chosen.reduce((sum, o) => sum + o.size, 0)

  const move = async () => {
    if (moving) return
    const paths = chosen.map((o) => o.path)
    if (paths.length === 0) {
      toast({ title: text.nothingSelected })
      return
    }
    setMoving(true)
    const outcome = await trashOrphans(paths)
    setMoving(false)
    if (!outcome.ok) {
      toast({ title: text.moveFailed, description: outcome.error || text.cleanupFailed, tone: 'error' })
      return
    }
    toast({ title: text.movedToTrash(outcome.value), description: text.movedToTrashHint, tone: 'success' })
    closeAttachmentCleanup()
  }

  let body
  if (state.phase === 'scanning') {
    body = (
      <div className="cleanup-status" role="status">
        <LoaderCircle className="quob-spinner" size={16} aria-hidden />
        {text.scanning}
      </div>
    )
  } else if (state.phase === 'failed') {
    body = (
      <EmptyState
        icon={SearchX}
        title={text.scanFailed}
        description={state.error}
        action={
          <Button size="sm" onClick={scan}>
            {text.retry}
          </Button>
        }
      />
    )
  } else if (orphans.length === 0) {
    body = <EmptyState title={text.noOrphans} description={text.noOrphansHint} />
  } else {
    const all = chosen.length === orphans.length
    body = (
      <>
        <div className="cleanup-head">
          <span>
            {state.scan.total > orphans.length ? text.listedLargest(state.scan.total, orphans.length) : text.listedAll(orphans.length)}
          </span>
          <Button size="sm" variant="ghost" onClick={() => setSelected(all ? new Set() : new Set(orphans.map((o) => o.path)))}>
            {all ? text.selectNone : text.selectAll}
          </Button>
        </div>
        <ul className="cleanup-list">
          {orphans.map((orphan) => (
            <li key={orphan.path}>
              <label className="cleanup-row">
                <input
                  type="checkbox"
                  checked={selected.has(orphan.path)}
                  onChange={(event) => {
                    const next = new Set(selected)
                    if (event.target.checked) next.add(orphan.path)
                    else next.delete(orphan.path)
                    setSelected(next)
                  }}
                />
                <span className="cleanup-row__name">{orphan.name}</span>
                <span className="cleanup-row__path">{orphan.path}</span>
                <span className="cleanup-row__size">{formatSize(orphan.size)}</span>
              </label>
            </li>
          ))}
        </ul>
      </>
    )
  }

  const description =
    state.phase === 'ready' ? text.scannedDescription(state.scan.scanned.notes, state.scan.scanned.assets) : state.phase === 'scanning' ? text.scanningDescription : undefined

  return (
    <Modal open onClose={() => !moving && closeAttachmentCleanup()} title={text.cleanupTitle} description={description} width="42rem">
      {body}
      <div className="cleanup-footer">
        <span className="cleanup-footer__summary">{chosen.length > 0 ? text.selected(chosen.length, formatSize(chosenSize)) : text.noneSelected}</span>
        <Button variant="ghost" disabled={moving} onClick={closeAttachmentCleanup}>
          {text.cancel}
        </Button>
        <Button variant="danger" disabled={chosen.length === 0 || moving} onClick={() => void move()}>
          {text.moveToTrash}
        </Button>
      </div>
    </Modal>
  )
}

/** The cleanup of attachments no note or board references; scans afresh every time it opens. */
export function AttachmentCleanupDialog() {
  const open = useUiStore((s) => s.attachmentCleanupOpen)
  return open ? <CleanupDialogOpen /> : null
}
