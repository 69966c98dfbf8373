import { useState } from 'react'
import { createBrowserRouter, RouterProvider, type RouteObject } from 'react-router-dom'
import {
  AgentRoute,
  KindRoute,
  NoteRoute,
  NotFoundRoute,
  ProjectRoute,
  ProjectScopedRoute,
  RedirectTo,
  SpaceRoute,
  TaskRoute,
  WorkspaceRoute,
} from './RouteHandlers'
import { ShellLayout } from './ShellLayout'
import { text } from './text'

/** Marks the catch-all route, whose page replaces the tab content. */
export interface ShellRouteHandle {
  notFound?: boolean
}

const graphRoute = <ProjectScopedRoute kind="graph" title={text.graphTitle} />
const scheduleRoute = <ProjectScopedRoute kind="schedule" title={text.scheduleTitle} />

export const shellRoutes: RouteObject[] = [
  {
    path: '/',
    element: <ShellLayout />,
    children: [
      { index: true, element: <RedirectTo to="/space" /> },
      { path: 'space', element: <SpaceRoute /> },
      { path: 'notes/:noteId', element: <NoteRoute asReader={false} /> },
      { path: 'reader/:noteId', element: <NoteRoute asReader /> },
      { path: 'graph', element: graphRoute },
      { path: 'graph/:scope', element: graphRoute },
      { path: 'tasks', element: <TaskRoute /> },
      { path: 'tasks/:taskId', element: <TaskRoute /> },
      { path: 'harness', element: <RedirectTo to="/tasks" /> },
      { path: 'agent/harness', element: <RedirectTo to="/tasks" /> },
      { path: 'workspaces/:taskId', element: <WorkspaceRoute /> },
      { path: 'projects/:projectPath', element: <ProjectRoute /> },
      { path: 'schedules', element: scheduleRoute },
      { path: 'schedules/:scope', element: scheduleRoute },
      { path: 'approvals', element: <KindRoute kind="approval" /> },
      { path: 'agent/:section', element: <AgentRoute /> },
      { path: 'settings', element: <KindRoute kind="settings" /> },
      { path: '*', element: <NotFoundRoute />, handle: { notFound: true } satisfies ShellRouteHandle },
    ],
  },
]

/** The client's routes and the workspace frame around them. */
export function AppRouter() {
  const [router] = useState(() => createBrowserRouter(shellRoutes))
  return <RouterProvider router={router} />
}
