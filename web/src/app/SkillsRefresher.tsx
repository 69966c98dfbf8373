import { useEffect, useRef, type ReactNode } from 'react'
import { useWorkspaceStore } from './workspaceStore'

export interface SkillsRefresherProps {
  /** Re-reads the skill files from the service. Absent until the skills library is wired. */
  refreshSkills?: () => void
  children?: ReactNode
}

/** Re-reads the skills each time the vault connection reaches local-file mode. */
export function SkillsRefresher({ refreshSkills, children }: SkillsRefresherProps) {
  const mode = useWorkspaceStore((s) => s.vault.mode)
  const refreshRef = useRef(refreshSkills)
  refreshRef.current = refreshSkills
  useEffect(() => {
    if (mode === 'vault') refreshRef.current?.()
  }, [mode])
  return children
}
