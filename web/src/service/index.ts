// Service access: the request conventions every feature uses for `/api/` calls, the health probe,
// the vault connection, and the registry through which features react to the service's events.
export {
  errorMessage,
  failureMessage,
  getJson,
  idSegment,
  isObject,
  isOutdatedService,
  openStream,
  requestJson,
  sendJson,
  ServiceError,
  vaultRequest,
  withQuery,
  type Failure,
  type Outcome,
  type RequestOptions,
} from './request'
export { probeService, PROBE_TIMEOUT_MS, type ProbeResult } from './probe'
export {
  registerServiceHook,
  runServiceHook,
  type HarnessJobPayload,
  type ServiceHookName,
  type ServiceHooks,
  type SyncStatusPayload,
} from './hooks'
export {
  flushVault,
  reconnectVault,
  startVaultConnection,
  suspendVault,
  VaultConnection,
  whenVaultSettled,
  WRITE_BACK_DELAY_MS,
} from './vaultConnection'
