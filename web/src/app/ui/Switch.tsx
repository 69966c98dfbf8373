export interface SwitchProps {
  enabled: boolean
  onToggle: (next: boolean) => void
  /** Accessible name. */
  label: string
  size?: 'md' | 'sm'
  disabled?: boolean
}

export function Switch({ enabled, onToggle, label, size = 'md', disabled }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={enabled}
      aria-label={label}
      disabled={disabled}
      className={size === 'sm' ? 'quob-switch quob-switch--sm' : 'quob-switch'}
      onClick={() => onToggle(!enabled)}
    >
      <span className="quob-switch__thumb" />
    </button>
  )
}
