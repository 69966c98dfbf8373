// The command palette: notes and commands from one box.
export { CommandPalette } from './CommandPalette'
export { COMMAND_ORDER, filterCommands, paletteCommands, registerPaletteCommands, type CommandContext, type PaletteCommand } from './commands'
export { buildPaletteEntries, type PaletteEntry } from './entries'
