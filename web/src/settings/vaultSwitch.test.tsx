import { fireEvent, render, screen } from '@testing-library/react'
import { PageOverlays } from '../app/PageOverlays'
import { initialUiState, useUiStore } from '../app/uiStore'
import { initialWorkspaceState, useWorkspaceStore, type VaultConnectionState } from '../app/workspaceStore'
import { VaultLocationPanel } from './VaultLocationPanel'
import { checkFeedback, runVaultChange, type VaultLink } from './vaultSwitch'

const SETTINGS = {
  vault: '/home/u/Vault',
  source: 'settings',
  noteCount: 12345,
  defaultVault: '/home/u/.local/share/tolvaren/vault',
  fallbackVault: '/home/u/.local/share/tolvaren/vault',
  configPath: '/home/u/.config/tolvaren/vault.json',
}

type Route = (init: RequestInit) => { status: number; body: unknown }

function serve(routes: Record<string, Route>) {
  const calls: string[] = []
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const key = `${init.method ?? 'GET'} ${url}`
      calls.push(key)
      const route = routes[key]
      const answer = route ? route(init) : { status: 404, body: { error: 'not found' } }
      return new Response(JSON.stringify(answer.body), { status: answer.status, headers: { 'content-type': 'application/json' } })
    }),
  )
  return calls
}

function fakeLink(states: VaultConnectionState[]) {
  const steps: string[] = []
  let state: VaultConnectionState = states.shift() ?? { mode: 'vault', root: '/old' }
  const link: VaultLink = {
    flushDirtyDrafts: () => steps.push('drafts'),
    flushVault: async () => {
      steps.push('flush')
      state = states.shift() ?? state
    },
    suspendVault: () => steps.push('suspend'),
    reconnectVault: async () => {
      steps.push('reconnect')
      state = states.shift() ?? state
    },
    connection: () => state,
  }
  return { link, steps }
}

afterEach(() => vi.unstubAllGlobals())

describe('switching the vault', () => {
  it('saves drafts, drains writes and suspends before the change, then reconnects and re-reads', async () => {
    const calls = serve({ 'GET /api/vault/settings': () => ({ status: 200, body: { ...SETTINGS, vault: '/new' } }) })
    const { link, steps } = fakeLink([{ mode: 'vault', root: '/old' }])
    const change = vi.fn(async () => {
      steps.push('change')
      return { ok: true as const, value: { ...SETTINGS, vault: '/new-from-put' } }
    })
    const outcome = await runVaultChange(change, link)
    expect(steps).toEqual(['drafts', 'flush', 'suspend', 'change', 'reconnect'])
    expect(calls).toEqual(['GET /api/vault/settings'])
    expect(outcome).toMatchObject({ ok: true, settings: { vault: '/new' } })
  })

  it.each([
    ['the change is refused', { ok: false as const, failure: { status: 400, message: '目录不可写', body: null } }, [], '目录不可写'],
    ['the new vault does not load', undefined, [{ mode: 'error', message: '' }], '重新加载知识库失败'],
  ])('fails when %s and reconnects once more', async (_, answer, states, message) => {
    serve({})
    const { link, steps } = fakeLink([{ mode: 'vault', root: '/old' }, { mode: 'vault', root: '/old' }, ...(states as VaultConnectionState[])])
    const outcome = await runVaultChange(async () => answer ?? { ok: true, value: SETTINGS }, link)
    expect(outcome).toEqual({ ok: false, message })
    expect(steps.filter((s) => s === 'reconnect').length).toBe(answer ? 1 : 2)
    expect(steps.at(-1)).toBe('reconnect')
  })

  it('keeps the old vault when its last changes could not be written', async () => {
    serve({})
    const { link, steps } = fakeLink([{ mode: 'vault', root: '/old' }, { mode: 'error', message: '磁盘已满' }])
    const change = vi.fn()
    const outcome = await runVaultChange(change, link)
    expect(outcome).toEqual({ ok: false, message: '磁盘已满' })
    expect(change).not.toHaveBeenCalled()
    // A reload would replace the unwritten changes with the disk's text.
    expect(steps).toEqual(['drafts', 'flush'])
  })

  it('falls back to the change answer when the re-read fails', async () => {
    serve({ 'GET /api/vault/settings': () => ({ status: 500, body: {} }) })
    const { link } = fakeLink([{ mode: 'vault', root: '/old' }])
    const outcome = await runVaultChange(async () => ({ ok: true, value: { ...SETTINGS, vault: '/put' } }), link)
    expect(outcome).toMatchObject({ ok: true, settings: { vault: '/put' } })
  })
})

describe('directory check feedback', () => {
  const ok = (value: object) => ({ ok: true as const, value: { exists: false, truncated: false, noteCount: 0, canCreate: false, ...value } })
  it.each([
    [ok({ exists: true, truncated: true, noteCount: 6000 }), 'error', '目录内 Markdown 超过 5000 篇，不适合作为知识库；请选择更专门的目录。', undefined],
    [ok({ exists: true, noteCount: 3, realPath: '/home/u/notes' }), 'success', '目录可用 · 已有 3 篇 Markdown', '/home/u/notes'],
    [ok({ exists: true, noteCount: 3, realPath: '~/notes' }), 'success', '目录可用 · 已有 3 篇 Markdown', undefined],
    [ok({ canCreate: true }), 'info', '目录不存在；保存并切换时会自动创建。', undefined],
    [ok({}), 'error', '目录不存在，且上级目录不可写。', undefined],
    [{ ok: false as const, failure: { status: 500, message: 'HTTP 500', body: null } }, 'error', 'HTTP 500', undefined],
  ])('%o', (outcome, tone, message, replaceInput) => {
    expect(checkFeedback('~/notes', outcome)).toEqual({ feedback: { tone, message }, ...(replaceInput ? { replaceInput } : {}) })
  })
})

describe('the vault location panel', () => {
  beforeEach(() => {
    useWorkspaceStore.setState({ ...initialWorkspaceState(), vault: { mode: 'vault', root: SETTINGS.vault } }, true)
    useUiStore.setState(initialUiState(), true)
  })

  it('shows the setting, ignores Enter on the unchanged path, and confirms a switch', async () => {
    serve({ 'GET /api/vault/settings': () => ({ status: 200, body: { ...SETTINGS, envVault: '/env/vault' } }) })
    render(
      <>
        <VaultLocationPanel link={fakeLink([]).link} />
        <PageOverlays />
      </>,
    )
    const input = await screen.findByRole('textbox', { name: '本地知识库存储路径' })
    expect(input).toHaveValue(SETTINGS.vault)
    expect(screen.getByText('12,345 篇笔记')).toBeInTheDocument()
    expect(screen.getByText('来源：设置页保存')).toBeInTheDocument()
    expect(screen.getByText('/env/vault')).toBeInTheDocument()
    expect(screen.getByRole('button', { name: '保存并切换' })).toBeDisabled()
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(useUiStore.getState().confirmState).toBeNull()

    fireEvent.change(input, { target: { value: ' /home/u/Other ' } })
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(useUiStore.getState().confirmState).toMatchObject({ title: '切换本地知识库目录？', confirmLabel: '切换' })
    expect(useUiStore.getState().confirmState?.description).toMatch(/^将切换到 \/home\/u\/Other。/)
  })

  it.each([
    [{ status: 200, body: { source: 'default' } }, '本地服务返回的知识库配置不完整'],
    [{ status: 404, body: {} }, '本地服务版本过旧，请重启应用后再设置知识库路径'],
  ])('reports an unusable answer with a retry', async (answer, message) => {
    serve({ 'GET /api/vault/settings': () => answer })
    render(<VaultLocationPanel link={fakeLink([]).link} />)
    expect(await screen.findByText('读取知识库路径失败')).toBeInTheDocument()
    expect(screen.getByText(`${message}。请确认本地服务已启动。`)).toBeInTheDocument()
    expect(screen.getByRole('button', { name: '重试' })).toBeInTheDocument()
  })

  it('explains that browser-storage mode has no vault location', () => {
    useWorkspaceStore.setState({ vault: { mode: 'local' } })
    render(<VaultLocationPanel link={fakeLink([]).link} />)
    expect(screen.getByText('未连接本地服务')).toBeInTheDocument()
  })
})
