import { elementAt, elementPath, ScrollMemory, type Scheduler } from './scrollMemory'

// jsdom has no layout: a scroller here takes offsets up to what its content allows, like a browser.
function scroller(tag: string, maxTop: () => number): HTMLElement {
  const el = document.createElement(tag)
  let top = 0
  Object.defineProperty(el, 'scrollTop', {
    get: () => top,
    set: (value: number) => {
      top = Math.max(0, Math.min(value, maxTop()))
    },
  })
  Object.defineProperty(el, 'scrollLeft', { get: () => 0, set: () => {} })
  return el
}

const timerScheduler: Scheduler = {
  frame: (fn) => {
    const id = setTimeout(fn, 16)
    return () => clearTimeout(id)
  },
  timeout: (fn, ms) => {
    const id = setTimeout(fn, ms)
    return () => clearTimeout(id)
  },
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('structural paths', () => {
  it('names an element by tag and child position and finds it again in a rebuilt tree', () => {
    const root = document.createElement('div')
    root.innerHTML = '<header></header><div><section></section><section><p></p></section></div>'
    const p = root.querySelector('p')!
    const path = elementPath(root, p)
    expect(path).toBe('div:1/section:1/p:0')
    const rebuilt = document.createElement('div')
    rebuilt.innerHTML = root.innerHTML
    expect(elementAt(rebuilt, path!)).toBe(rebuilt.querySelector('p'))
    rebuilt.innerHTML = '<header></header><div><section></section><div></div></div>'
    expect(elementAt(rebuilt, path!)).toBeNull()
  })
})

describe('restoring a tab', () => {
  function setup() {
    const root = document.createElement('div')
    document.body.appendChild(root)
    const memory = new ScrollMemory(timerScheduler)
    const view = scroller('div', () => 5000)
    root.appendChild(view)
    view.scrollTop = 1800
    memory.record('note:a', root, view)
    memory.snapshot('note:a', root)
    root.replaceChildren()
    return { root, memory }
  }

  it('applies the offset when the content arrives late, within three seconds', async () => {
    const { root, memory } = setup()
    // The tab's view is back but its text has not rendered yet: it cannot scroll that far.
    let height = 300
    const view = scroller('div', () => height)
    root.appendChild(view)
    memory.restore('note:a', root)
    expect(view.scrollTop).toBe(300)
    // A scroll event the browser reports for the clamped element must not replace the target.
    memory.record('note:a', root, view)

    await vi.advanceTimersByTimeAsync(2500)
    height = 5000
    view.appendChild(document.createElement('article'))
    await vi.advanceTimersByTimeAsync(0)
    expect(view.scrollTop).toBe(1800)
    expect(memory.offsets('note:a')?.get('div:0')).toEqual({ top: 1800, left: 0 })
  })

  it('gives up after three seconds and when another tab becomes active', async () => {
    const { root, memory } = setup()
    memory.restore('note:a', root)
    await vi.advanceTimersByTimeAsync(3100)
    const late = scroller('div', () => 5000)
    root.appendChild(late)
    await vi.advanceTimersByTimeAsync(0)
    expect(late.scrollTop).toBe(0)

    root.replaceChildren()
    memory.restore('note:a', root)
    memory.snapshot('note:a', root)
    const other = scroller('div', () => 5000)
    root.appendChild(other)
    await vi.advanceTimersByTimeAsync(100)
    expect(other.scrollTop).toBe(0)
  })

  it('holds the offset while the view moves itself during layout, and lets go once the user scrolls', async () => {
    const { root, memory } = setup()
    const view = scroller('div', () => 5000)
    root.appendChild(view)
    memory.restore('note:a', root)
    expect(view.scrollTop).toBe(1800)
    // An editor that measures its lines late keeps some other line in view.
    view.scrollTop = 3600
    memory.record('note:a', root, view)
    view.appendChild(document.createElement('p'))
    await vi.advanceTimersByTimeAsync(0)
    expect(view.scrollTop).toBe(1800)

    view.dispatchEvent(new Event('wheel', { bubbles: true }))
    view.scrollTop = 900
    memory.record('note:a', root, view)
    view.appendChild(document.createElement('p'))
    await vi.advanceTimersByTimeAsync(1300)
    expect(view.scrollTop).toBe(900)
    expect(memory.offsets('note:a')?.get('div:0')?.top).toBe(900)
  })

  it('forgets closed tabs', () => {
    const { memory } = setup()
    memory.retain(['note:b'])
    expect(memory.offsets('note:a')).toBeUndefined()
  })
})
