#!/usr/bin/env node
// Fetches one web page and turns its main text into a Markdown article.
//
// dorede runs this with its own Node runtime. The request arrives on standard input as JSON
// ({ url, timeoutMs, maxBytes }); the answer is one JSON object on standard output:
//   { ok: true, title, markdown, byline, siteName, publishedTime, excerpt, finalUrl, lang }
//   { ok: false, code, status?, detail? }
// The exit status is 0 in both cases; anything else means the helper itself broke.
import { Readability } from '@mozilla/readability'
import { parseHTML } from 'linkedom'
import TurndownService from 'turndown'

const USER_AGENT =
  'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15 Tolvaren/1.0'

class ClipFailure extends Error {
  constructor(code, extra = {}) {
    super(code)
    this.code = code
    this.extra = extra
  }
}

async function readStdin() {
  let text = ''
  for await (const chunk of process.stdin) text += chunk
  return JSON.parse(text)
}

function checkAddress(raw) {
  let url
  try {
    url = new URL(raw)
  } catch {
    throw new ClipFailure('invalid_url')
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw new ClipFailure('invalid_url')
  return url
}

// Reads the body up to `maxBytes`; a larger page is refused rather than cut, since a cut page
// would clip as a broken article.
async function readBody(response, maxBytes) {
  const declared = Number(response.headers.get('content-length'))
  if (Number.isFinite(declared) && declared > maxBytes) throw new ClipFailure('too_large')
  const chunks = []
  let size = 0
  for await (const chunk of response.body) {
    size += chunk.byteLength
    if (size > maxBytes) throw new ClipFailure('too_large')
    chunks.push(chunk)
  }
  return Buffer.concat(chunks)
}

function charsetOf(contentType, bytes) {
  const fromHeader = /charset\s*=\s*["']?([\w-]+)/i.exec(contentType)?.[1]
  if (fromHeader) return fromHeader
  const head = bytes.subarray(0, 4096).toString('latin1')
  return /<meta[^>]+charset\s*=\s*["']?([\w-]+)/i.exec(head)?.[1] ?? 'utf-8'
}

function decode(bytes, charset) {
  try {
    return new TextDecoder(charset).decode(bytes)
  } catch {
    return new TextDecoder('utf-8').decode(bytes)
  }
}

async function fetchPage(url, timeoutMs, maxBytes) {
  const signal = AbortSignal.timeout(timeoutMs)
  let response
  try {
    // fetch follows only http and https redirects, so the final address keeps the scheme rule.
    response = await fetch(url, {
      redirect: 'follow',
      signal,
      headers: { 'user-agent': USER_AGENT, accept: 'text/html,application/xhtml+xml;q=0.9,*/*;q=0.5' },
    })
  } catch (error) {
    if (signal.aborted) throw new ClipFailure('timeout')
    throw new ClipFailure('fetch_failed', { detail: String(error?.cause?.code ?? error?.message ?? error) })
  }
  if (!response.ok) {
    response.body?.cancel().catch(() => {})
    throw new ClipFailure('http_status', { status: response.status })
  }
  const contentType = response.headers.get('content-type') ?? ''
  if (contentType && !/html|xml/i.test(contentType)) {
    response.body?.cancel().catch(() => {})
    throw new ClipFailure('not_html', { detail: contentType.split(';')[0] })
  }
  let bytes
  try {
    bytes = await readBody(response, maxBytes)
  } catch (error) {
    if (error instanceof ClipFailure) throw error
    if (signal.aborted) throw new ClipFailure('timeout')
    throw new ClipFailure('fetch_failed', { detail: String(error?.message ?? error) })
  }
  return { html: decode(bytes, charsetOf(contentType, bytes)), finalUrl: response.url || url.href }
}

// Relative links and images would point at the vault once the article is a note; lazy-loaded
// images keep their real address in a data attribute.
function absolutizeLinks(document, base) {
  const absolute = (value) => {
    try {
      return new URL(value, base).href
    } catch {
      return value
    }
  }
  for (const image of document.querySelectorAll('img')) {
    const lazy = image.getAttribute('data-src') || image.getAttribute('data-original')
    const src = image.getAttribute('src')
    if (lazy && (!src || src.startsWith('data:'))) image.setAttribute('src', lazy)
    if (image.getAttribute('src')) image.setAttribute('src', absolute(image.getAttribute('src')))
    image.removeAttribute('srcset')
  }
  for (const link of document.querySelectorAll('a[href]')) {
    const href = link.getAttribute('href')
    if (!href.startsWith('#')) link.setAttribute('href', absolute(href))
  }
}

function toMarkdown(html) {
  const turndown = new TurndownService({
    headingStyle: 'atx',
    codeBlockStyle: 'fenced',
    bulletListMarker: '-',
    emDelimiter: '*',
  })
  turndown.remove(['script', 'style', 'noscript', 'iframe', 'form', 'button'])
  return turndown
    .turndown(html)
    .replace(/\n{3,}/g, '\n\n')
    .trim()
}

function metaContent(document, ...names) {
  for (const name of names) {
    const element = document.querySelector(`meta[property="${name}"], meta[name="${name}"], meta[itemprop="${name}"]`)
    const value = element?.getAttribute('content')?.trim()
    if (value) return value
  }
  return ''
}

export function extractArticle(html, finalUrl) {
  const { document } = parseHTML(html)
  absolutizeLinks(document, finalUrl)
  const pageTitle = document.querySelector('title')?.textContent?.trim() ?? ''
  const publishedTime = metaContent(document, 'article:published_time', 'datePublished', 'pubdate', 'date')
  const lang = document.documentElement?.getAttribute('lang') ?? ''
  const article = new Readability(document, { charThreshold: 200 }).parse()
  const text = article?.textContent?.trim() ?? ''
  if (!article || !text) throw new ClipFailure('no_article', { title: pageTitle })
  const markdown = toMarkdown(article.content ?? '')
  if (!markdown) throw new ClipFailure('no_article', { title: pageTitle })
  return {
    title: (article.title || pageTitle).trim(),
    markdown,
    byline: article.byline?.trim() ?? '',
    siteName: article.siteName?.trim() ?? '',
    publishedTime: (article.publishedTime || publishedTime || '').trim(),
    excerpt: article.excerpt?.trim() ?? '',
    lang,
  }
}

async function main() {
  const request = await readStdin()
  const url = checkAddress(request.url)
  const { html, finalUrl } = await fetchPage(url, request.timeoutMs ?? 15000, request.maxBytes ?? 5 * 1024 * 1024)
  return { ok: true, finalUrl, ...extractArticle(html, finalUrl) }
}

main()
  .catch((error) => {
    if (error instanceof ClipFailure) return { ok: false, code: error.code, ...error.extra }
    return { ok: false, code: 'extract_failed', detail: String(error?.message ?? error) }
  })
  .then((answer) => {
    process.stdout.write(JSON.stringify(answer))
  })
