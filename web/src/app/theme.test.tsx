import { act, render } from '@testing-library/react'
import { ThemeProvider } from './theme'
import { setTheme } from './workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from './workspaceStore'

// jsdom has no matchMedia: a controllable stand-in for the platform preference.
function fakePlatform(dark: boolean) {
  const listeners = new Set<() => void>()
  const query = {
    get matches() {
      return dark
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  }
  window.matchMedia = vi.fn(() => query as unknown as MediaQueryList)
  return {
    listeners,
    set(next: boolean) {
      dark = next
      for (const l of listeners) l()
    },
  }
}

const isDark = () => document.documentElement.classList.contains('dark')

beforeEach(() => {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  document.documentElement.classList.remove('dark')
})

describe('ThemeProvider', () => {
  it('applies the setting and follows the platform live only while it is `system`', () => {
    const platform = fakePlatform(true)
    const view = render(<ThemeProvider />)
    expect(isDark()).toBe(false)
    act(() => setTheme('dark'))
    expect(isDark()).toBe(true)
    act(() => setTheme('system'))
    expect(isDark()).toBe(true)
    act(() => platform.set(false))
    expect(isDark()).toBe(false)
    act(() => platform.set(true))
    expect(isDark()).toBe(true)

    act(() => setTheme('light'))
    expect(isDark()).toBe(false)
    expect(platform.listeners.size).toBe(0)
    act(() => setTheme('system'))
    view.unmount()
    expect(platform.listeners.size).toBe(0)
  })
})
