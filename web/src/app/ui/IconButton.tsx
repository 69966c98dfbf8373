import type { LucideIcon } from 'lucide-react'
import type { ButtonHTMLAttributes } from 'react'

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  icon: LucideIcon
  /** Accessible name and tooltip. */
  label: string
  active?: boolean
  tone?: 'default' | 'danger'
  iconSize?: number
}

export function IconButton({
  icon: Icon,
  label,
  active,
  tone = 'default',
  iconSize = 16,
  type = 'button',
  className,
  ...rest
}: IconButtonProps) {
  const classes = [
    'quob-icon-button',
    active && 'quob-icon-button--active',
    tone === 'danger' && 'quob-icon-button--danger',
    className,
  ]
  return (
    <button
      type={type}
      aria-label={label}
      title={label}
      aria-pressed={active === undefined ? undefined : active}
      className={classes.filter(Boolean).join(' ')}
      {...rest}
    >
      <Icon size={iconSize} aria-hidden />
    </button>
  )
}
