// Figures the frame shows that belong to other features (tasks, approvals, projects). Those
// features publish them here, so the frame never imports them and renders before they exist.
import { create } from 'zustand'
import type { ProjectRef } from '../../vault/relations'

export type TaskStatus = 'planning' | 'executing' | 'waiting_approval' | 'completed' | 'cancelled' | (string & {})

export interface ShellFeeds {
  /** Tasks whose status is `executing`, `planning` or `waiting_approval`. */
  busyTaskCount: number
  pendingApprovalCount: number
  /** The project list, for tab titles and note scopes. */
  projects: ProjectRef[]
  /** Status of the active task, or null without one. */
  activeTaskStatus: TaskStatus | null
}

export function initialShellFeeds(): ShellFeeds {
  return { busyTaskCount: 0, pendingApprovalCount: 0, projects: [], activeTaskStatus: null }
}

export const useShellFeeds = create<ShellFeeds>()(() => initialShellFeeds())

export function publishShellFeeds(fields: Partial<ShellFeeds>): void {
  useShellFeeds.setState(fields)
}

export function projectName(path: string): string | undefined {
  return useShellFeeds.getState().projects.find((p) => p.path === path)?.name
}
