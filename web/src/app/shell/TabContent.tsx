import { Suspense } from 'react'
import { useShallow } from 'zustand/react/shallow'
import { SettingsPage } from '../../settings/SettingsPage'
import { text as appText } from '../text'
import { EmptyState } from '../ui/EmptyState'
import { Loading } from '../ui/Loading'
import { ViewErrorBoundary } from '../ui/ViewErrorBoundary'
import { useWorkspaceStore, type TabRecord } from '../workspaceStore'
import { HomePage } from './HomePage'
import { NotFoundPage } from './NotFoundPage'
import { ReaderTabView } from '../../reader'
import { PlainNoteView } from './interimViews'
import { kindLabel } from './routes'
import { ScrollKeeper } from './ScrollKeeper'
import { tabView, type TabViewProps } from './tabViews'
import { text } from './text'

const BUILT_IN: Partial<Record<TabRecord['kind'], (props: TabViewProps) => React.ReactNode>> = {
  note: PlainNoteView,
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
