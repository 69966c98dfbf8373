import {
  openAttachmentCleanup,
  openClipDialog,
  openContextMenu,
  openPalette,
  startRename,
  togglePalette,
} from './uiOps'
import { initialUiState, useUiStore } from './uiStore'

const ui = () => useUiStore.getState()
const menu = { x: 1, y: 1, items: [] }

beforeEach(() => useUiStore.setState(initialUiState(), true))

describe('UI store operations', () => {
  it('close the overlays that would otherwise stack on each other', () => {
    openContextMenu(menu)
    openPalette('agent')
    expect(ui()).toMatchObject({ paletteOpen: true, paletteQuery: 'agent', contextMenu: null })
    openClipDialog('https://example.com/a')
    expect(ui()).toMatchObject({ paletteOpen: false, clipDialogOpen: true, clipDialogUrl: 'https://example.com/a' })
    openPalette()
    openAttachmentCleanup()
    expect(ui()).toMatchObject({ paletteOpen: false, attachmentCleanupOpen: true })
    openContextMenu(menu)
    startRename('folder_1')
    expect(ui()).toMatchObject({ renamingNodeId: 'folder_1', contextMenu: null })
  })

  it('toggle the palette open with an empty query, then closed', () => {
    openPalette('old')
    togglePalette()
    expect(ui().paletteOpen).toBe(false)
    togglePalette()
    expect(ui()).toMatchObject({ paletteOpen: true, paletteQuery: '' })
  })
})
