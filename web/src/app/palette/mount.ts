// Puts the command palette above the workspace frame.
import { registerShellOverlay } from '../shell'
import { CommandPalette } from './CommandPalette'

registerShellOverlay(CommandPalette)
