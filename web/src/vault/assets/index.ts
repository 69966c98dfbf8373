// Attachments: upload, rename, reading one back, and the cleanup of unreferenced ones.
export {
  AssetUploadError,
  assetDataUrl,
  drawingImageName,
  formatSize,
  hasAttachmentExtension,
  imageExtensionForType,
  MAX_UPLOAD_BYTES,
  pastedImageName,
  renameAsset,
  scanOrphans,
  trashOrphans,
  UPLOAD_ACCEPT,
  uploadFile,
  uploadName,
  validateUpload,
  type Orphan,
  type OrphanScan,
  type RenamedAsset,
  type UploadedAsset,
} from './assetOps'
export { AttachmentCleanupDialog } from './AttachmentCleanupDialog'
