import { flushVault, reconnectVault, suspendVault } from '../service/vaultConnection'
import { flushDirtyDrafts } from '../state/drafts'
import { useWorkspaceStore } from '../app/workspaceStore'
import type { VaultLink } from './vaultSwitch'

export const vaultLink: VaultLink = {
  flushDirtyDrafts,
  flushVault,
  suspendVault,
  reconnectVault,
  connection: () => useWorkspaceStore.getState().vault,
}
