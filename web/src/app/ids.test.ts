import { makeId } from './ids'

const NOW = Date.parse('2026-11-26T12:00:00.000Z')

describe('makeId', () => {
  it('keeps ids made within one millisecond apart by the counter', () => {
    const spy = vi.spyOn(Date, 'now').mockReturnValue(NOW)
    try {
      const a = makeId('note')
      const b = makeId('note')
      const stamp = NOW.toString(36)
      expect(a).toMatch(new RegExp(`^note_${stamp}[0-9a-z]+$`))
      expect(b).not.toBe(a)
      const counter = (id: string) => parseInt(id.slice(`note_${stamp}`.length), 36)
      expect(counter(b)).toBe(counter(a) + 1)
      expect(makeId()).toMatch(/^id_/)
    } finally {
      spy.mockRestore()
    }
  })
})
