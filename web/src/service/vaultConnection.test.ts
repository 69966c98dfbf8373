import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { saveTabDraft } from '../app/saveTabDraft'
import { initialUiState, useUiStore } from '../app/uiStore'
import { openTab, resetWorkspace, setDraft } from '../app/workspaceOps'
import { useWorkspaceStore } from '../app/workspaceStore'
import {
  deleteNote,
  emptyTrash,
  initialNotesState,
  renameNote,
  toggleFavorite,
  updateContent,
  useNotesStore,
  type Note,
} from '../vault'
import { FakeEventSource, FakeService } from './fakeService'
import { clearServiceHooks, registerServiceHook, type ServiceHookName } from './hooks'
import {
  flushVault,
  LOAD_GUARD_MS,
  reconnectVault,
  startVaultConnection,
  suspendVault,
  UNLOAD_LEFTOVERS_KEY,
  VaultConnection,
  WRITE_BACK_DELAY_MS,
} from './vaultConnection'

const CREATED = '2026-01-01T00:00:00.000Z'

let service: FakeService
let connections: VaultConnection[]

function note(id: string): Note {
  const found = useNotesStore.getState().notes.find((n) => n.id === id)
  if (!found) throw new Error(`no note ${id}`)
  return found
}

function toasts() {
  return useUiStore.getState().toasts.map((t) => ({ title: t.title, description: t.description, tone: t.tone }))
}

/** Changes a file as another program would and returns the record the service reports for it. */
function diskEdit(id: string, fields: Parameters<FakeService['writeOnDisk']>[1]): Record<string, unknown> {
  service.writeOnDisk(id, fields)
  return service.record(id)
}

async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0)
}

/** Waits out the write-back delay and lets the pass run to its end. */
async function afterWriteBack(): Promise<void> {
  await vi.advanceTimersByTimeAsync(WRITE_BACK_DELAY_MS)
}

async function connect(): Promise<VaultConnection> {
  const connection = new VaultConnection()
  connections.push(connection)
  await connection.reconnect()
  return connection
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  service = new FakeService()
  service.writeOnDisk('n1', { path: 'Inbox/Alpha.md', content: '# Alpha', meta: { type: 'note', created: CREATED } })
  service.writeOnDisk('n2', { path: 'Knowledge/Beta.md', content: 'beta [[Alpha]]', meta: { type: 'knowledge', created: CREATED } })
  connections = []
  FakeEventSource.instances = []
  vi.stubGlobal('fetch', service.fetch)
  vi.stubGlobal('EventSource', FakeEventSource)
  useNotesStore.setState(initialNotesState(), true)
  resetWorkspace()
  useUiStore.setState(initialUiState(), true)
})

afterEach(() => {
  for (const connection of connections) connection.stop()
  clearServiceHooks()
  vi.unstubAllGlobals()
  vi.useRealTimers()
})

describe('loading the vault', () => {
  it('mirrors the vault, drops tabs of notes it lacks, opens the stream and writes nothing back', async () => {
    openTab('note', 'n1', 'Alpha')
    openTab('note', 'demo-note', 'Demo')
    await connect()

    expect(useWorkspaceStore.getState().vault).toEqual({ mode: 'vault', root: service.root, message: undefined })
    expect(useNotesStore.getState().notes.map((n) => [n.id, n.path, n.type])).toEqual([
      ['n1', 'Inbox/Alpha.md', 'note'],
      ['n2', 'Knowledge/Beta.md', 'knowledge'],
    ])
    expect(useWorkspaceStore.getState().tabs.map((t) => t.id)).toEqual(['note:n1'])
    expect(useWorkspaceStore.getState().assetVersion).toBe(1)
    expect(FakeEventSource.only().url).toBe('/api/events')
    const vaultRead = service.requests.find((r) => r.url === '/api/vault')!
    expect(vaultRead.init.cache).toBe('no-store')
    expect(new Headers(vaultRead.init.headers).get('content-type')).toBe('application/json')

    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts()).toEqual([])
  })

  it('stays in browser-storage mode without a service and never writes the notes it holds', async () => {
    service.health = null
    const before = useNotesStore.getState().notes
    const connection = await connect()
    expect(useWorkspaceStore.getState().vault.mode).toBe('local')
    await connection.flush()
    expect(useNotesStore.getState().notes).toBe(before)
    expect(service.requests.map((r) => r.url)).toEqual(['/api/health'])
    expect(FakeEventSource.open()).toEqual([])
  })

  it('reports a failed load as mode error with the service text, keeps the notes and opens no stream', async () => {
    service.vaultFailure = { status: 500, error: '知识库目录不可读' }
    const before = useNotesStore.getState().notes
    await connect()
    expect(useWorkspaceStore.getState().vault).toMatchObject({ mode: 'error', root: service.root, message: '知识库目录不可读' })
    expect(useNotesStore.getState().notes).toBe(before)
    expect(FakeEventSource.open()).toEqual([])
  })

  it('lets a newer reconnect win over an older one still waiting for the vault', async () => {
    const connection = await connect()
    const releaseOld = service.hold('GET', '/api/vault')
    const older = connection.reconnect()
    await settle()
    service.writeOnDisk('n3', { path: 'Inbox/Gamma.md', content: 'gamma' })
    await connection.reconnect()
    expect(note('n3').content).toBe('gamma')

    // The older answer arrives last: it must not touch the stores or open a second stream.
    service.files.delete('n3')
    releaseOld()
    await older
    expect(useNotesStore.getState().notes.map((n) => n.id)).toEqual(['n1', 'n2', 'n3'])
    expect(FakeEventSource.open()).toHaveLength(1)
    expect(useWorkspaceStore.getState().vault.mode).toBe('vault')
  })
})

describe('write-back', () => {
  it('sends one PUT per burst of changes, with the latest text and the reported file time', async () => {
    await connect()
    const diskTime = service.files.get('n1')!.mtimeMs
    updateContent('n1', 'one')
    await vi.advanceTimersByTimeAsync(200)
    updateContent('n1', 'two')
    await vi.advanceTimersByTimeAsync(200)
    updateContent('n1', 'three')
    expect(service.puts()).toEqual([])

    await afterWriteBack()
    expect(service.puts()).toEqual([
      { id: 'n1', path: 'Inbox/Alpha.md', content: 'three', meta: { type: 'note', created: CREATED }, baseMtimeMs: diskTime },
    ])
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts()).toHaveLength(1)
  })

  it('turns any number of requests during a running pass into exactly one follow-up pass', async () => {
    await connect()
    const release = service.hold('PUT', '/api/note')
    updateContent('n1', 'first')
    await afterWriteBack()
    expect(service.puts()).toHaveLength(1)

    updateContent('n1', 'second')
    await afterWriteBack()
    updateContent('n2', 'other')
    await afterWriteBack()
    expect(service.puts()).toHaveLength(1)

    release()
    await settle()
    await afterWriteBack()
    await vi.advanceTimersByTimeAsync(2000)
    // The running pass picks up n2 as the store holds it now; the follow-up sends n1's newer text.
    expect(service.puts().map((p) => [p.id, p.content])).toEqual([
      ['n1', 'first'],
      ['n2', 'other'],
      ['n1', 'second'],
    ])
    // The follow-up was based on the time the first write reported, so no conflict arose.
    expect(toasts()).toEqual([])
  })

  it('sends the changes still waiting for their pass when the page goes away', async () => {
    await connect()
    const diskTime = service.files.get('n1')!.mtimeMs
    updateContent('n1', 'typed just before closing')
    window.dispatchEvent(new Event('pagehide'))
    const sent = service.requests.filter((r) => r.method === 'PUT')
    expect(sent.map((r) => [r.body?.content, r.init.keepalive])).toEqual([['typed just before closing', true]])
    expect(sent[0].body?.baseMtimeMs).toBe(diskTime)
  })

  describe('a text too large to send as the page goes away', () => {
    const big = '很长的正文。'.repeat(12_000)

    async function closeWithBigEdit(): Promise<void> {
      const first = await connect()
      updateContent('n1', big)
      window.dispatchEvent(new Event('pagehide'))
      expect(service.requests.filter((r) => r.method === 'PUT')).toEqual([])
      first.stop()
      // The next start begins from the disk's listing.
      useNotesStore.setState(initialNotesState(), true)
    }

    it('is written on the next start when the file did not change meanwhile', async () => {
      await closeWithBigEdit()
      await connect()
      await afterWriteBack()
      expect(service.puts().map((p) => [p.id, p.content])).toEqual([['n1', big]])
      expect(toasts()).toEqual([])
      expect(localStorage.getItem(UNLOAD_LEFTOVERS_KEY)).toBeNull()
    })

    it('becomes a version when the file changed meanwhile, and the disk keeps its text', async () => {
      await closeWithBigEdit()
      diskEdit('n1', { content: '# Alpha 外部改过' })
      await connect()
      await afterWriteBack()
      expect(note('n1').content).toBe('# Alpha 外部改过')
      expect(useNotesStore.getState().versions.map((v) => [v.noteId, v.content])).toEqual([['n1', big]])
      expect(service.puts().filter((p) => p.content === big)).toEqual([])
      expect(toasts()).toEqual([{ title: '文件已在外部修改', description: '《Alpha》已采用磁盘上的最新版本', tone: 'error' }])
    })
  })

  it('renames with one PUT of the same id and adopts the path the service answers', async () => {
    await connect()
    renameNote('n1', 'Alpha renamed')
    await afterWriteBack()
    expect(service.puts().map((p) => [p.id, p.path])).toEqual([['n1', 'Inbox/Alpha renamed.md']])
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts()).toHaveLength(1)
  })

  it('deletes the files of notes the store dropped, with the id encoded', async () => {
    service.writeOnDisk('a/b?c', { path: 'Inbox/Odd.md', content: 'odd' })
    await connect()
    deleteNote('a/b?c')
    await afterWriteBack()
    emptyTrash()
    await afterWriteBack()
    const deletes = service.requests.filter((r) => r.method === 'DELETE').map((r) => r.url)
    expect(deletes).toEqual(['/api/note?id=a%2Fb%3Fc'])
    expect(service.files.has('a/b?c')).toBe(false)
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.count('DELETE', '/api/note')).toBe(1)
  })

  it('switches to mode error on a failed write, keeps the change and sends it again on the next pass', async () => {
    await connect()
    service.writeFailure = { status: 500, error: '磁盘已满' }
    updateContent('n1', 'kept')
    await afterWriteBack()
    expect(useWorkspaceStore.getState().vault).toMatchObject({ mode: 'error', message: '磁盘已满' })
    expect(note('n1').content).toBe('kept')

    service.writeFailure = null
    toggleFavorite('n2')
    await afterWriteBack()
    expect(service.files.get('n1')!.content).toBe('kept')
    expect(service.files.get('n2')!.meta).toMatchObject({ favorite: true })
  })
})

describe('conflicts with the disk', () => {
  it('takes the disk text on a 409, keeps the client text as a version and puts the properties back', async () => {
    await connect()
    service.writeOnDisk('n1', { content: 'edited elsewhere' })
    const diskTime = service.files.get('n1')!.mtimeMs
    toggleFavorite('n1')
    updateContent('n1', 'edited here')
    await afterWriteBack()

    expect(note('n1').content).toBe('edited elsewhere')
    expect(useNotesStore.getState().versions.map((v) => [v.noteId, v.content])).toEqual([['n1', 'edited here']])
    expect(toasts()).toEqual([{ title: '文件已在外部修改', description: '《Alpha》已采用磁盘上的最新版本', tone: 'error' }])

    // The store change the conflict made schedules the follow-up that re-sends the properties.
    await afterWriteBack()
    const resend = service.puts()[1]
    expect(resend).toMatchObject({ content: 'edited elsewhere', baseMtimeMs: diskTime })
    expect(resend.meta).toMatchObject({ favorite: true })
    expect(service.files.get('n1')).toMatchObject({ content: 'edited elsewhere', meta: { favorite: true } })
    expect(toasts()).toHaveLength(1)
  })

  it('keeps a dirty draft against a disk change, warns once, and lets the disk win when it is saved', async () => {
    await connect()
    openTab('note', 'n1', 'Alpha')
    setDraft('note:n1', 'my draft')
    const stream = FakeEventSource.only()
    for (const content of ['disk v1', 'disk v2']) stream.emit('note-changed', diskEdit('n1', { content }))

    expect(note('n1').content).toBe('# Alpha')
    expect(useWorkspaceStore.getState().tabs[0]).toMatchObject({ dirty: true, draft: 'my draft' })
    expect(toasts()).toEqual([{ title: '磁盘上的文件被修改', description: '《Alpha》当前草稿已保留，保存时会以磁盘为准', tone: 'error' }])

    saveTabDraft('note:n1')
    await afterWriteBack()
    expect(note('n1').content).toBe('disk v2')
    expect(toasts().map((t) => t.title)).toEqual(['磁盘上的文件被修改', '文件已在外部修改'])
  })

  it('replaces the text of a note open without unsaved changes silently', async () => {
    await connect()
    openTab('note', 'n1', 'Alpha')
    setDraft('note:n1', 'from disk')
    useWorkspaceStore.setState((state) => {
      state.tabs[0].dirty = false
    })
    FakeEventSource.only().emit('note-changed', diskEdit('n1', { content: 'from disk' }))
    expect(note('n1').content).toBe('from disk')
    expect(useWorkspaceStore.getState().tabs[0].draft).toBeUndefined()
    expect(toasts()).toEqual([])
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts()).toEqual([])
  })

  it('adds notes it does not know and ignores repeated or malformed reports of a file', async () => {
    await connect()
    const stream = FakeEventSource.only()
    stream.emit('note-changed', service.record('n2'))
    stream.emit('note-changed', service.record('n2'))
    stream.emit('note-changed', 'not json')
    stream.emit('note-changed', { id: 'n9', path: 'Inbox/x.md' })
    stream.emit('note-changed', diskEdit('n3', { path: 'Inbox/New.md', content: 'new' }))
    expect(useNotesStore.getState().notes.map((n) => n.id)).toEqual(['n1', 'n2', 'n3'])
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts()).toEqual([])
  })

  it('does not let the echo of its own write undo a newer local change', async () => {
    await connect()
    updateContent('n1', 'saved once')
    await afterWriteBack()
    const echo = service.record('n1')
    updateContent('n1', 'typed after')
    FakeEventSource.only().emit('note-changed', echo)
    expect(note('n1').content).toBe('typed after')
    await afterWriteBack()
    expect(service.files.get('n1')!.content).toBe('typed after')
    expect(toasts()).toEqual([])
  })

  it('adopts the path the service stored a write under when it reports the file', async () => {
    await connect()
    service.storedPath = (wanted) => wanted.replace('.md', ' 2.md')
    renameNote('n1', 'Beta')
    await afterWriteBack()
    FakeEventSource.only().emit('note-changed', service.record('n1'))
    expect(note('n1').path).toBe('Inbox/Beta 2.md')
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.puts().map((p) => p.path)).toEqual(['Inbox/Beta.md'])
  })

  it('forgets a removed note and closes its tabs', async () => {
    await connect()
    openTab('note', 'n2', 'Beta')
    FakeEventSource.only().emit('note-removed', { id: 'n2' })
    expect(useNotesStore.getState().notes.map((n) => n.id)).toEqual(['n1'])
    expect(useWorkspaceStore.getState().tabs).toEqual([])
    await vi.advanceTimersByTimeAsync(2000)
    expect(service.count('DELETE', '/api/note')).toBe(0)
  })

  it('keeps a note deleted on disk while its tab holds unsaved words, and writes them back', async () => {
    await connect()
    const tab = openTab('note', 'n2', 'Beta')
    setDraft(tab, 'words not saved yet')
    FakeEventSource.only().emit('note-removed', { id: 'n2' })
    expect(note('n2').content).toBe('words not saved yet')
    expect(useWorkspaceStore.getState().tabs.map((t) => [t.id, t.dirty])).toEqual([[tab, false]])
    expect(toasts().map((t) => [t.title, t.tone])).toEqual([['磁盘上的文件已被删除', 'error']])
    await afterWriteBack()
    const put = service.puts().find((p) => p.id === 'n2')!
    expect(put.content).toBe('words not saved yet')
    expect(put.baseMtimeMs).toBeUndefined()
  })
})

describe('reloading a vault whose files went away unreported', () => {
  it('keeps the unsaved words of a vanished note and writes them back; clean tabs of vanished notes close', async () => {
    await connect()
    const dirty = openTab('note', 'n2', 'Beta')
    setDraft(dirty, 'words not saved yet')
    openTab('note', 'n1', 'Alpha')
    service.files.delete('n1')
    service.files.delete('n2')
    await vi.advanceTimersByTimeAsync(LOAD_GUARD_MS)
    FakeEventSource.only().emit('vault-reload')
    await vi.advanceTimersByTimeAsync(100)
    expect(service.count('GET', '/api/vault')).toBe(2)
    expect(useNotesStore.getState().notes.map((n) => [n.id, n.path, n.content])).toEqual([['n2', 'Knowledge/Beta.md', 'words not saved yet']])
    expect(useWorkspaceStore.getState().tabs.map((t) => [t.id, t.dirty])).toEqual([[dirty, false]])
    expect(toasts().map((t) => t.title)).toEqual(['磁盘上的文件已被删除'])
    await afterWriteBack()
    expect(service.files.get('n2')).toMatchObject({ path: 'Knowledge/Beta.md', content: 'words not saved yet' })
    expect(service.count('DELETE', '/api/note')).toBe(0)
  })
})

describe('reload events', () => {
  it.each(['vault-reload', 'folders-changed'])('%s reloads after the load guard, writing pending changes first', async (event) => {
    await connect()
    const stream = FakeEventSource.only()
    stream.emit(event)
    await settle()
    expect(service.count('GET', '/api/vault')).toBe(1)

    await vi.advanceTimersByTimeAsync(LOAD_GUARD_MS)
    updateContent('n1', 'pending')
    stream.emit(event)
    await vi.advanceTimersByTimeAsync(100)
    expect(service.count('GET', '/api/vault')).toBe(2)
    expect(note('n1').content).toBe('pending')
    expect(service.files.get('n1')!.content).toBe('pending')
    expect(stream.closed).toBe(true)
    expect(FakeEventSource.open()).toHaveLength(1)
  })

  it('holds a reload back while changes cannot be written, and reloads once they are', async () => {
    await connect()
    await vi.advanceTimersByTimeAsync(LOAD_GUARD_MS)
    service.writeFailure = { status: 500, error: '磁盘已满' }
    updateContent('n1', 'not on disk yet')
    await afterWriteBack()
    FakeEventSource.only().emit('vault-reload')
    await vi.advanceTimersByTimeAsync(100)
    expect(service.count('GET', '/api/vault')).toBe(1)
    expect(note('n1').content).toBe('not on disk yet')

    service.writeFailure = null
    toggleFavorite('n2')
    await afterWriteBack()
    await settle()
    expect(service.files.get('n1')!.content).toBe('not on disk yet')
    expect(service.count('GET', '/api/vault')).toBe(2)
    expect(useWorkspaceStore.getState().vault.mode).toBe('vault')
    expect(note('n1').content).toBe('not on disk yet')
  })

  it('reconnects on vault-changed only for another vault', async () => {
    await connect()
    FakeEventSource.only().emit('vault-changed', { vault: service.root })
    await settle()
    expect(service.count('GET', '/api/vault')).toBe(1)
    FakeEventSource.only().emit('vault-changed', { vault: '/elsewhere' })
    await settle()
    expect(service.count('GET', '/api/vault')).toBe(2)
  })

  it('hands the other events to the features that registered for them', async () => {
    const calls: [ServiceHookName, unknown[]][] = []
    const names: ServiceHookName[] = [
      'refreshTrash',
      'reloadProposals',
      'refreshRuns',
      'refreshSkills',
      'refreshSchedules',
      'refreshTriggers',
      'upsertHarnessJob',
      'setSyncStatus',
      'refreshProjects',
      'refreshSyncStatus',
      'dropDemoTasks',
    ]
    for (const name of names) registerServiceHook(name, ((...args: unknown[]) => void calls.push([name, args])) as never)
    await connect()
    expect(calls.map(([name]) => name)).toEqual([
      'dropDemoTasks',
      'refreshSyncStatus',
      'reloadProposals',
      'refreshSkills',
      'refreshProjects',
      'refreshTrash',
    ])
    calls.length = 0

    const stream = FakeEventSource.only()
    stream.emit('trash-changed')
    stream.emit('proposal-created')
    stream.emit('proposal-decided')
    stream.emit('run-changed')
    stream.emit('skills-changed')
    stream.emit('schedule-changed')
    stream.emit('trigger-changed')
    stream.emit('harness-job-changed', { id: 'job1', status: 'running' })
    stream.emit('harness-job-changed', { status: 'no id' })
    stream.emit('sync-status', { state: 'idle' })
    stream.emit('sync-status', 'broken')
    stream.emit('asset-changed')
    await settle()
    expect(calls).toEqual([
      ['refreshTrash', []],
      ['reloadProposals', []],
      ['reloadProposals', []],
      ['refreshRuns', []],
      ['refreshSkills', []],
      ['refreshSchedules', []],
      ['refreshTriggers', []],
      ['upsertHarnessJob', [{ id: 'job1', status: 'running' }]],
      ['setSyncStatus', [{ state: 'idle' }]],
    ])
    expect(useWorkspaceStore.getState().assetVersion).toBe(2)

    calls.length = 0
    stream.emit('projects-changed')
    await vi.advanceTimersByTimeAsync(100)
    expect(calls[0]).toEqual(['refreshProjects', []])
    expect(service.count('GET', '/api/vault')).toBe(2)
  })
})

describe('flush, suspend and the current connection', () => {
  const cleanups: (() => void)[] = []
  afterEach(() => {
    for (const cleanup of cleanups.splice(0)) cleanup()
  })

  async function startCurrent(): Promise<void> {
    cleanups.push(startVaultConnection())
    for (let i = 0; i < 10 && useWorkspaceStore.getState().vault.mode !== 'vault'; i++) await settle()
    expect(useWorkspaceStore.getState().vault.mode).toBe('vault')
  }

  it('drains pending writes without waiting for the timer, including a change made during its pass', async () => {
    await startCurrent()
    updateContent('n1', 'first')
    const release = service.hold('PUT', '/api/note')
    let done = false
    const flushed = flushVault().then(() => {
      done = true
    })
    await settle()
    expect(service.puts().map((p) => p.content)).toEqual(['first'])
    updateContent('n1', 'second')
    release()
    await flushed
    expect(service.puts().map((p) => p.content)).toEqual(['first', 'second'])
    expect(service.files.get('n1')!.content).toBe('second')
    expect(done).toBe(true)
  })

  it('waits for a running pass instead of starting a parallel one', async () => {
    await startCurrent()
    updateContent('n1', 'a')
    const release = service.hold('PUT', '/api/note')
    await afterWriteBack()
    updateContent('n2', 'b')
    let done = false
    void flushVault().then(() => {
      done = true
    })
    await vi.advanceTimersByTimeAsync(100)
    expect(service.puts()).toHaveLength(1)
    expect(done).toBe(false)

    release()
    await vi.advanceTimersByTimeAsync(40)
    expect(service.puts().map((p) => [p.id, p.content])).toEqual([
      ['n1', 'a'],
      ['n2', 'b'],
    ])
    expect(done).toBe(true)
  })

  it('writes and listens nothing while suspended, and resumes on reconnect', async () => {
    await startCurrent()
    suspendVault()
    expect(FakeEventSource.open()).toEqual([])
    updateContent('n1', 'while suspended')
    await vi.advanceTimersByTimeAsync(2000)
    await flushVault()
    expect(service.puts()).toEqual([])

    service.writeOnDisk('n3', { path: 'Other/Gamma.md', content: 'gamma' })
    await reconnectVault()
    expect(note('n3').content).toBe('gamma')
    expect(FakeEventSource.open()).toHaveLength(1)
    updateContent('n3', 'after')
    await afterWriteBack()
    expect(service.puts().map((p) => [p.id, p.content])).toEqual([['n3', 'after']])
  })

  it('ends for good with the cleanup, and a new connection replaces the old one', async () => {
    await startCurrent()
    const first = FakeEventSource.only()
    await startCurrent()
    expect(first.closed).toBe(true)
    expect(FakeEventSource.open()).toHaveLength(1)

    for (const cleanup of cleanups.splice(0)) cleanup()
    expect(FakeEventSource.open()).toEqual([])
    updateContent('n1', 'after stop')
    await vi.advanceTimersByTimeAsync(2000)
    await flushVault()
    expect(service.puts()).toEqual([])
  })
})
