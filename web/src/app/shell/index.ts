// The workspace frame: routes, tabs, rail, panels, status bar and shortcuts.
export { AppRouter, shellRoutes } from './ShellRouter'
export { registerTabView, type TabViewProps } from './tabViews'
export { registerShellOverlay } from './overlays'
export { registerExplorerPane, registerStatusBarItem } from './slots'
export { publishShellFeeds, useShellFeeds, type ShellFeeds, type TaskStatus } from './feeds'
export { tabRoute, tabDisplayTitle, kindLabel } from './routes'
