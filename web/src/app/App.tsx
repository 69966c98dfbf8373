import { EmptyState } from './ui/EmptyState'
import { PageOverlays } from './PageOverlays'
import { text } from './text'

/**
 * The application inside the providers. FIXME: the router and the workspace shell take this
 * place; until then the page shows the start screen and the page-wide overlays.
 */
export function App() {
  return (
    <>
      <main style={{ height: '100%', display: 'grid', placeItems: 'center' }}>
        <EmptyState title={text.spaceTitle} />
      </main>
      <PageOverlays />
    </>
  )
}
