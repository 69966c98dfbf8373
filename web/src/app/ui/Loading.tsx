import { LoaderCircle } from 'lucide-react'
import { text } from '../text'

/** Placeholder while a lazily loaded view arrives. */
export function Loading({ label = text.loading }: { label?: string }) {
  return (
    <div className="quob-loading" role="status">
      <LoaderCircle className="quob-spinner" size={16} aria-hidden />
      {label}
    </div>
  )
}
