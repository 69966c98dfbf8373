import { AudioLines, Paperclip } from 'lucide-react'
import type { ReactNode } from 'react'
import { useWorkspaceStore } from '../app/workspaceStore'
import { failureKey, markAssetFailed, useAssetFailed } from './assetFailures'
import { attachmentExtension, attachmentKind, attachmentName, attachmentUrl, readLabel } from './attachments'
import { text } from './text'

export interface AttachmentProps {
  /** The reference as the note writes it. */
  target: string
  /** The note's vault-relative folder. */
  from?: string
  /** Alt text or caption; a number is a display width. */
  label?: string
  inline?: boolean
  /** Shown when the attachment cannot be shown. */
  fallback: ReactNode
}

const NEW_WINDOW = { target: '_blank', rel: 'noreferrer noopener' } as const

export function Attachment({ target, from, label, inline = false, fallback }: AttachmentProps) {
  const kind = attachmentKind(target)
  const local = useWorkspaceStore((s) => s.vault.mode === 'vault')
  const assetVersion = useWorkspaceStore((s) => s.assetVersion)
  const key = failureKey(target, from)
  const failed = useAssetFailed(key, assetVersion)
  const name = attachmentName(target)

  if (!kind || !local || failed) {
    return (
      <span className="vault-asset-missing" title={text.assetMissing(name)}>
        {fallback}
      </span>
    )
  }

  const url = attachmentUrl(target, from, assetVersion)
  const { width, caption } = readLabel(label, name)
  const onError = () => markAssetFailed(key, assetVersion)
  // Inline attachments sit inside a paragraph, so everything they render must be phrasing content.
  const Wrapper = inline ? 'span' : 'div'
  const wrapperClass = inline ? 'vault-asset vault-asset-inline' : 'vault-asset'
  const captionLine = caption ? <span className="vault-asset-caption">{caption}</span> : null

  switch (kind) {
    case 'image':
      return (
        <Wrapper className={wrapperClass} data-kind="image">
          <a href={url} {...NEW_WINDOW} title={text.openAsset(name)}>
            <img src={url} alt={caption ?? name} width={width} loading="lazy" onError={onError} />
          </a>
          {captionLine}
        </Wrapper>
      )
    case 'audio':
      return (
        <Wrapper className={wrapperClass} data-kind="audio">
          <span className="vault-asset-side">
            <AudioLines size={14} aria-hidden />
            <span className="vault-asset-name">{caption ?? name}</span>
          </span>
          <audio src={url} controls preload="none" onError={onError} />
        </Wrapper>
      )
    case 'video':
      return (
        <Wrapper className={wrapperClass} data-kind="video">
          <video src={url} controls preload="metadata" onError={onError} />
          {captionLine}
        </Wrapper>
      )
    case 'file':
      return (
        <a
          className={inline ? 'vault-asset-file vault-asset-file-inline' : 'vault-asset-file'}
          data-kind="file"
          href={url}
          {...NEW_WINDOW}
          title={text.openAsset(name)}
        >
          <Paperclip size={14} aria-hidden />
          <span className="vault-asset-name">{caption ?? name}</span>
          <span className="vault-asset-ext">{attachmentExtension(target).toUpperCase()}</span>
        </a>
      )
  }
}
