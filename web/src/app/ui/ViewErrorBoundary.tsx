import { Component, type ErrorInfo, type ReactNode } from 'react'
import { retryFailedLoads } from '../lazyModule'
import { text } from '../text'
import { Button } from './Button'

export interface ViewErrorBoundaryProps {
  title?: string
  children?: ReactNode
}

interface State {
  error: unknown
}

const NO_ERROR: State = { error: null }

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  if (typeof error === 'string') return error
  return ''
}

export class ViewErrorBoundary extends Component<ViewErrorBoundaryProps, State> {
  state: State = NO_ERROR

  static getDerivedStateFromError(error: unknown): State {
    // A thrown `undefined` or `null` still has to show the fallback.
    return { error: error ?? new Error('') }
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('[Tolvaren] 界面渲染失败', error, info.componentStack)
  }

  private retry = () => {
    retryFailedLoads()
    this.setState(NO_ERROR)
  }

  render() {
    if (this.state.error === null) return this.props.children
    return (
      <div role="alert" className="quob-view-error">
        <div className="quob-view-error__title">{this.props.title ?? text.viewErrorTitle}</div>
        <div className="quob-view-error__message">{messageOf(this.state.error) || text.unknownError}</div>
        <div className="quob-view-error__actions">
          <Button size="sm" variant="secondary" onClick={this.retry}>
            {text.retry}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => window.location.assign('/space')}>
            {text.backToSpace}
          </Button>
        </div>
      </div>
    )
  }
}
