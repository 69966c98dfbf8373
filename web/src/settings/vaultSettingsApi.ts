// The service's vault-location setting: read it, check a directory, switch, go back to the default.
import { isObject, requestJson, type Outcome } from '../service/request'
import { text } from './text'

export interface VaultSettings {
  vault: string
  source: 'env' | 'settings' | 'default' | (string & {})
  noteCount: number
  defaultVault: string
  fallbackVault: string
  envVault?: string
  configPath: string
}

export interface DirectoryCheck {
  exists: boolean
  truncated: boolean
  noteCount: number
  realPath?: string
  canCreate: boolean
}

const SETTINGS_URL = '/api/vault/settings'

async function call<T>(url: string, method: string, body?: unknown): Promise<Outcome<T>> {
  const outcome = await requestJson<T>(url, { method, body })
  // Every endpoint of this family is missing only from a service older than the client.
  if (!outcome.ok && outcome.failure.status === 404) {
    return { ok: false, failure: { ...outcome.failure, message: text.outdated } }
  }
  return outcome
}

function asSettings(outcome: Outcome<unknown>): Outcome<VaultSettings> {
  if (!outcome.ok) return outcome
  const raw = outcome.value
  if (!isObject(raw) || typeof raw.vault !== 'string') {
    return { ok: false, failure: { status: 200, message: text.incomplete, body: raw } }
  }
  const str = (v: unknown) => (typeof v === 'string' ? v : '')
  const settings: VaultSettings = {
    vault: raw.vault,
    source: str(raw.source) || 'default',
    noteCount: typeof raw.noteCount === 'number' && Number.isFinite(raw.noteCount) ? raw.noteCount : 0,
    defaultVault: str(raw.defaultVault),
    fallbackVault: str(raw.fallbackVault) || str(raw.defaultVault),
    configPath: str(raw.configPath),
  }
  if (typeof raw.envVault === 'string' && raw.envVault !== '') settings.envVault = raw.envVault
  return { ok: true, value: settings }
}

export async function readVaultSettings(): Promise<Outcome<VaultSettings>> {
  return asSettings(await call<unknown>(SETTINGS_URL, 'GET'))
}

export async function checkVaultDirectory(path: string): Promise<Outcome<DirectoryCheck>> {
  const outcome = await call<unknown>(`${SETTINGS_URL}/check`, 'POST', { path })
  if (!outcome.ok) return outcome
  const raw = isObject(outcome.value) ? outcome.value : {}
  return {
    ok: true,
    value: {
      exists: raw.exists === true,
      truncated: raw.truncated === true,
      noteCount: typeof raw.noteCount === 'number' ? raw.noteCount : 0,
      realPath: typeof raw.realPath === 'string' && raw.realPath !== '' ? raw.realPath : undefined,
      canCreate: raw.canCreate === true,
    },
  }
}

export async function putVaultPath(path: string): Promise<Outcome<VaultSettings>> {
  return asSettings(await call<unknown>(SETTINGS_URL, 'PUT', { path, migrateSettings: true }))
}

export async function deleteVaultPath(): Promise<Outcome<VaultSettings>> {
  return asSettings(await call<unknown>(SETTINGS_URL, 'DELETE'))
}
