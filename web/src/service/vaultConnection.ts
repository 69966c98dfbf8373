// The link between the notes store and the vault on disk: loads the vault, writes every change
// back, and follows the service's change notifications. The disk is the truth; the client's
// copies are working copies.
import { bumpAssets, clearDraft, pruneTabs, setVault } from '../app/workspaceOps'
import { tabIdFor, useWorkspaceStore } from '../app/workspaceStore'
import { toast } from '../app/uiOps'
import {
  addVersion,
  applyVaultContent,
  fnv1a,
  hydrateFromVault,
  noteDiffersFromFile,
  removeVaultNote,
  updateContent,
  upsertVaultNote,
  useNotesStore,
  vaultMeta,
  type Note,
  type VaultFile,
} from '../vault'
import { isHarnessJobPayload, runServiceHook } from './hooks'
import { probeService } from './probe'
import { errorMessage, isObject, requestJson, ServiceError, vaultRequest, withQuery } from './request'
import { text } from './text'
import {
  baselineFromFile,
  finiteNumber,
  fingerprint,
  inSync,
  parseConflictCurrent,
  parseVaultFile,
  parseVaultListing,
  type Baseline,
  type Fingerprint,
} from './vaultFiles'

export const WRITE_BACK_DELAY_MS = 350
/** Reload events that arrive this soon after a load are that load's own echo. */
export const LOAD_GUARD_MS = 600
export const FLUSH_ROUNDS = 20
export const FLUSH_POLL_MS = 20
export const EVENTS_URL = '/api/events'
// Browsers let requests outlive their page only up to 64 KiB of bodies in all.
const UNLOAD_BODY_BYTES = 60_000
// Texts too large for those requests wait here for the next start of the same vault.
export const UNLOAD_LEFTOVERS_KEY = 'tolvaren.unloadLeftovers'

interface UnloadLeftover {
  root: string
  id: string
  content: string
  baseMtimeMs: number
}

type WarningKind = 'conflict' | 'disk'

// Identifies the connection that may still act; every older object falls silent.
let moduleGeneration = 0

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms))
}

function findNote(id: string): Note | undefined {
  return useNotesStore.getState().notes.find((n) => n.id === id)
}

function storeNoteIds(): string[] {
  return useNotesStore.getState().notes.map((n) => n.id)
}

/** The unsaved text of the note's editor tab, if it has one. */
function unsavedDraft(noteId: string): string | undefined {
  const tab = useWorkspaceStore.getState().tabs.find((t) => t.id === tabIdFor('note', noteId))
  return tab?.dirty ? tab.draft : undefined
}

/**
 * Notes with unsaved words in their editor tab that `files` no longer list, as the store holds
 * them before the files replace it. A note whose path another listed file now takes is left out:
 * putting it back would push that file's note out of the store.
 */
function orphanedDrafts(files: readonly VaultFile[]): { note: Note; draft: string }[] {
  const ids = new Set(files.map((f) => f.id))
  const paths = new Set(files.map((f) => f.path))
  const orphans: { note: Note; draft: string }[] = []
  for (const tab of useWorkspaceStore.getState().tabs) {
    if (tab.kind !== 'note' || !tab.refId || ids.has(tab.refId)) continue
    const draft = unsavedDraft(tab.refId)
    const note = findNote(tab.refId)
    if (note && draft !== undefined && !paths.has(note.path)) orphans.push({ note, draft })
  }
  return orphans
}

function hasDirtyTab(noteId: string): boolean {
  return useWorkspaceStore.getState().tabs.some((t) => t.refId === noteId && t.dirty)
}

function parseData(event: Event): unknown {
  const data = (event as MessageEvent).data
  if (typeof data !== 'string') return undefined
  try {
    return JSON.parse(data) as unknown
  } catch {
    return undefined
  }
}

// Store order, but each note as the store holds it now: a write awaited earlier in the pass may
// have let the user change or remove the notes that come after it.
class LatestNotes {
  private source: Note[]
  private byId: Map<string, Note> | null = null

  constructor(notes: Note[]) {
    this.source = notes
  }

  get(note: Note): Note | undefined {
    const notes = useNotesStore.getState().notes
    if (notes === this.source) return this.byId ? this.byId.get(note.id) : note
    this.source = notes
    this.byId = new Map(notes.map((n) => [n.id, n]))
    return this.byId.get(note.id)
  }
}

export class VaultConnection {
  private readonly generation = ++moduleGeneration
  private attempt = 0
  private stopped = false
  private suspended = false
  /** Set once this attempt has loaded the vault; nothing is written before that. */
  private loaded = false
  private loadedAt = Number.NEGATIVE_INFINITY
  private loadedRoot: string | undefined
  private baselines = new Map<string, Baseline>()
  private warned = new Set<string>()
  /** Writes on their way to the service, so their own echo is not taken for a disk change. */
  private inFlight = new Map<string, { path: string; hash: number }>()
  private passRunning = false
  private passRequested = false
  /** The last pass could not write everything; the notes store holds changes the disk lacks. */
  private writeFailed = false
  /** A reload the disk asked for while changes could not be written; done once they are. */
  private reloadDeferred = false
  private timer: ReturnType<typeof setTimeout> | undefined
  private unsubscribe: (() => void) | undefined
  private events: EventSource | undefined

  /** This object may still act: not stopped and not replaced by a newer connection. */
  isCurrent(): boolean {
    return !this.stopped && this.generation === moduleGeneration
  }

  /** (Re)loads the vault and reopens the event stream. */
  async reconnect(): Promise<void> {
    if (!this.isCurrent()) return
    const attempt = ++this.attempt
    this.suspended = false
    this.loaded = false
    this.cancelTimer()
    this.endSubscription()
    this.closeEvents()
    this.baselines.clear()
    this.warned.clear()
    this.inFlight.clear()
    this.passRunning = false
    this.passRequested = false
    this.writeFailed = false
    this.reloadDeferred = false

    setVault({ mode: 'connecting' })
    const probe = await probeService()
    if (!this.isAttempt(attempt)) return
    if (!probe) {
      setVault({ mode: 'local' })
      return
    }
    setVault({ mode: 'connecting', root: probe.vault })

    let listing
    try {
      listing = parseVaultListing(await vaultRequest<unknown>('/api/vault', { cache: 'no-store' }))
      if (!listing) throw new Error(text.vaultListingInvalid)
    } catch (error) {
      if (this.isAttempt(attempt)) setVault({ mode: 'error', message: errorMessage(error) })
      return
    }
    if (!this.isAttempt(attempt)) return

    const root = listing.vault ?? probe.vault
    // A reload of the same vault must not take unsaved words with the tabs of notes it no longer
    // lists; after a switch, the old vault's drafts were saved before it began.
    const orphans = root === this.loadedRoot ? orphanedDrafts(listing.files) : []
    hydrateFromVault(listing.files, listing.folders)
    this.loadedAt = Date.now()
    this.loaded = true
    void runServiceHook('dropDemoTasks')
    for (const orphan of orphans) this.keepDraftOfRemovedNote(orphan.note, orphan.draft)
    pruneTabs([...listing.files.map((f) => f.id), ...orphans.map((o) => o.note.id)])
    const notes = new Map(useNotesStore.getState().notes.map((n) => [n.id, n]))
    for (const file of listing.files) this.baselines.set(file.id, baselineFromFile(file, notes.get(file.id)))
    this.takeBackLeftovers(root, listing.files)
    this.loadedRoot = root
    setVault({ mode: 'vault', root: this.loadedRoot, message: undefined })
    bumpAssets()
    void runServiceHook('refreshSyncStatus')
    await runServiceHook('reloadProposals')
    if (!this.isAttempt(attempt) || this.suspended) return
    void runServiceHook('refreshSkills')
    void runServiceHook('refreshProjects')
    void runServiceHook('refreshTrash')

    const unsubscribe = useNotesStore.subscribe(() => this.requestPass())
    const onPageHide = (event: PageTransitionEvent) => {
      // A page kept in the back-forward cache comes back with its timers; only a real unload counts.
      if (!event.persisted) this.writeBeforeUnload()
    }
    window.addEventListener('pagehide', onPageHide)
    this.unsubscribe = () => {
      unsubscribe()
      window.removeEventListener('pagehide', onPageHide)
    }
    this.openEvents()
    // An edit made while the load was finishing saw no subscription yet.
    this.requestPass()
  }

  /** Resolves once every pending write-back has been sent. */
  async flush(): Promise<void> {
    if (!this.isCurrent()) return
    this.cancelTimer()
    for (let round = 0; round < FLUSH_ROUNDS; round++) {
      while (this.passRunning) {
        await delay(FLUSH_POLL_MS)
        if (!this.isCurrent()) return
      }
      await this.runPass()
      if (!this.isCurrent()) return
      // A change during the pass re-armed the timer or asked for a follow-up: send it now.
      if (!this.passRunning && !this.passRequested && this.timer === undefined) return
      this.cancelTimer()
      this.passRequested = false
    }
  }

  /** Stops writing back and listening until the next `reconnect()`. */
  suspend(): void {
    this.suspended = true
    this.passRequested = false
    this.cancelTimer()
    this.endSubscription()
    this.closeEvents()
  }

  /** Ends this connection for good. */
  stop(): void {
    this.suspend()
    this.stopped = true
    this.attempt += 1
    if (this.generation === moduleGeneration) moduleGeneration += 1
  }

  private isAttempt(attempt: number): boolean {
    return this.isCurrent() && this.attempt === attempt
  }

  private writing(): boolean {
    return this.isCurrent() && this.loaded && !this.suspended
  }

  private cancelTimer(): void {
    clearTimeout(this.timer)
    this.timer = undefined
  }

  private endSubscription(): void {
    this.unsubscribe?.()
    this.unsubscribe = undefined
  }

  private closeEvents(): void {
    this.events?.close()
    this.events = undefined
  }

  // Write-back scheduling: every store change restarts the timer; a timer that fires during a
  // pass becomes exactly one follow-up pass, however many changes arrived meanwhile.
  private requestPass(): void {
    if (!this.writing()) return
    this.cancelTimer()
    this.timer = setTimeout(() => {
      this.timer = undefined
      if (!this.writing()) return
      if (this.passRunning) {
        this.passRequested = true
        return
      }
      void this.runPass()
    }, WRITE_BACK_DELAY_MS)
  }

  private async runPass(): Promise<void> {
    if (!this.writing() || this.passRunning) return
    const attempt = this.attempt
    this.passRunning = true
    try {
      await this.pass(attempt)
    } finally {
      // A pass of an abandoned attempt leaves the newer attempt's state alone.
      if (this.isAttempt(attempt)) {
        this.passRunning = false
        if (this.passRequested) {
          this.passRequested = false
          this.requestPass()
        }
      }
    }
    if (this.isAttempt(attempt) && this.reloadDeferred && !this.writeFailed) {
      this.reloadDeferred = false
      void this.reconnect()
    }
  }

  // A reload replaces the notes with the disk's. While some change cannot be written that would
  // throw it away, so the reload waits for the first pass that gets everything out.
  private reloadWhenWritten(): void {
    if (this.writeFailed) this.reloadDeferred = true
    else void this.reconnect()
  }

  private canWrite(attempt: number): boolean {
    return this.isAttempt(attempt) && !this.suspended
  }

  private async pass(attempt: number): Promise<void> {
    try {
      const notes = useNotesStore.getState().notes
      const latest = new LatestNotes(notes)
      for (const listed of notes) {
        const note = latest.get(listed)
        if (!note || inSync(note, this.baselines.get(note.id))) continue
        if (!this.canWrite(attempt)) return
        await this.writeNote(note, fingerprint(note), attempt)
      }
      const present = new Set(storeNoteIds())
      for (const id of [...this.baselines.keys()]) {
        if (present.has(id)) continue
        if (!this.canWrite(attempt)) return
        await vaultRequest<unknown>(withQuery('/api/note', { id }), { method: 'DELETE' })
        if (!this.isAttempt(attempt)) return
        this.baselines.delete(id)
        this.forgetWarnings(id)
      }
      if (this.isAttempt(attempt)) this.writeFailed = false
    } catch (error) {
      // The notes not yet written stay different from their baselines; the next pass retries.
      if (this.isAttempt(attempt)) {
        this.writeFailed = true
        setVault({ mode: 'error', message: errorMessage(error) })
      }
    }
  }

  private putBody(note: Note, baseline: Baseline | undefined): Record<string, unknown> {
    const body: Record<string, unknown> = { id: note.id, path: note.path, content: note.content, meta: vaultMeta(note) }
    if (baseline?.mtimeMs !== undefined) body.baseMtimeMs = baseline.mtimeMs
    return body
  }

  // A change saved in the last moments before the window closes would otherwise wait for a pass
  // that never comes, and the next load would take the disk's older text. The disk still wins:
  // these writes carry the baseline's time like any other.
  private writeBeforeUnload(): void {
    if (!this.writing()) return
    const attempt = this.attempt
    const encoder = new TextEncoder()
    let budget = UNLOAD_BODY_BYTES
    const leftovers: UnloadLeftover[] = []
    for (const note of useNotesStore.getState().notes) {
      const baseline = this.baselines.get(note.id)
      if (inSync(note, baseline)) continue
      const body = this.putBody(note, baseline)
      const bytes = encoder.encode(JSON.stringify(body)).length
      if (bytes > budget) {
        if (this.loadedRoot !== undefined && baseline?.mtimeMs !== undefined && !note.trashedAt)
          leftovers.push({ root: this.loadedRoot, id: note.id, content: note.content, baseMtimeMs: baseline.mtimeMs })
        continue
      }
      budget -= bytes
      const print = fingerprint(note)
      void requestJson<unknown>('/api/note', { method: 'PUT', body, keepalive: true }).then((outcome) => {
        if (outcome.ok && this.isAttempt(attempt)) this.adoptWrite(note, print, baseline, outcome.value)
      })
    }
    try {
      if (leftovers.length > 0) localStorage.setItem(UNLOAD_LEFTOVERS_KEY, JSON.stringify(leftovers))
    } catch {
      // No room left in the browser's storage: nothing more can be kept.
    }
  }

  /**
   * Puts back the texts the last unload could not send. A file unchanged since then gets the text
   * by the next pass; a file changed meanwhile keeps the disk's text, and the lost one becomes a
   * version, as in a conflict.
   */
  private takeBackLeftovers(root: string, files: ReadonlyArray<{ id: string; content: string; mtimeMs?: number }>): void {
    let stored: unknown
    try {
      const raw = localStorage.getItem(UNLOAD_LEFTOVERS_KEY)
      if (raw === null) return
      localStorage.removeItem(UNLOAD_LEFTOVERS_KEY)
      stored = JSON.parse(raw)
    } catch {
      return
    }
    if (!Array.isArray(stored)) return
    const byId = new Map(files.map((f) => [f.id, f]))
    for (const item of stored as unknown[]) {
      if (!isObject(item) || item.root !== root || typeof item.id !== 'string' || typeof item.content !== 'string') continue
      const file = byId.get(item.id)
      if (!file || file.content === item.content) continue
      updateContent(item.id, item.content)
      if (file.mtimeMs === item.baseMtimeMs) continue
      addVersion(item.id, 'user', text.conflictSnapshot)
      applyVaultContent(item.id, file.content)
      const note = findNote(item.id)
      if (note) this.warnOnce('conflict', note, text.conflictTitle, text.conflictDescription(note.title))
    }
  }

  /** The baseline after a successful write of `note` as it was sent. */
  private adoptWrite(note: Note, print: Fingerprint, baseline: Baseline | undefined, saved: unknown): void {
    const path = isObject(saved) && typeof saved.path === 'string' && saved.path !== '' ? saved.path : note.path
    const mtimeMs = isObject(saved) && finiteNumber(saved.mtimeMs) ? saved.mtimeMs : baseline?.mtimeMs
    const next: Baseline = { path, hash: print.hash, meta: print.meta, mtimeMs }
    if (path !== note.path) next.movedByService = true
    this.baselines.set(note.id, next)
    this.forgetWarnings(note.id)
  }

  private async writeNote(note: Note, print: Fingerprint, attempt: number): Promise<void> {
    const baseline = this.baselines.get(note.id)
    const body = this.putBody(note, baseline)
    const sending = { path: note.path, hash: print.hash }
    this.inFlight.set(note.id, sending)
    try {
      const saved = await vaultRequest<unknown>('/api/note', { method: 'PUT', body })
      if (this.isAttempt(attempt)) this.adoptWrite(note, print, baseline, saved)
    } catch (error) {
      const current = error instanceof ServiceError && error.status === 409 ? parseConflictCurrent(error.current) : null
      if (!current) throw error
      if (this.isAttempt(attempt)) this.takeDiskVersion(note.id, current)
    } finally {
      if (this.inFlight.get(note.id) === sending) this.inFlight.delete(note.id)
    }
  }

  // The 409 rule: the disk's text wins. The baseline's empty meta text makes the next pass write
  // the note once more, based on the disk's time, which puts the client's properties back.
  private takeDiskVersion(id: string, current: { content: string; mtimeMs: number | undefined }): void {
    const before = findNote(id)
    if (!before) return
    // The client's words are kept as a version, so taking the disk's text loses nothing.
    if (before.content !== current.content) addVersion(id, 'user', text.conflictSnapshot)
    applyVaultContent(id, current.content)
    const note = findNote(id) ?? before
    this.baselines.set(id, { path: note.path, hash: fnv1a(current.content), meta: '', mtimeMs: current.mtimeMs })
    this.warnOnce('conflict', note, text.conflictTitle, text.conflictDescription(note.title))
  }

  private warnOnce(kind: WarningKind, note: Note, title: string, description: string): void {
    const key = `${kind}:${note.id}`
    if (this.warned.has(key)) return
    this.warned.add(key)
    toast({ title, description, tone: 'error' })
  }

  private forgetWarnings(id: string): void {
    this.warned.delete(`conflict:${id}`)
    this.warned.delete(`disk:${id}`)
  }

  /**
   * True when the file is what the connection already knows the disk to hold (its last write, or
   * a write on its way). A note that differs from such a file has a change not yet written back;
   * applying the file would undo it. A write the service stored under another path does not count:
   * its report is how the note learns the new path.
   */
  private knownOnDisk(file: VaultFile): boolean {
    const hash = fnv1a(file.content)
    const sending = this.inFlight.get(file.id)
    if (sending && sending.path === file.path && sending.hash === hash) return true
    const baseline = this.baselines.get(file.id)
    return (
      baseline !== undefined &&
      !baseline.movedByService &&
      baseline.mtimeMs !== undefined &&
      baseline.mtimeMs === file.mtimeMs &&
      baseline.path === file.path &&
      baseline.hash === hash
    )
  }

  private applyDiskChange(file: VaultFile): void {
    const note = findNote(file.id)
    if (!note) {
      upsertVaultNote(file)
      this.baselines.set(file.id, baselineFromFile(file, findNote(file.id)))
      return
    }
    if (this.knownOnDisk(file)) return
    const textChanged = note.content !== file.content || note.path !== file.path
    if (!textChanged && !noteDiffersFromFile(note, file)) {
      this.baselines.set(file.id, baselineFromFile(file, note))
      return
    }
    if (textChanged && hasDirtyTab(file.id)) {
      // The draft stays; saving it meets the newer file and the 409 rule lets the disk win.
      this.warnOnce('disk', note, text.diskChangedTitle, text.diskChangedDescription(note.title))
      return
    }
    upsertVaultNote(file)
    if (textChanged) clearDraft(tabIdFor('note', file.id))
    this.baselines.set(file.id, baselineFromFile(file, findNote(file.id)))
  }

  private removeNote(id: string): void {
    this.baselines.delete(id)
    this.forgetWarnings(id)
    const note = findNote(id)
    const draft = unsavedDraft(id)
    if (note && draft !== undefined) {
      this.keepDraftOfRemovedNote(note, draft)
      return
    }
    removeVaultNote(id)
    pruneTabs(storeNoteIds())
  }

  // Deleted on disk while the user had unsaved words in it: keep the note with those words and
  // let the next pass write it back as a new file, rather than lose them with the tab.
  private keepDraftOfRemovedNote(note: Note, draft: string): void {
    if (findNote(note.id)) updateContent(note.id, draft)
    else upsertVaultNote({ id: note.id, path: note.path, title: note.title, content: draft, meta: vaultMeta(note), mtimeMs: 0 })
    clearDraft(tabIdFor('note', note.id))
    toast({ title: text.removedWithDraftTitle, description: text.removedWithDraftDescription(note.title), tone: 'error' })
  }

  private openEvents(): void {
    const source = new EventSource(EVENTS_URL)
    this.events = source
    const live = () => this.events === source && this.isCurrent() && !this.suspended
    const on = (name: string, handle: (data: unknown) => void) => {
      source.addEventListener(name, (event) => {
        if (!live()) return
        handle(parseData(event))
      })
    }
    const afterLoadGuard = () => Date.now() - this.loadedAt >= LOAD_GUARD_MS

    on('note-changed', (data) => {
      const file = parseVaultFile(data)
      if (file) this.applyDiskChange(file)
    })
    on('note-removed', (data) => {
      if (isObject(data) && typeof data.id === 'string' && data.id !== '') this.removeNote(data.id)
    })
    on('vault-changed', (data) => {
      if (!isObject(data) || typeof data.vault !== 'string') return
      if (data.vault !== this.loadedRoot) void this.reconnect()
    })
    // A reload replaces the notes with the disk's, so changes not yet written go out first; a
    // change the disk has overtaken meanwhile meets the 409 rule like any other write.
    const flushThenReload = () => {
      if (!afterLoadGuard()) return
      void this.flush().then(() => {
        if (live()) this.reloadWhenWritten()
      })
    }
    on('vault-reload', flushThenReload)
    on('folders-changed', flushThenReload)
    on('projects-changed', () => {
      void (async () => {
        await runServiceHook('refreshProjects')
        if (!live()) return
        await this.flush()
        if (live()) this.reloadWhenWritten()
      })()
    })
    on('asset-changed', () => bumpAssets())
    on('trash-changed', () => void runServiceHook('refreshTrash'))
    on('proposal-created', () => void runServiceHook('reloadProposals'))
    on('proposal-decided', () => void runServiceHook('reloadProposals'))
    on('run-changed', () => void runServiceHook('refreshRuns'))
    on('skills-changed', () => void runServiceHook('refreshSkills'))
    on('schedule-changed', () => void runServiceHook('refreshSchedules'))
    on('trigger-changed', () => void runServiceHook('refreshTriggers'))
    on('harness-job-changed', (data) => {
      if (isHarnessJobPayload(data)) void runServiceHook('upsertHarnessJob', data)
    })
    on('sync-status', (data) => {
      if (isObject(data)) void runServiceHook('setSyncStatus', data)
    })
  }
}

let currentConnection: VaultConnection | null = null

function beginConnection(): { connection: VaultConnection; loading: Promise<void> } {
  currentConnection?.stop()
  const connection = new VaultConnection()
  currentConnection = connection
  return { connection, loading: connection.reconnect() }
}

/** Starts a new current connection; the cleanup stops it. */
export function startVaultConnection(): () => void {
  const { connection } = beginConnection()
  return () => {
    connection.stop()
    if (currentConnection === connection) currentConnection = null
  }
}

export async function reconnectVault(): Promise<void> {
  if (currentConnection) return currentConnection.reconnect()
  await beginConnection().loading
}

export async function flushVault(): Promise<void> {
  await currentConnection?.flush()
}

export function suspendVault(): void {
  currentConnection?.suspend()
}

const isSettled = () => useWorkspaceStore.getState().vault.mode !== 'connecting'

/**
 * Resolves once no vault load is under way, so that a deep link can tell a note that does not
 * exist from one that has not been loaded yet. The connection is started from an effect of an
 * outer provider, which runs after the effects of the routes inside it: wait one task first.
 */
export function whenVaultSettled(): Promise<void> {
  return new Promise((resolve) => {
    setTimeout(() => {
      if (isSettled()) return resolve()
      const unsubscribe = useWorkspaceStore.subscribe(() => {
        if (!isSettled()) return
        unsubscribe()
        resolve()
      })
    }, 0)
  })
}
