import type { ComponentType } from 'react'
import type { TabKind, TabRecord } from '../workspaceStore'

export interface TabViewProps {
  tab: TabRecord
}

// Views of the tab kinds, filled in by the features that own them. A kind without a view shows
// an empty state with its label.
const views = new Map<TabKind, ComponentType<TabViewProps>>()

export function registerTabView(kind: TabKind, view: ComponentType<TabViewProps>): void {
  views.set(kind, view)
}

export function tabView(kind: TabKind): ComponentType<TabViewProps> | undefined {
  return views.get(kind)
}
