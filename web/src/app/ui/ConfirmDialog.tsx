import { closeConfirm, runConfirm } from '../uiOps'
import { useUiStore } from '../uiStore'
import { text } from '../text'
import { Button } from './Button'
import { Modal } from './Modal'

/** The page's single confirmation dialog, driven by `askConfirm`. */
export function ConfirmDialog() {
  const request = useUiStore((s) => s.confirmState)
  return (
    <Modal
      open={request !== null}
      onClose={closeConfirm}
      title={request?.title}
      description={request?.description}
      width="26rem"
      footer={
        <>
          <Button variant="ghost" onClick={closeConfirm}>
            {text.cancel}
          </Button>
          <Button variant={request?.tone === 'danger' ? 'danger' : 'primary'} onClick={runConfirm}>
            {request?.confirmLabel || text.confirm}
          </Button>
        </>
      }
    >
      <p style={{ margin: 0, color: 'var(--quob-muted)', fontSize: 12.5 }}>{request?.hint || text.confirmHint}</p>
    </Modal>
  )
}
