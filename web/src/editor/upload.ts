// The upload behind attachment paste, drop and the file picker. The vault's attachment
// operations register it; without them an upload fails with the default message.
import { text } from './text'

export type Uploader = (file: File) => Promise<{ rel: string }>

let uploader: Uploader | null = null

export const UPLOAD_ACCEPT =
  'image/*,audio/*,video/*,.pdf,.doc,.docx,.xls,.xlsx,.ppt,.pptx,.zip,.gz,.tar,.7z,.canvas,.excalidraw,.json,.csv,.txt'

export function registerUploader(upload: Uploader): void {
  uploader = upload
}

export function uploadFile(file: File): Promise<{ rel: string }> {
  if (!uploader) return Promise.reject(new Error(text.uploadFailed))
  return uploader(file)
}
