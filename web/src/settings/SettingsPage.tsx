import type { ComponentType, ReactNode } from 'react'
import { useMemo } from 'react'
import { SegmentedControl } from '../app/ui/SegmentedControl'
import { Button } from '../app/ui/Button'
import { toast } from '../app/uiOps'
import { setEditorMode, setLivePreview, setReadableLineLength, setTheme } from '../app/workspaceOps'
import { useWorkspaceStore, type EditorMode, type ThemeSetting } from '../app/workspaceStore'
import { requestDemoReset } from '../state/PersistenceProvider'
import { libraryStats } from '../vault/lists'
import { useNotes } from '../vault/selectors'
import { text } from './text'
import { VaultLocationPanel } from './VaultLocationPanel'
import './settings.css'

export type SettingsPanelId = 'sync' | 'model' | 'external'

// Panels of other features (sync, model service, external agents), registered by their owners.
const panels = new Map<SettingsPanelId, { title: string; intro?: string; panel: ComponentType }>()

export function registerSettingsPanel(id: SettingsPanelId, entry: { title: string; intro?: string; panel: ComponentType }): void {
  panels.set(id, entry)
}

const THEMES = [
  { value: 'light', label: text.themeLight },
  { value: 'dark', label: text.themeDark },
  { value: 'system', label: text.themeSystem },
] as const satisfies readonly { value: ThemeSetting; label: string }[]

const MODES = [
  { value: 'edit', label: text.modeEdit },
  { value: 'split', label: text.modeSplit },
  { value: 'preview', label: text.modePreview },
] as const satisfies readonly { value: EditorMode; label: string }[]

const ON_OFF = [
  { value: 'on', label: text.on },
  { value: 'off', label: text.off },
] as const

function Section({ title, intro, children }: { title: string; intro?: string; children?: ReactNode }) {
  return (
    <section className="settings-section" aria-label={title}>
      <h2 className="settings-section__title">{title}</h2>
      {intro && <p className="settings-section__intro">{intro}</p>}
      <div className="settings-section__body">{children}</div>
    </section>
  )
}

function Row({ title, description, children }: { title: string; description?: ReactNode; children?: ReactNode }) {
  return (
    <div className="settings-row">
      <div className="settings-row__text">
        <div className="settings-row__title">{title}</div>
        {description && <div className="settings-row__description">{description}</div>}
      </div>
      {children !== undefined && <div className="settings-row__control">{children}</div>}
    </div>
  )
}

function OnOff({ value, onChange, label }: { value: boolean; onChange: (next: boolean) => void; label: string }) {
  return <SegmentedControl label={label} value={value ? 'on' : 'off'} options={ON_OFF} onChange={(v) => onChange(v === 'on')} />
}

function PendingSection({ id, title, intro }: { id: SettingsPanelId; title: string; intro: string }) {
  const entry = panels.get(id)
  if (!entry) {
    return (
      <Section title={title} intro={intro}>
        <p className="settings-faint">{text.sectionPending}</p>
      </Section>
    )
  }
  const Panel = entry.panel
  return (
    <Section title={entry.title} intro={entry.intro ?? intro}>
      <Panel />
    </Section>
  )
}

function LibraryRows() {
  const notes = useNotes()
  const local = useWorkspaceStore((s) => s.vault.mode === 'vault')
  const stats = useMemo(() => libraryStats(notes), [notes])
  const n = (value: number) => value.toLocaleString('zh-CN')
  return (
    <>
      <Row title={text.library} description={text.libraryLine(n(stats.notes), n(stats.articles), n(stats.links), n(stats.tags))}>
        <span className="settings-muted">{text.libraryWords(n(stats.words))}</span>
      </Row>
      <Row title={text.storage} description={local ? text.storageLocal : text.storageBrowser} />
      <Row title={text.resetDemo} description={local ? text.resetDemoLocal : text.resetDemoBrowser}>
        <Button
          size="sm"
          variant="danger"
          disabled={local}
          onClick={() => requestDemoReset(text.resetDescription, () => toast({ title: text.resetDone, tone: 'success' }))}
        >
          {text.resetButton}
        </Button>
      </Row>
    </>
  )
}

export function SettingsPage() {
  const theme = useWorkspaceStore((s) => s.theme)
  const editorMode = useWorkspaceStore((s) => s.editorMode)
  const livePreview = useWorkspaceStore((s) => s.livePreview)
  const readable = useWorkspaceStore((s) => s.readableLineLength)
  return (
    <div className="settings-page">
      <header className="settings-page__header">
        <h1>{text.pageTitle}</h1>
      </header>
      <div className="settings-page__column">
        <Section title={text.appearance}>
          <Row title={text.theme} description={text.themeHint}>
            <SegmentedControl label={text.theme} value={theme} options={THEMES} onChange={setTheme} />
          </Row>
          <Row title={text.editorMode} description={text.editorModeHint}>
            <SegmentedControl label={text.editorMode} value={editorMode} options={MODES} onChange={setEditorMode} />
          </Row>
          <Row title={text.livePreview} description={text.livePreviewHint}>
            <OnOff label={text.livePreview} value={livePreview} onChange={setLivePreview} />
          </Row>
          <Row title={text.readable} description={text.readableHint}>
            <OnOff label={text.readable} value={readable} onChange={setReadableLineLength} />
          </Row>
        </Section>
        <PendingSection id="sync" title={text.sync} intro={text.syncIntro} />
        <PendingSection id="model" title={text.model} intro={text.modelIntro} />
        {panels.has('external') && <PendingSection id="external" title={text.external} intro="" />}
        <Section title={text.vault} intro={text.vaultIntro}>
          <VaultLocationPanel />
          <LibraryRows />
        </Section>
        <Section title={text.about}>
          <Row title={text.shortcuts} description={text.shortcutsLine}>
            <span className="settings-muted">{text.platforms}</span>
          </Row>
        </Section>
      </div>
    </div>
  )
}
