// A stand-in for the local service in tests: a fetch that answers the vault endpoints from an
// in-memory vault, and an EventSource whose events the test sends by hand.

export interface FakeFile {
  path: string
  content: string
  meta: Record<string, unknown>
  mtimeMs: number
}

export interface RecordedRequest {
  method: string
  url: string
  body: Record<string, unknown> | null
  init: RequestInit
}

interface Deferred {
  promise: Promise<void>
  release: () => void
}

function deferred(): Deferred {
  let release = () => {}
  const promise = new Promise<void>((resolve) => {
    release = resolve
  })
  return { promise, release }
}

/**
 * A response with only the members the client reads. The platform's own Response reads its body
 * through streams whose scheduling fake timers would stall.
 */
export function fakeResponse(body: string, status = 200, contentType = 'application/json'): Response {
  const headers = new Headers(contentType ? { 'content-type': contentType } : {})
  const response = {
    ok: status >= 200 && status < 300,
    status,
    headers,
    text: async () => body,
    json: async () => JSON.parse(body) as unknown,
  }
  return response as unknown as Response
}

function json(body: unknown, status = 200): Response {
  return fakeResponse(JSON.stringify(body), status)
}

export class FakeService {
  readonly root: string
  files = new Map<string, FakeFile>()
  folders: string[] = []
  requests: RecordedRequest[] = []
  /** Answer of `/api/health`; null makes the request fail like an absent server. */
  health: (() => Response | Promise<Response>) | null
  /** A status for PUT and DELETE `/api/note` to fail with, instead of writing. */
  writeFailure: { status: number; error: string } | null = null
  vaultFailure: { status: number; error: string } | null = null
  /** Where a write lands; the real service picks a free name when the wanted one is taken. */
  storedPath: (wanted: string) => string = (wanted) => wanted
  private clock = 1_700_000_000_000
  private holds = new Map<string, Deferred[]>()

  constructor(root = '/home/user/Vault') {
    this.root = root
    this.health = () => json({ name: 'dorede', vault: this.root, notes: this.files.size })
  }

  tick(): number {
    this.clock += 1000
    return this.clock
  }

  /** Adds or changes a file the way another program would: a newer time, no event. */
  writeOnDisk(id: string, fields: Partial<FakeFile>): FakeFile {
    const previous = this.files.get(id)
    const file: FakeFile = {
      path: fields.path ?? previous?.path ?? `Inbox/${id}.md`,
      content: fields.content ?? previous?.content ?? '',
      meta: fields.meta ?? previous?.meta ?? {},
      mtimeMs: this.tick(),
    }
    this.files.set(id, file)
    return file
  }

  record(id: string): Record<string, unknown> {
    const file = this.files.get(id)
    if (!file) throw new Error(`no file ${id}`)
    const title = file.path.split('/').pop()!.replace(/\.md$/i, '')
    return { id, path: file.path, title, content: file.content, meta: file.meta, mtimeMs: file.mtimeMs }
  }

  /** The next request matching `method url-prefix` waits until the returned release is called. */
  hold(method: string, urlPrefix: string): () => void {
    const key = `${method} ${urlPrefix}`
    const gate = deferred()
    const list = this.holds.get(key) ?? []
    list.push(gate)
    this.holds.set(key, list)
    return gate.release
  }

  count(method: string, urlPrefix: string): number {
    return this.requests.filter((r) => r.method === method && r.url.startsWith(urlPrefix)).length
  }

  puts(): Record<string, unknown>[] {
    return this.requests.filter((r) => r.method === 'PUT').map((r) => r.body ?? {})
  }

  readonly fetch = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = String(input)
    const method = (init.method ?? 'GET').toUpperCase()
    const body = typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null
    this.requests.push({ method, url, body, init })
    for (const [key, gates] of this.holds) {
      const [holdMethod, prefix] = key.split(' ')
      if (holdMethod === method && url.startsWith(prefix) && gates.length) {
        await gates.shift()!.promise
        break
      }
    }
    return this.answer(method, url, body, init)
  }

  private async answer(method: string, url: string, body: Record<string, unknown> | null, init: RequestInit): Promise<Response> {
    if (url === '/api/health') {
      if (!this.health) throw new TypeError('Failed to fetch')
      return this.health()
    }
    if (url === '/api/vault' && method === 'GET') {
      if (this.vaultFailure) return json({ error: this.vaultFailure.error }, this.vaultFailure.status)
      return json({ files: [...this.files.keys()].map((id) => this.record(id)), folders: this.folders, vault: this.root })
    }
    if (url === '/api/note' && method === 'PUT' && body) {
      if (this.writeFailure) return json({ error: this.writeFailure.error }, this.writeFailure.status)
      const id = String(body.id)
      const existing = this.files.get(id)
      const base = body.baseMtimeMs
      if (existing && typeof base === 'number' && existing.mtimeMs > base) {
        return json({ error: 'conflict', current: { path: existing.path, content: existing.content, mtimeMs: existing.mtimeMs } }, 409)
      }
      const file: FakeFile = {
        path: this.storedPath(String(body.path)),
        content: String(body.content),
        meta: (body.meta as Record<string, unknown>) ?? {},
        mtimeMs: this.tick(),
      }
      this.files.set(id, file)
      return json({ path: file.path, mtimeMs: file.mtimeMs })
    }
    if (url.startsWith('/api/note?id=') && method === 'DELETE') {
      if (this.writeFailure) return json({ error: this.writeFailure.error }, this.writeFailure.status)
      this.files.delete(decodeURIComponent(url.slice('/api/note?id='.length)))
      return json({ ok: true })
    }
    void init
    return json({ error: 'not found' }, 404)
  }
}

type Listener = (event: MessageEvent) => void

export class FakeEventSource {
  static instances: FakeEventSource[] = []
  readonly url: string
  closed = false
  private listeners = new Map<string, Listener[]>()

  constructor(url: string | URL) {
    this.url = String(url)
    FakeEventSource.instances.push(this)
  }

  static open(): FakeEventSource[] {
    return FakeEventSource.instances.filter((s) => !s.closed)
  }

  /** The one open stream; fails the test when there is none or more than one. */
  static only(): FakeEventSource {
    const open = FakeEventSource.open()
    if (open.length !== 1) throw new Error(`expected one open event stream, found ${open.length}`)
    return open[0]
  }

  addEventListener(name: string, listener: Listener): void {
    const list = this.listeners.get(name) ?? []
    list.push(listener)
    this.listeners.set(name, list)
  }

  removeEventListener(name: string, listener: Listener): void {
    this.listeners.set(name, (this.listeners.get(name) ?? []).filter((l) => l !== listener))
  }

  close(): void {
    this.closed = true
  }

  /** Sends a named event; objects are sent as their JSON text, strings as they are. */
  emit(name: string, data: unknown = {}): void {
    if (this.closed) return
    const text = typeof data === 'string' ? data : JSON.stringify(data)
    for (const listener of this.listeners.get(name) ?? []) listener(new MessageEvent(name, { data: text }))
  }
}
