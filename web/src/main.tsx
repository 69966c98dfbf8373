import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import './app/styles/tokens.css'
import './app/styles/base.css'
import './app/styles/primitives.css'
import './state/demo'
import './app/palette/mount'
import './vault/explorer/mount'
import { App } from './app/App'
import { AppProviders } from './app/AppProviders'
import { startVaultConnection } from './service'
import { restoreState } from './state/restoreState'

const rootElement = document.getElementById('root')
if (!rootElement) throw new Error('#root not found')

// Before the first render, so the first frame already shows the saved tabs, layout and theme.
restoreState()

createRoot(rootElement).render(
  <StrictMode>
    <AppProviders startVaultConnection={startVaultConnection}>
      <App />
    </AppProviders>
  </StrictMode>,
)
