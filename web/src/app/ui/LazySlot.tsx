import { Suspense, type ReactNode } from 'react'
import { Loading } from './Loading'

/**
 * The suspense boundary for a view loaded on first render. A failed load is not caught here: it
 * reaches the nearest `ViewErrorBoundary`, whose retry renders the slot again.
 */
export function LazySlot({ label, children }: { label?: string; children?: ReactNode }) {
  return <Suspense fallback={<Loading label={label} />}>{children}</Suspense>
}
