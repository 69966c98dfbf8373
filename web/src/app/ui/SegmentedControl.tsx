import type { LucideIcon } from 'lucide-react'

export interface SegmentedOption<T extends string> {
  value: T
  label: string
  icon?: LucideIcon
  title?: string
}

export interface SegmentedControlProps<T extends string> {
  value: T
  options: readonly SegmentedOption<T>[]
  onChange: (value: T) => void
  size?: 'sm' | 'md'
  /** Accessible name of the group. */
  label?: string
}

export function SegmentedControl<T extends string>({ value, options, onChange, size = 'sm', label }: SegmentedControlProps<T>) {
  return (
    <div role="tablist" aria-label={label} className={`quob-segmented quob-segmented--${size}`}>
      {options.map(({ value: optionValue, label: optionLabel, icon: Icon, title }) => (
        <button
          key={optionValue}
          type="button"
          role="tab"
          aria-selected={optionValue === value}
          title={title ?? optionLabel}
          className="quob-segmented__option"
          onClick={() => onChange(optionValue)}
        >
          {Icon && <Icon size={size === 'md' ? 14 : 13} aria-hidden />}
          {optionLabel}
        </button>
      ))}
    </div>
  )
}
