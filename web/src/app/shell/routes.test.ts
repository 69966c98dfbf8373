import { initialWorkspaceState, useWorkspaceStore, type TabKind } from '../workspaceStore'
import { resizeExplorer, resizeRight } from './layoutOps'
import { badgeText, isTabLocation, railItemActive, sameLocation, tabDisplayTitle, tabRoute } from './routes'

describe('tab routes', () => {
  it.each<[TabKind, string | undefined, string]>([
    ['note', 'n1', '/notes/n1'],
    ['reader', 'n1', '/reader/n1'],
    ['graph', undefined, '/graph'],
    ['graph', 'Projects/Alpha', '/graph/Projects%2FAlpha'],
    ['workspace', 't1', '/workspaces/t1'],
    ['project', 'Projects/Alpha', '/projects/Projects%2FAlpha'],
    ['schedule', undefined, '/schedules'],
    ['schedule', 'Projects/Alpha', '/schedules/Projects%2FAlpha'],
    ['task', 'default', '/tasks'],
    ['task', 'task_1', '/tasks/task_1'],
    ['approval', undefined, '/approvals'],
    ['skills', undefined, '/agent/skills'],
    ['tools', undefined, '/agent/tools'],
    ['settings', undefined, '/settings'],
    ['mystery' as TabKind, 'x', '/space'],
  ])('%s %s → %s', (kind, refId, route) => {
    expect(tabRoute({ kind, refId })).toBe(route)
  })

  it('knows which locations name a tab', () => {
    const tabLocations = ['/notes/a', '/graph', '/graph/p', '/tasks', '/agent/tools', '/settings']
    const others = ['/', '/space', '/harness', '/agent/harness', '/graphs', '/nope']
    expect(tabLocations.filter(isTabLocation)).toEqual(tabLocations)
    expect(others.filter(isTabLocation)).toEqual([])
  })

  it('compares locations regardless of percent-encoding', () => {
    expect(sameLocation('/graph/Projects%2FAlpha', '/graph/Projects/Alpha')).toBe(true)
    expect(sameLocation('/notes/a', '/notes/b')).toBe(false)
  })
})

describe('tab titles', () => {
  it.each<[TabKind, string | undefined, string, string | undefined, string]>([
    ['note', 'n1', 'Old title', 'Renamed', 'Renamed'],
    ['note', 'n1', 'Old title', undefined, 'Old title'],
    ['project', 'p', '', undefined, '项目工作区'],
    ['graph', undefined, 'anything', undefined, '知识关系'],
    ['graph', 'p', 'Alpha · 知识关系', undefined, 'Alpha · 知识关系'],
    ['task', 'default', 'x', undefined, '任务记录'],
    ['task', 't1', 'Run 1', undefined, 'Run 1'],
    ['settings', undefined, '未命名', undefined, '设置'],
  ])('%s %s', (kind, refId, title, noteTitle, shown) => {
    expect(tabDisplayTitle({ kind, refId, title }, noteTitle)).toBe(shown)
  })
})

describe('rail', () => {
  it.each([
    ['files', '/', true],
    ['files', '/notes/a', true],
    ['files', '/graph', false],
    ['tasks', '/workspaces/t1', true],
    ['agents', '/agent/tools', true],
    ['agents', '/agents', false],
    ['approvals', '/approvals', true],
  ] as const)('%s at %s is %s', (id, path, active) => {
    expect(railItemActive(id, path)).toBe(active)
  })

  it('shows only positive badge counts, and 9+ above nine', () => {
    expect([0, -1, 1, 9, 10, 12].map(badgeText)).toEqual([null, null, '1', '9', '9+', '9+'])
  })
})

describe('pane resizing', () => {
  beforeEach(() => useWorkspaceStore.setState(initialWorkspaceState(), true))
  const layout = () => useWorkspaceStore.getState().layout

  it('clamps the explorer to 200–460 and follows the pointer back at once', () => {
    resizeExplorer(-500)
    expect(layout().explorerWidth).toBe(200)
    resizeExplorer(30)
    expect(layout().explorerWidth).toBe(230)
    resizeExplorer(900)
    expect(layout().explorerWidth).toBe(460)
  })

  it('grows the right panel when the pointer moves left, up to 480', () => {
    resizeRight(-100)
    expect(layout().rightWidth).toBe(420)
    resizeRight(-100)
    expect(layout().rightWidth).toBe(480)
    resizeRight(400)
    expect(layout().rightWidth).toBe(260)
  })
})
