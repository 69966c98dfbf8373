// Per-tab scroll offsets of every scrolled element inside the main area, keyed by the element's
// structural path from the area, so a view rebuilt on return finds "the same" element again.

export interface Offset {
  top: number
  left: number
}

const RETRY_DELAYS_MS = [80, 240, 600, 1200]
export const RESTORE_WINDOW_MS = 3000
const TOLERANCE_PX = 1

/** Tag names with child positions from the root down, e.g. `div:1/section:0`. Null outside it. */
export function elementPath(root: Element, el: Element): string | null {
  const parts: string[] = []
  let node: Element | null = el
  while (node && node !== root) {
    const parent: Element | null = node.parentElement
    if (!parent) return null
    parts.push(`${node.tagName.toLowerCase()}:${Array.prototype.indexOf.call(parent.children, node)}`)
    node = parent
  }
  if (node !== root) return null
  return parts.reverse().join('/')
}

export function elementAt(root: Element, path: string): Element | null {
  if (path === '') return root
  let node: Element | null = root
  for (const part of path.split('/')) {
    const colon = part.lastIndexOf(':')
    const tag = part.slice(0, colon)
    const index = Number(part.slice(colon + 1))
    const child: Element | undefined = node?.children[index]
    if (!child || child.tagName.toLowerCase() !== tag) return null
    node = child
  }
  return node
}

function applied(el: Element, offset: Offset): boolean {
  return Math.abs(el.scrollTop - offset.top) <= TOLERANCE_PX && Math.abs(el.scrollLeft - offset.left) <= TOLERANCE_PX
}

export interface Scheduler {
  frame: (fn: () => void) => () => void
  timeout: (fn: () => void, ms: number) => () => void
}

export const browserScheduler: Scheduler = {
  frame: (fn) => {
    const id = requestAnimationFrame(fn)
    return () => cancelAnimationFrame(id)
  },
  timeout: (fn, ms) => {
    const id = setTimeout(fn, ms)
    return () => clearTimeout(id)
  },
}

// Any of these inside the main area means the user moves the view; a restore stops for them.
const USER_INPUT = ['wheel', 'pointerdown', 'keydown', 'touchstart'] as const

export class ScrollMemory {
  private readonly byTab = new Map<string, Map<string, Offset>>()
  private restoring: { tabId: string; targets: ReadonlyMap<string, Offset>; cancel: () => void } | null = null

  constructor(private readonly scheduler: Scheduler = browserScheduler) {}

  offsets(tabId: string): ReadonlyMap<string, Offset> | undefined {
    return this.byTab.get(tabId)
  }

  /** Called for every scroll event inside the root. */
  record(tabId: string, root: Element, el: Element): void {
    const path = elementPath(root, el)
    if (path === null) return
    // While a restore runs, offsets the browser clamps or a view adjusts on its own are not
    // where the user left the tab.
    if (this.restoring?.tabId === tabId && this.restoring.targets.has(path)) return
    this.tabOffsets(tabId).set(path, { top: el.scrollTop, left: el.scrollLeft })
  }

  /** Takes every element with a non-zero offset, and the elements already known, of the tab being left. */
  snapshot(tabId: string, root: Element): void {
    const known = this.tabOffsets(tabId)
    const restoring = this.restoring?.tabId === tabId ? this.restoring.targets : null
    const visit = (el: Element) => {
      if (el.scrollTop !== 0 || el.scrollLeft !== 0) {
        const path = elementPath(root, el)
        if (path !== null && !restoring?.has(path)) known.set(path, { top: el.scrollTop, left: el.scrollLeft })
      }
      for (const child of Array.from(el.children)) visit(child)
    }
    visit(root)
    for (const path of [...known.keys()]) {
      if (restoring?.has(path)) continue
      const el = elementAt(root, path)
      if (el) known.set(path, { top: el.scrollTop, left: el.scrollLeft })
    }
    if (restoring) this.cancelRestore()
  }

  /** Forgets the tabs that are no longer open. */
  retain(openTabIds: Iterable<string>): void {
    const keep = new Set(openTabIds)
    for (const id of [...this.byTab.keys()]) if (!keep.has(id)) this.byTab.delete(id)
  }

  /**
   * Applies the tab's offsets, and applies them again at the next frame, after 80, 240, 600 and
   * 1200 ms and on every DOM change inside the root to the elements that are missing, did not
   * take them or were moved by the view while it laid itself out, for three seconds or until the
   * user scrolls, or another tab becomes active.
   */
  restore(tabId: string, root: Element): void {
    this.cancelRestore()
    const stored = this.byTab.get(tabId)
    if (!stored || stored.size === 0) return
    const targets = new Map(stored)
    const cancels: Array<() => void> = []
    let observer: MutationObserver | null = null
    let done = false
    const finish = () => {
      if (done) return
      done = true
      for (const cancel of cancels) cancel()
      observer?.disconnect()
      for (const type of USER_INPUT) root.removeEventListener(type, finish, true)
      if (this.restoring?.targets === targets) this.restoring = null
    }
    const attempt = () => {
      if (done) return
      for (const [path, offset] of targets) {
        const el = elementAt(root, path)
        if (!el || applied(el, offset)) continue
        el.scrollTop = offset.top
        el.scrollLeft = offset.left
      }
    }
    this.restoring = { tabId, targets, cancel: finish }
    for (const type of USER_INPUT) root.addEventListener(type, finish, { capture: true, passive: true })
    attempt()
    cancels.push(this.scheduler.frame(attempt))
    for (const delay of RETRY_DELAYS_MS) cancels.push(this.scheduler.timeout(attempt, delay))
    cancels.push(this.scheduler.timeout(finish, RESTORE_WINDOW_MS))
    if (typeof MutationObserver !== 'undefined') {
      observer = new MutationObserver(attempt)
      observer.observe(root, { childList: true, subtree: true, attributes: true, characterData: true })
    }
  }

  cancelRestore(): void {
    this.restoring?.cancel()
    this.restoring = null
  }

  private tabOffsets(tabId: string): Map<string, Offset> {
    let map = this.byTab.get(tabId)
    if (!map) {
      map = new Map()
      this.byTab.set(tabId, map)
    }
    return map
  }
}
