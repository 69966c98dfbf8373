import { PageOverlays } from './PageOverlays'
import { AppRouter } from './shell'

/** The application inside the providers: the routes with the workspace shell, then the page-wide overlays. */
export function App() {
  return (
    <>
      <AppRouter />
      <PageOverlays />
    </>
  )
}
