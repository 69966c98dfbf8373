import type { ReactNode } from 'react'
import { PersistenceProvider } from '../state/PersistenceProvider'
import { SkillsRefresher } from './SkillsRefresher'
import { text } from './text'
import { ThemeProvider } from './theme'
import { ViewErrorBoundary } from './ui/ViewErrorBoundary'

export interface AppProvidersProps {
  startVaultConnection?: () => () => void
  refreshSkills?: () => void
  /** The router and the workspace shell. */
  children?: ReactNode
}

/** Everything around the application, outermost first. */
export function AppProviders({ startVaultConnection, refreshSkills, children }: AppProvidersProps) {
  return (
    <ThemeProvider>
      <PersistenceProvider startVaultConnection={startVaultConnection}>
        <SkillsRefresher refreshSkills={refreshSkills}>
          <ViewErrorBoundary title={text.appErrorTitle}>{children}</ViewErrorBoundary>
        </SkillsRefresher>
      </PersistenceProvider>
    </ThemeProvider>
  )
}
