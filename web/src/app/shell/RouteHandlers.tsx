// Route elements: each opens or activates the tab its location names and renders nothing itself;
// the frame shows the active tab.
import { useEffect, useRef } from 'react'
import { Navigate, useNavigate, useParams } from 'react-router-dom'
import { whenVaultSettled } from '../../service'
import { openNote } from '../../vault/noteActions'
import { useNotesStore } from '../../vault/notesStore'
import { toast } from '../uiOps'
import { openTab } from '../workspaceOps'
import { projectName } from './feeds'
import { text } from './text'

export function RedirectTo({ to }: { to: string }) {
  return <Navigate to={to} replace />
}

export function SpaceRoute() {
  return null
}

let waitingForVault = 0

/** True while a note route waits for the vault before it can tell whether its note exists. */
export function isNoteRouteWaiting(): boolean {
  return waitingForVault > 0
}

export function NoteRoute({ asReader }: { asReader: boolean }) {
  const { noteId = '' } = useParams()
  const navigate = useNavigate()
  // The navigate function may change identity while the vault loads; that must not restart the wait.
  const navigateRef = useRef(navigate)
  navigateRef.current = navigate
  useEffect(() => {
    const settle = () => {
      const note = useNotesStore.getState().notes.find((n) => n.id === noteId)
      if (!note || note.trashedAt) {
        toast({ title: asReader ? text.articleMissing : text.noteMissing, tone: 'error' })
        navigateRef.current('/space', { replace: true })
        return
      }
      openNote(noteId, { asReader })
    }
    if (useNotesStore.getState().notes.some((n) => n.id === noteId && !n.trashedAt)) {
      settle()
      return
    }
    // A deep link can name a note of the vault that is still loading: decide once it has loaded.
    let superseded = false
    waitingForVault += 1
    void whenVaultSettled().then(() => {
      waitingForVault -= 1
      if (!superseded) settle()
    })
    return () => {
      superseded = true
    }
  }, [noteId, asReader])
  return null
}

/**
 * The graph and the automation tab, for the whole vault or scoped to a project (`:scope`), named
 * after the project when it is known.
 */
export function ProjectScopedRoute({ kind, title }: { kind: 'graph' | 'schedule'; title: (project: string) => string }) {
  const { scope } = useParams()
  useEffect(() => {
    if (scope === undefined) {
      openTab(kind)
      return
    }
    const name = projectName(scope)
    openTab(kind, scope, name ? title(name) : text.kindLabels[kind])
  }, [kind, scope, title])
  return null
}

export function TaskRoute() {
  const { taskId } = useParams()
  useEffect(() => {
    openTab('task', taskId ?? 'default')
  }, [taskId])
  return null
}

export function WorkspaceRoute() {
  const { taskId } = useParams()
  useEffect(() => {
    openTab('workspace', taskId || 'default')
  }, [taskId])
  return null
}

export function ProjectRoute() {
  const { projectPath = '' } = useParams()
  useEffect(() => {
    openTab('project', projectPath, projectName(projectPath) ?? projectPath)
  }, [projectPath])
  return null
}

export function KindRoute({ kind }: { kind: 'approval' | 'settings' }) {
  useEffect(() => {
    openTab(kind)
  }, [kind])
  return null
}

export function AgentRoute() {
  const { section } = useParams()
  useEffect(() => {
    openTab(section === 'tools' ? 'tools' : 'skills')
  }, [section])
  return null
}

export function NotFoundRoute() {
  return null
}
