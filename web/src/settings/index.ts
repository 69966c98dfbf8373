// The settings page and the hook other features use to add their panels to it.
export { registerSettingsPanel, SettingsPage, type SettingsPanelId } from './SettingsPage'
