// Web clipping: reading addresses out of pasted text, and the dialog that clips them in order.
export { cleanToken, looksLikeWebAddress, MAX_CLIP_ADDRESSES, normalizeClipUrl, parseClipText, shortAddress, type ParsedAddresses } from './addresses'
export { clipAddress, clipSummary, runClips, type ClipAnswer, type ClipFn, type ClipItem, type ClipStatus } from './clipRun'
export { ClipDialog, ClipDialogContent } from './ClipDialog'
