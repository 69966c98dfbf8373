import { Suspense, type ComponentType } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { NoteView } from '../../editor/NoteView'
import { ReaderTabView } from '../../reader/ArticleReader'
import { SettingsPage } from '../../settings/SettingsPage'
import { text as appText } from '../text'
import { EmptyState } from '../ui/EmptyState'
import { Loading } from '../ui/Loading'
import { ViewErrorBoundary } from '../ui/ViewErrorBoundary'
import { useWorkspaceStore, type TabRecord } from '../workspaceStore'
import { HomePage } from './HomePage'
import { NotFoundPage } from './NotFoundPage'
import { kindLabel } from './routes'
import { ScrollKeeper } from './ScrollKeeper'
import { tabView, type TabViewProps } from './tabViews'
import { text } from './text'

// Views that ship with the frame; a view registered for a kind takes precedence.
const BUILT_IN: Partial<Record<TabRecord['kind'], ComponentType<TabViewProps>>> = {
  note: NoteView,
  reader: ReaderTabView,
  settings: SettingsPage,
}

function PendingView({ tab }: TabViewProps) {
  return <EmptyState title={kindLabel(tab.kind)} description={text.viewPending} />
}

function ActiveView({ tab }: { tab: TabRecord }) {
  const View = tabView(tab.kind) ?? BUILT_IN[tab.kind] ?? PendingView
  return <View tab={tab} />
}

export function TabContent({ notFound }: { notFound: boolean }) {
  const tab = useWorkspaceStore((s) => s.tabs.find((t) => t.id === s.activeTabId))
  const openTabIds = useWorkspaceStore(useShallow((s) => s.tabs.map((t) => t.id)))
  const activeTabId = notFound ? null : (tab?.id ?? null)

  let content
  if (notFound) content = <NotFoundPage />
  else if (!tab) content = <HomePage />
  else
    content = (
      <ViewErrorBoundary key={tab.id} title={appText.tabErrorTitle}>
        <div className="shell-view" data-tab={tab.id}>
          <Suspense fallback={<Loading />}>
            <ActiveView tab={tab} />
          </Suspense>
        </div>
      </ViewErrorBoundary>
    )

  return (
    <ScrollKeeper className="shell-content" activeTabId={activeTabId} openTabIds={openTabIds}>
      {content}
    </ScrollKeeper>
  )
}
