import { PanelRightOpen } from 'lucide-react'
import { useEffect } from 'react'
import { Outlet, useLocation, useMatches, useNavigate } from 'react-router-dom'
import { toggleRight } from '../workspaceOps'
import { RAIL_WIDTH, useWorkspaceStore } from '../workspaceStore'
import { ExplorerSlot } from './ExplorerSlot'
import { resizeExplorer, resizeRight } from './layoutOps'
import { Rail } from './Rail'
import { ResizeHandle } from './ResizeHandle'
import { RightPanel } from './RightPanel'
import { isRedirectLocation, isTabLocation, sameLocation, tabRoute } from './routes'
import type { ShellRouteHandle } from './ShellRouter'
import { shellOverlays } from './overlays'
import { registeredExplorerPane } from './slots'
import { isNoteRouteWaiting } from './RouteHandlers'
import { StatusBar } from './StatusBar'
import { TabContent } from './TabContent'
import { TabStrip } from './TabStrip'
import { text } from './text'
import { useGlobalShortcuts } from './shortcuts'
import './shell.css'

/** Keeps the location on the active tab's route, replacing the history entry. */
function useUrlFollowsActiveTab(): void {
  const navigate = useNavigate()
  const { pathname } = useLocation()
  const activeTabId = useWorkspaceStore((s) => s.activeTabId)
  useEffect(() => {
    if (isRedirectLocation(pathname) || isNoteRouteWaiting()) return
    // Read the store now: a route handler below may have just opened the tab this location names.
    const { tabs, activeTabId: current } = useWorkspaceStore.getState()
    const tab = tabs.find((t) => t.id === current)
    if (!tab) {
      // The last tab was closed: its location would reopen it on the next reload.
      if (isTabLocation(pathname)) navigate('/space', { replace: true })
      return
    }
    const route = tabRoute(tab)
    if (!sameLocation(route, pathname)) navigate(route, { replace: true })
  }, [activeTabId, pathname, navigate])
}

export function ShellLayout() {
  useUrlFollowsActiveTab()
  useGlobalShortcuts()
  const notFound = useMatches().some((m) => (m.handle as ShellRouteHandle | undefined)?.notFound)
  const layout = useWorkspaceStore((s) => s.layout)
  const railWidth = layout.railCollapsed ? RAIL_WIDTH.collapsed : RAIL_WIDTH.expanded
  const Explorer = registeredExplorerPane() ?? ExplorerSlot

  return (
    <div className="shell">
      <div className="shell__body">
        <div className="shell__rail" style={{ width: railWidth }}>
          <Rail />
        </div>
        {layout.explorerOpen && (
          <>
            <div className="shell__explorer" style={{ width: layout.explorerWidth }} data-testid="explorer">
              <Explorer />
            </div>
            <ResizeHandle label={text.resizeExplorer} onDelta={resizeExplorer} />
          </>
        )}
        <main className="shell__main">
          <TabStrip />
          <TabContent notFound={notFound} />
          <Outlet />
        </main>
        {layout.rightOpen ? (
          <>
            <ResizeHandle label={text.resizeRight} onDelta={resizeRight} />
            <div className="shell__right" style={{ width: layout.rightWidth }} data-testid="right-panel">
              <RightPanel />
            </div>
          </>
        ) : (
          <button type="button" className="shell__right-strip" aria-label={text.expandRight} title={text.expandRight} onClick={() => toggleRight(true)}>
            <PanelRightOpen size={12} aria-hidden />
          </button>
        )}
      </div>
      <StatusBar />
      {shellOverlays().map((Overlay, index) => (
        <Overlay key={index} />
      ))}
    </div>
  )
}
