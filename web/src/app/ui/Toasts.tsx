import { CircleAlert, CircleCheck, Info, X } from 'lucide-react'
import { createPortal } from 'react-dom'
import { dismissToast } from '../uiOps'
import { useUiStore, type ToastTone } from '../uiStore'
import { text } from '../text'
import { IconButton } from './IconButton'

const ICONS: Record<ToastTone, typeof Info> = { default: Info, success: CircleCheck, error: CircleAlert }

export function Toasts() {
  const toasts = useUiStore((s) => s.toasts)
  if (toasts.length === 0) return null
  return createPortal(
    <div className="quob-toasts" aria-live="polite">
      {toasts.map((t) => {
        const Icon = ICONS[t.tone]
        return (
          <div key={t.id} className={`quob-toast quob-toast--${t.tone}`} role={t.tone === 'error' ? 'alert' : 'status'}>
            <Icon className="quob-toast__icon" size={16} aria-hidden />
            <div className="quob-toast__text">
              <div className="quob-toast__title">{t.title}</div>
              {t.description && <div className="quob-toast__description">{t.description}</div>}
            </div>
            <IconButton icon={X} label={text.closeToast} iconSize={14} onClick={() => dismissToast(t.id)} />
          </div>
        )
      })}
    </div>,
    document.body,
  )
}
