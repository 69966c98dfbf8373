import { formatDateTime, formatRelativeTime } from './time'

const NOW = Date.parse('2026-11-26T12:00:00.000Z')
const ago = (ms: number) => new Date(NOW - ms).toISOString()
const s = 1000
const min = 60 * s
const h = 60 * min
const day = 24 * h

describe('formatRelativeTime', () => {
  it.each([
    ['the future', -5 * min, '刚刚'],
    ['44 999 ms', 44_999, '刚刚'],
    ['45 s rounds up to one minute', 45 * s, '1 分钟前'],
    ['89 s', 89 * s, '1 分钟前'],
    ['90 s rounds half up', 90 * s, '2 分钟前'],
    ['59 min 40 s', 59 * min + 40 * s, '60 分钟前'],
    ['exactly one hour', h, '1 小时前'],
    ['23 h 40 min', 23 * h + 40 * min, '24 小时前'],
    ['exactly 24 hours', day, '昨天'],
    ['47 h 59 min', 2 * day - min, '昨天'],
    ['exactly 48 hours', 2 * day, '2 天前'],
    ['6.5 days', 6.5 * day, '7 天前'],
  ])('%s', (_label, delta, expected) => {
    expect(formatRelativeTime(ago(delta), NOW)).toBe(expected)
  })

  it('shows a month/day date from seven days on', () => {
    const iso = ago(7 * day)
    const d = new Date(iso)
    expect(formatRelativeTime(iso, NOW)).toBe(`${d.getMonth() + 1}/${d.getDate()}`)
  })

  it('gives an empty text for a timestamp that does not parse', () => {
    expect(formatRelativeTime('not a time', NOW)).toBe('')
    expect(formatDateTime('')).toBe('')
  })
})

describe('formatDateTime', () => {
  it('zero-pads every field of the local time', () => {
    const d = new Date(2026, 0, 5, 7, 3)
    expect(formatDateTime(d.toISOString())).toBe('2026-01-05 07:03')
  })
})
