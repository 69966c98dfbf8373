import { text } from './text'

const SECOND = 1000
const MINUTE = 60 * SECOND
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR

function timeOf(iso: string): number | null {
  const t = Date.parse(iso)
  return Number.isFinite(t) ? t : null
}

/** "刚刚", "N 分钟前", "N 小时前", "昨天", "N 天前", then a month/day date. Bad input gives "". */
export function formatRelativeTime(iso: string, now: number | Date = Date.now()): string {
  const t = timeOf(iso)
  if (t === null) return ''
  const d = (typeof now === 'number' ? now : now.getTime()) - t
  // Future times count as now: clocks of different devices drift.
  if (d < 45 * SECOND) return text.justNow
  if (d < HOUR) return text.minutesAgo(Math.max(1, Math.round(d / MINUTE)))
  if (d < DAY) return text.hoursAgo(Math.round(d / HOUR))
  if (d < 2 * DAY) return text.yesterday
  if (d < 7 * DAY) return text.daysAgo(Math.round(d / DAY))
  return new Date(t).toLocaleDateString('zh-CN', { month: 'numeric', day: 'numeric' })
}

const two = (n: number) => String(n).padStart(2, '0')

/** Local time as YYYY-MM-DD HH:mm; bad input gives "". */
export function formatDateTime(iso: string): string {
  const t = timeOf(iso)
  if (t === null) return ''
  const d = new Date(t)
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`
}
