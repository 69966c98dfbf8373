// Fresh stores for the reading view's tests: default workspace and UI, and an empty vault with
// the inbox and any folders a test adds.
import { initialUiState, useUiStore } from '../app/uiStore'
import { initialWorkspaceState, useWorkspaceStore } from '../app/workspaceStore'
import { useNotesStore, type Folder } from '../vault'

const INBOX: Folder = { id: 'inbox', name: 'Inbox', parentId: null, order: 0, collapsed: false, kind: 'inbox' }

export function resetStores(folders: Folder[] = []): void {
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  useUiStore.setState(initialUiState(), true)
  useNotesStore.setState({ notes: [], versions: [], selection: null, lastSavedAt: null, folders: [INBOX, ...folders] }, true)
}
