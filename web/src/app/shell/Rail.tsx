import {
  Bot,
  CalendarClock,
  ClipboardCheck,
  FolderTree,
  History,
  Moon,
  Network,
  PanelLeftClose,
  PanelLeftOpen,
  Search,
  Settings,
  Sparkles,
  Sun,
  ChevronsLeft,
  ChevronsRight,
  type LucideIcon,
} from 'lucide-react'
import { useLocation, useNavigate } from 'react-router-dom'
import { useResolvedTheme } from '../theme'
import { openPalette } from '../uiOps'
import { setLayout, setRightSection, setTheme, toggleExplorer } from '../workspaceOps'
import { useWorkspaceStore } from '../workspaceStore'
import { useShellFeeds } from './feeds'
import { badgeText, railItemActive, type RailItemId } from './routes'
import { text } from './text'

interface RailItem {
  id: RailItemId
  icon: LucideIcon
  accent?: boolean
}

const ITEMS: RailItem[] = [
  { id: 'files', icon: FolderTree },
  { id: 'search', icon: Search },
  { id: 'agent-panel', icon: Sparkles, accent: true },
  { id: 'graph', icon: Network },
  { id: 'tasks', icon: History },
  { id: 'schedules', icon: CalendarClock },
  { id: 'approvals', icon: ClipboardCheck },
  { id: 'agents', icon: Bot },
]

const ROUTES: Partial<Record<RailItemId, string>> = {
  files: '/space',
  graph: '/graph',
  tasks: '/tasks',
  schedules: '/schedules',
  approvals: '/approvals',
  agents: '/agent/skills',
}

interface RailButtonProps {
  icon: LucideIcon
  label: string
  compact?: string
  expanded: boolean
  active?: boolean
  accent?: boolean
  badge?: { text: string; tone: 'accent' | 'warning' } | null
  onClick: () => void
}

function RailButton({ icon: Icon, label, compact, expanded, active, accent, badge, onClick }: RailButtonProps) {
  const classes = ['shell-rail__item', active && 'is-active', accent && 'is-accent']
  return (
    <button
      type="button"
      className={classes.filter(Boolean).join(' ')}
      aria-label={label}
      title={label}
      aria-current={active ? 'page' : undefined}
      onClick={onClick}
    >
      <Icon size={17} aria-hidden />
      {expanded && <span className="shell-rail__label">{compact ?? label}</span>}
      {badge && (
        <span className={`shell-rail__badge shell-rail__badge--${badge.tone}`} aria-hidden>
          {badge.text}
        </span>
      )}
    </button>
  )
}

export function Rail() {
  const navigate = useNavigate()
  const { pathname } = useLocation()
  const collapsed = useWorkspaceStore((s) => s.layout.railCollapsed)
  const explorerOpen = useWorkspaceStore((s) => s.layout.explorerOpen)
  const agentOpen = useWorkspaceStore((s) => s.layout.rightOpen && s.layout.rightSection === 'agent')
  const busyTasks = useShellFeeds((s) => s.busyTaskCount)
  const pendingApprovals = useShellFeeds((s) => s.pendingApprovalCount)
  const dark = useResolvedTheme() === 'dark'
  const expanded = !collapsed

  const badges: Partial<Record<RailItemId, RailButtonProps['badge']>> = {
    tasks: badgeText(busyTasks) ? { text: badgeText(busyTasks)!, tone: 'accent' } : null,
    approvals: badgeText(pendingApprovals) ? { text: badgeText(pendingApprovals)!, tone: 'warning' } : null,
  }

  const act = (id: RailItemId) => {
    if (id === 'search') openPalette('')
    else if (id === 'agent-panel') setRightSection('agent')
    else navigate(ROUTES[id] ?? '/space')
  }

  return (
    <nav className={expanded ? 'shell-rail is-expanded' : 'shell-rail'} aria-label={text.railNav}>
      <RailButton
        icon={explorerOpen ? PanelLeftClose : PanelLeftOpen}
        label={explorerOpen ? text.explorerCollapse : text.explorerExpand}
        compact={text.explorerText}
        expanded={expanded}
        active={!explorerOpen}
        onClick={() => toggleExplorer()}
      />
      <div className="shell-rail__divider" />
      <div className="shell-rail__items">
        {ITEMS.map((item) => {
          const labels: { label: string; compact?: string } = text.railItems[item.id]
          return (
            <RailButton
              key={item.id}
              icon={item.icon}
              label={labels.label}
              compact={labels.compact}
              expanded={expanded}
              accent={item.accent}
              active={item.id === 'agent-panel' ? agentOpen : railItemActive(item.id, pathname)}
              badge={badges[item.id]}
              onClick={() => act(item.id)}
            />
          )
        })}
      </div>
      <div className="shell-rail__footer">
        <RailButton
          icon={collapsed ? ChevronsRight : ChevronsLeft}
          label={collapsed ? text.railExpand : text.railCollapse}
          expanded={expanded}
          onClick={() => setLayout({ railCollapsed: !collapsed })}
        />
        <RailButton
          icon={dark ? Sun : Moon}
          label={dark ? text.toLightTheme : text.toDarkTheme}
          compact={dark ? text.lightTheme : text.darkTheme}
          expanded={expanded}
          onClick={() => setTheme(dark ? 'light' : 'dark')}
        />
        <RailButton
          icon={Settings}
          label={text.settings}
          expanded={expanded}
          active={pathname === '/settings'}
          onClick={() => navigate('/settings')}
        />
      </div>
    </nav>
  )
}
