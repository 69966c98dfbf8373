// How tabs and locations map onto each other. The URL always names the active tab.
import type { TabKind, TabRecord } from '../workspaceStore'
import { text } from './text'

const enc = encodeURIComponent

/** The location that shows a tab. Unknown kinds fall back to the home location. */
export function tabRoute(tab: Pick<TabRecord, 'kind' | 'refId'>): string {
  const ref = tab.refId
  switch (tab.kind) {
    case 'note':
      return `/notes/${enc(ref ?? '')}`
    case 'reader':
      return `/reader/${enc(ref ?? '')}`
    case 'graph':
      return ref ? `/graph/${enc(ref)}` : '/graph'
    case 'workspace':
      return `/workspaces/${enc(ref ?? 'default')}`
    case 'project':
      return `/projects/${enc(ref ?? '')}`
    case 'schedule':
      return ref ? `/schedules/${enc(ref)}` : '/schedules'
    case 'task':
      return ref && ref !== 'default' ? `/tasks/${enc(ref)}` : '/tasks'
    case 'approval':
      return '/approvals'
    case 'skills':
      return '/agent/skills'
    case 'tools':
      return '/agent/tools'
    case 'settings':
      return '/settings'
    default:
      return '/space'
  }
}

function decoded(path: string): string {
  try {
    return decodeURIComponent(path)
  } catch {
    return path
  }
}

/** Compares two locations regardless of how their references are percent-encoded. */
export function sameLocation(a: string, b: string): boolean {
  return a === b || decoded(a) === decoded(b)
}

/** Locations that redirect on their own; the active tab must not pull the URL away from them. */
export function isRedirectLocation(pathname: string): boolean {
  return pathname === '/harness' || pathname === '/agent/harness'
}

const TAB_LOCATION = /^\/(notes|reader|workspaces|projects)\/|^\/(graph|schedules|tasks|approvals|settings)(\/|$)|^\/agent\/(skills|tools)$/

/** Whether the location names a tab, so that it must not outlive the last tab. */
export function isTabLocation(pathname: string): boolean {
  return TAB_LOCATION.test(pathname)
}

export function kindLabel(kind: TabKind): string {
  return text.kindLabels[kind] ?? kind
}

/**
 * What a tab shows in the strip. Note and reader tabs follow the note's current title; tabs that
 * name their own subject keep their title; every other tab is known by its kind.
 */
export function tabDisplayTitle(tab: Pick<TabRecord, 'kind' | 'refId' | 'title'>, noteTitle?: string): string {
  switch (tab.kind) {
    case 'note':
    case 'reader':
      return noteTitle || tab.title
    case 'workspace':
    case 'project':
      return tab.title || kindLabel(tab.kind)
    case 'graph':
    case 'schedule':
      return tab.refId ? tab.title || kindLabel(tab.kind) : kindLabel(tab.kind)
    case 'task':
      return tab.refId && tab.refId !== 'default' ? tab.title || kindLabel(tab.kind) : kindLabel(tab.kind)
    default:
      return kindLabel(tab.kind)
  }
}

export type RailItemId = 'files' | 'search' | 'agent-panel' | 'graph' | 'tasks' | 'schedules' | 'approvals' | 'agents'

/** Whether a rail item is highlighted at this location; the agent panel item is handled apart. */
export function railItemActive(id: RailItemId, pathname: string): boolean {
  const under = (prefix: string) => pathname === prefix || pathname.startsWith(`${prefix}/`)
  switch (id) {
    case 'files':
      return pathname === '/' || pathname === '/space' || pathname.startsWith('/notes') || pathname.startsWith('/reader')
    case 'graph':
      return pathname.startsWith('/graph')
    case 'tasks':
      return pathname.startsWith('/tasks') || pathname.startsWith('/workspaces')
    case 'schedules':
      return pathname.startsWith('/schedules')
    case 'approvals':
      return pathname.startsWith('/approvals')
    case 'agents':
      return under('/agent')
    default:
      return false
  }
}

/** A badge shows only a positive count, and "9+" above nine. */
export function badgeText(count: number): string | null {
  if (!(count > 0)) return null
  return count > 9 ? '9+' : String(count)
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value))
}
