import { FileText, type LucideIcon } from 'lucide-react'
import type { ReactNode } from 'react'

export interface EmptyStateProps {
  icon?: LucideIcon
  title: string
  description?: ReactNode
  action?: ReactNode
}

export function EmptyState({ icon: Icon = FileText, title, description, action }: EmptyStateProps) {
  return (
    <div className="quob-empty">
      <Icon className="quob-empty__icon" size={28} strokeWidth={1.5} aria-hidden />
      <div className="quob-empty__title">{title}</div>
      {description && <div className="quob-empty__description">{description}</div>}
      {action && <div className="quob-empty__action">{action}</div>}
    </div>
  )
}
