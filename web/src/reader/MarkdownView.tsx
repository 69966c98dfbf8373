import {
  createContext,
  memo,
  useContext,
  useLayoutEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ComponentProps,
  type MouseEvent,
  type ReactNode,
} from 'react'
import Markdown, { type Components, type ExtraProps } from 'react-markdown'
import remarkGfm from 'remark-gfm'
import { Attachment } from './Attachment'
import { attachmentKind } from './attachments'
import { splitBlocks } from './blocks'
import { DrawingPreview } from './DrawingPreview'
import { MermaidBlock } from './MermaidBlock'
import { NoteEmbed } from './NoteEmbed'
import { decodeRendererUrl, EMBED_PREFIX, preprocessMarkdown, TAG_PREFIX, WIKI_PREFIX } from './preprocess'
import { text } from './text'
import './noteBody.css'

export interface MarkdownViewProps {
  /** Markdown text. */
  content: string
  /** Opens an existing wiki-link target. */
  onOpenLink: (target: string) => void
  /** A wiki link whose target does not exist was clicked. */
  onMissingLinkClick?: (target: string) => void
  /** Whether a wiki-link target exists; without it every link counts as existing. */
  linkExists?: (target: string) => boolean
  onTagClick?: (tag: string) => void
  /** The note's vault-relative folder: relative attachment paths resolve from it. */
  baseDir?: string
  /** Added to the root, which always has `note-body`; `compact` selects the small variant. */
  className?: string
}

type LinkHandlers = Pick<MarkdownViewProps, 'onOpenLink' | 'onMissingLinkClick' | 'linkExists' | 'onTagClick'>

/**
 * The page's current link handlers. New handlers (a new link check after every save, say) reach
 * the links without rendering the blocks again; a wiki link renders again only when whether its
 * own target exists has changed.
 */
interface Links {
  handlers: LinkHandlers
  exists(target: string): boolean
  subscribe(listener: () => void): () => void
  update(handlers: LinkHandlers): void
}

function createLinks(initial: LinkHandlers): Links {
  const listeners = new Set<() => void>()
  const links: Links = {
    handlers: initial,
    exists: (target) => links.handlers.linkExists?.(target) ?? true,
    subscribe(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    update(handlers) {
      const recheck = handlers.linkExists !== links.handlers.linkExists
      links.handlers = handlers
      if (recheck) for (const listener of listeners) listener()
    },
  }
  return links
}

const LinksContext = createContext<Links>(createLinks({ onOpenLink: () => {} }))
const BaseDirContext = createContext<string | undefined>(undefined)

type HastElement = NonNullable<ExtraProps['node']>
type HastChild = HastElement['children'][number]

function textOf(node: HastElement | HastChild): string {
  if (node.type === 'text') return node.value
  if (node.type === 'element') return node.children.map(textOf).join('')
  return ''
}

/** A URL with a scheme, protocol-relative or rooted: not a path inside the vault. */
function isAbsoluteUrl(url: string): boolean {
  return /^[a-z][a-z0-9+.-]*:/i.test(url) || url.startsWith('/')
}

function decodeOrKeep(url: string): string {
  try {
    return decodeURIComponent(url)
  } catch {
    return url
  }
}

/** The embed target when the paragraph holds nothing but one embed image. */
function soleEmbed(node: HastElement | undefined): { target: string; alt: string } | null {
  if (!node) return null
  const content = node.children.filter((c) => !(c.type === 'text' && c.value.trim() === ''))
  if (content.length !== 1) return null
  const only = content[0]
  if (only.type !== 'element' || only.tagName !== 'img') return null
  const target = decodeRendererUrl(String(only.properties.src ?? ''), EMBED_PREFIX)
  return target === null ? null : { target, alt: String(only.properties.alt ?? '') }
}

function Embed({ target, alt, inline }: { target: string; alt: string; inline: boolean }) {
  const baseDir = useContext(BaseDirContext)
  if (attachmentKind(target)) {
    return <Attachment target={target} from={baseDir} label={alt} inline={inline} fallback={`![[${target}]]`} />
  }
  return <NoteEmbed title={target} label={alt !== target ? alt : undefined} inline={inline} />
}

function Paragraph({ node, children, ...rest }: ComponentProps<'p'> & ExtraProps) {
  const embed = soleEmbed(node)
  if (embed) return <Embed target={embed.target} alt={embed.alt} inline={false} />
  return <p {...rest}>{children}</p>
}

function Image({ node: _node, src, alt = '', ...rest }: ComponentProps<'img'> & ExtraProps) {
  const baseDir = useContext(BaseDirContext)
  const url = typeof src === 'string' ? src : ''
  const embedTarget = decodeRendererUrl(url, EMBED_PREFIX)
  if (embedTarget !== null) return <Embed target={embedTarget} alt={alt} inline />
  if (url && !isAbsoluteUrl(url)) {
    const target = decodeOrKeep(url)
    return <Attachment target={target} from={baseDir} label={alt} inline fallback={`![${alt}](${target})`} />
  }
  return <img {...rest} src={url || undefined} alt={alt} />
}

function WikiLink({ target, children }: { target: string; children: ReactNode }) {
  const links = useContext(LinksContext)
  const isPresent = () => links.exists(target)
  const exists = useSyncExternalStore(links.subscribe, isPresent, isPresent)
  const onClick = (event: MouseEvent) => {
    event.preventDefault()
    if (exists) links.handlers.onOpenLink(target)
    else links.handlers.onMissingLinkClick?.(target)
  }
  return (
    <a
      href={`#${target}`}
      className="wiki-link"
      data-missing={exists ? 'false' : 'true'}
      title={exists ? text.openWikiLink(target) : text.createWikiLink(target)}
      onClick={onClick}
    >
      {children}
    </a>
  )
}

function Tag({ name }: { name: string }) {
  const links = useContext(LinksContext)
  return (
    <button type="button" className="inline-tag" onClick={() => links.handlers.onTagClick?.(name)}>
      #{name}
    </button>
  )
}

function Link({ node: _node, href, children, ...rest }: ComponentProps<'a'> & ExtraProps) {
  const url = href ?? ''
  const wikiTarget = decodeRendererUrl(url, WIKI_PREFIX)
  if (wikiTarget !== null) return <WikiLink target={wikiTarget}>{children}</WikiLink>
  const tag = decodeRendererUrl(url, TAG_PREFIX)
  if (tag !== null) return <Tag name={tag} />
  // Footnote references and their back links jump within the page.
  if (url.startsWith('#')) {
    return (
      <a {...rest} href={url}>
        {children}
      </a>
    )
  }
  return (
    <a {...rest} href={url} target="_blank" rel="noreferrer noopener">
      {children}
    </a>
  )
}

function CodeBlock({ node, children, ...rest }: ComponentProps<'pre'> & ExtraProps) {
  const code = node?.children.find((c): c is HastElement => c.type === 'element' && c.tagName === 'code')
  const classes = code?.properties.className
  const language = Array.isArray(classes) ? classes.map(String).find((c) => c.startsWith('language-')) : undefined
  if (code && language === 'language-mermaid') return <MermaidBlock code={textOf(code)} />
  if (code && language === 'language-excalidraw') return <DrawingPreview code={textOf(code)} />
  return <pre {...rest}>{children}</pre>
}

const components: Components = { p: Paragraph, img: Image, a: Link, pre: CodeBlock }
const remarkPlugins = [remarkGfm]
const remarkRehypeOptions = { footnoteLabel: text.footnotes, footnoteBackLabel: text.footnoteBack }

// One parse per run of blocks, skipped while the run's text stays the same.
const Block = memo(function Block({ source }: { source: string }) {
  return (
    <Markdown remarkPlugins={remarkPlugins} remarkRehypeOptions={remarkRehypeOptions} components={components}>
      {source}
    </Markdown>
  )
})

/** FNV-1a over the UTF-16 code units. */
function textHash(text: string): number {
  let hash = 0x811c9dc5
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193)
  return hash >>> 0
}

// Blocks are parsed in runs of about eight, to keep the number of parsers down. A run ends after a
// block chosen by that block's text alone, so an edit changes one run (or joins two) and leaves
// every other run as it was.
interface Run {
  text: string
  /** The block that ends the run; none for the run at the end of the text. */
  end?: string
}

function runsOf(blocks: string[]): Run[] {
  const runs: Run[] = []
  let text = ''
  for (const block of blocks) {
    text += block
    if ((textHash(block) & 7) === 0) {
      runs.push({ text, end: block })
      text = ''
    }
  }
  if (text) runs.push({ text })
  return runs
}

/**
 * Runs keyed by the block that ends them (and which repeat of it that is), or as the last run:
 * an edit inside a run parses that run again in place, so diagrams and drawings in it keep what
 * they have drawn; every other run is not parsed at all.
 */
function renderBlocks(source: string): ReactNode {
  const blocks = splitBlocks(source)
  if (!blocks) return <Block source={source} />
  const seen = new Map<string, number>()
  return runsOf(blocks).map(({ text, end }) => {
    if (end === undefined) return <Block key="last" source={text} />
    const repeat = seen.get(end) ?? 0
    seen.set(end, repeat + 1)
    return <Block key={`${repeat}:${end}`} source={text} />
  })
}

/** Renders a note's Markdown with the vault's own syntax: wiki links, tags, embeds, diagrams. */
export function MarkdownView({ content, className, baseDir, ...handlers }: MarkdownViewProps) {
  const source = useMemo(() => preprocessMarkdown(content), [content])
  const rendered = useMemo(() => renderBlocks(source), [source])
  const [links] = useState(() => createLinks(handlers))
  useLayoutEffect(() => links.update(handlers))
  return (
    <div className={className ? `note-body ${className}` : 'note-body'}>
      <LinksContext.Provider value={links}>
        <BaseDirContext.Provider value={baseDir}>{rendered}</BaseDirContext.Provider>
      </LinksContext.Provider>
    </div>
  )
}
