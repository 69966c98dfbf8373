import { create } from 'zustand'

// Attachments that failed to load, each with the asset version it failed at. A later version
// (files were added, renamed or restored) makes every one of them worth another try.
interface AssetFailureState {
  failedAt: Record<string, number>
}

export const useAssetFailures = create<AssetFailureState>()(() => ({ failedAt: {} }))

export function failureKey(target: string, from: string | undefined): string {
  return `${from ?? ''}\n${target}`
}

export function markAssetFailed(key: string, assetVersion: number): void {
  useAssetFailures.setState((s) => ({ failedAt: { ...s.failedAt, [key]: assetVersion } }))
}

export const useAssetFailed = (key: string, assetVersion: number) =>
  useAssetFailures((s) => s.failedAt[key] === assetVersion)

export function resetAssetFailures(): void {
  useAssetFailures.setState({ failedAt: {} }, true)
}
