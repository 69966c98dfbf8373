import { Component, createRef, type ReactNode } from 'react'
import { ScrollMemory } from './scrollMemory'

interface Props {
  activeTabId: string | null
  openTabIds: string[]
  className?: string
  children?: ReactNode
}

/**
 * The scroll container of the tab content. A class, because the offsets of the tab being left
 * must be read before React replaces its content (`getSnapshotBeforeUpdate`).
 */
export class ScrollKeeper extends Component<Props> {
  private readonly root = createRef<HTMLDivElement>()
  private readonly memory = new ScrollMemory()

  private onScroll = (event: Event) => {
    const root = this.root.current
    const { activeTabId } = this.props
    if (!root || !activeTabId || !(event.target instanceof Element)) return
    this.memory.record(activeTabId, root, event.target)
  }

  componentDidMount() {
    // Scroll events do not bubble; capturing sees every scrolled element inside.
    this.root.current?.addEventListener('scroll', this.onScroll, true)
    const root = this.root.current
    if (root && this.props.activeTabId) this.memory.restore(this.props.activeTabId, root)
  }

  componentWillUnmount() {
    this.root.current?.removeEventListener('scroll', this.onScroll, true)
    this.memory.cancelRestore()
  }

  getSnapshotBeforeUpdate(previous: Props): null {
    const root = this.root.current
    if (root && previous.activeTabId && previous.activeTabId !== this.props.activeTabId) {
      this.memory.snapshot(previous.activeTabId, root)
    }
    return null
  }

  componentDidUpdate(previous: Props) {
    if (previous.openTabIds !== this.props.openTabIds) this.memory.retain(this.props.openTabIds)
    const root = this.root.current
    if (!root || previous.activeTabId === this.props.activeTabId) return
    if (this.props.activeTabId) this.memory.restore(this.props.activeTabId, root)
    else this.memory.cancelRestore()
  }

  render() {
    return (
      <div ref={this.root} className={this.props.className} data-testid="tab-content">
        {this.props.children}
      </div>
    )
  }
}
