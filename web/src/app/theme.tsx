import { useEffect, useSyncExternalStore, type ReactNode } from 'react'
import { useWorkspaceStore, type ThemeSetting } from './workspaceStore'

export type ResolvedTheme = 'light' | 'dark'

const DARK_QUERY = '(prefers-color-scheme: dark)'

function darkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null
}

export function resolveTheme(theme: ThemeSetting, platformPrefersDark: boolean): ResolvedTheme {
  if (theme === 'dark' || (theme === 'system' && platformPrefersDark)) return 'dark'
  return 'light'
}

export function applyTheme(resolved: ResolvedTheme): void {
  document.documentElement.classList.toggle('dark', resolved === 'dark')
}

function subscribePlatformPreference(onChange: () => void): () => void {
  const query = darkQuery()
  query?.addEventListener('change', onChange)
  return () => query?.removeEventListener('change', onChange)
}

const platformPrefersDark = () => darkQuery()?.matches ?? false

/** The theme in effect, re-rendering when the setting or the platform preference changes. */
export function useResolvedTheme(): ResolvedTheme {
  const theme = useWorkspaceStore((s) => s.theme)
  const prefersDark = useSyncExternalStore(subscribePlatformPreference, platformPrefersDark, () => false)
  return resolveTheme(theme, prefersDark)
}

/** Keeps the `dark` class of the root element in step with the theme setting. */
export function ThemeProvider({ children }: { children?: ReactNode }) {
  const theme = useWorkspaceStore((s) => s.theme)
  useEffect(() => {
    applyTheme(resolveTheme(theme, platformPrefersDark()))
    if (theme !== 'system') return
    return subscribePlatformPreference(() => applyTheme(resolveTheme('system', platformPrefersDark())))
  }, [theme])
  return children
}
