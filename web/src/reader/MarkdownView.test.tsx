import { act, createEvent, fireEvent, render, screen } from '@testing-library/react'
import { bumpAssets, setVault } from '../app/workspaceOps'
import { useWorkspaceStore } from '../app/workspaceStore'
import { emptyBoardContent, emptyScene, serializeNativeBoard } from '../drawing'
import { createNote } from '../vault'
import { resetAssetFailures } from './assetFailures'
import { MarkdownView, type MarkdownViewProps } from './MarkdownView'
import { resetStores } from './testStores'

const stubs = vi.hoisted(() => ({
  exportSceneSvg: vi.fn(async (..._: unknown[]) => '<svg><a href="https://example.com/"><text>链接</text></a></svg>'),
  assetDataUrl: vi.fn(async (reference: string) => (reference === '附件/p.png' ? 'data:image/png;base64,AAAA' : null)),
}))
vi.mock('./drawingExport', () => ({ exportSceneSvg: stubs.exportSceneSvg }))
vi.mock('../vault/assets', () => ({ assetDataUrl: stubs.assetDataUrl }))

function view(content: string, props: Partial<MarkdownViewProps> = {}) {
  const onOpenLink = vi.fn()
  const result = render(<MarkdownView content={content} onOpenLink={onOpenLink} baseDir="Notes/深度" {...props} />)
  return { ...result, root: result.container.firstElementChild as HTMLElement, onOpenLink }
}

const one = (root: Element, selector: string) => {
  const found = root.querySelectorAll<HTMLElement>(selector)
  expect(found, selector).toHaveLength(1)
  return found[0]
}

beforeEach(() => {
  resetStores()
  resetAssetFailures()
  setVault({ mode: 'vault' })
})

describe('attachments', () => {
  test.each([
    { md: '![[diagram.png|300]]', width: '300', caption: null, alt: 'diagram.png' },
    { md: '![[diagram.png|10]]', width: null, caption: '10', alt: '10' },
    { md: '![[diagram.png|示意图]]', width: null, caption: '示意图', alt: '示意图' },
    { md: '![[diagram.png|4001]]', width: null, caption: '4001', alt: '4001' },
    { md: '![[diagram.png]]', width: null, caption: null, alt: 'diagram.png' },
  ])('$md: width or caption from the label', ({ md, width, caption, alt }) => {
    const { root } = view(md)
    const wrapper = one(root, '.vault-asset')
    expect(wrapper).toHaveAttribute('data-kind', 'image')
    expect(wrapper).not.toHaveClass('vault-asset-inline')
    expect(root.querySelector('p')).toBeNull()
    const img = one(wrapper, 'a > img')
    expect(img.getAttribute('width')).toBe(width)
    expect(img).toHaveAttribute('alt', alt)
    expect(img).toHaveAttribute('loading', 'lazy')
    expect(img).toHaveAttribute('src', `/api/asset?name=diagram.png&from=${encodeURIComponent('Notes/深度')}`)
    expect(wrapper.querySelector('.vault-asset-caption')?.textContent ?? null).toBe(caption)
    expect(one(wrapper, 'a')).toMatchObject({ target: '_blank', rel: 'noreferrer noopener', title: '打开附件「diagram.png」' })
  })

  test('a Markdown image path is decoded, loses its ./ and resolves from the note folder', () => {
    useWorkspaceStore.setState({ assetVersion: 3 })
    const { root } = view('看图 ![](./附件/a%20b.png) 这里')
    const wrapper = one(root, 'p .vault-asset.vault-asset-inline')
    expect(one(wrapper, 'img')).toHaveAttribute(
      'src',
      `/api/asset?name=${encodeURIComponent('附件/a b.png')}&from=${encodeURIComponent('Notes/深度')}&v=3`,
    )
    expect(one(wrapper, 'a')).toHaveAttribute('title', '打开附件「a b.png」')
  })

  test('audio, video and file kinds', () => {
    const { root } = view('![[录音.M4A|晨会]]\n\n![[clip.webm]]\n\n![[报告.pdf]]\n\n正文里 ![[data.csv]] 一份')
    const audio = one(root, '[data-kind="audio"]')
    expect(one(audio, '.vault-asset-side .vault-asset-name')).toHaveTextContent('晨会')
    expect(one(audio, 'audio')).toHaveAttribute('preload', 'none')
    expect(one(audio, 'audio')).toHaveAttribute('controls')
    expect(one(root, '[data-kind="video"] video')).toHaveAttribute('preload', 'metadata')
    const files = root.querySelectorAll('a.vault-asset-file[data-kind="file"]')
    expect([...files].map((f) => [f.className, f.textContent])).toEqual([
      ['vault-asset-file', '报告.pdfPDF'],
      ['vault-asset-file vault-asset-file-inline', 'data.csvCSV'],
    ])
    expect(files[0]).toHaveAttribute('target', '_blank')
  })

  test.each([
    ['![[notes.unknown]]', '![[notes.unknown]]'],
    ['![](https://example.com/a.png)', null],
    ['![](./图/缺.xyz)', '![](./图/缺.xyz)'],
  ])('%s: no attachment kind, or external', (md, fallback) => {
    const { root } = view(md)
    if (fallback === null) {
      expect(one(root, 'img')).toHaveAttribute('src', 'https://example.com/a.png')
      expect(root.querySelector('.vault-asset, .vault-asset-missing')).toBeNull()
    } else {
      expect(root.querySelector('.vault-asset-missing, .note-embed-missing')).toHaveTextContent(fallback)
    }
  })

  test('browser-storage mode shows every attachment as its fallback text', () => {
    setVault({ mode: 'local' })
    const { root } = view('![[diagram.png|300]]\n\n![封面](img/c.png)')
    const missing = root.querySelectorAll('.vault-asset-missing')
    expect([...missing].map((m) => [m.textContent, m.getAttribute('title')])).toEqual([
      ['![[diagram.png]]', '没有找到附件「diagram.png」'],
      ['![封面](img/c.png)', '没有找到附件「c.png」'],
    ])
    expect(root.querySelector('img')).toBeNull()
  })

  test('a failed load is remembered until the asset version changes', () => {
    const { root } = view('![[diagram.png]]\n\n再来一次 ![[diagram.png|小图]]')
    expect(root.querySelectorAll('img')).toHaveLength(2)
    fireEvent.error(root.querySelector('img')!)
    expect(root.querySelectorAll('img')).toHaveLength(0)
    expect(root.querySelectorAll('.vault-asset-missing')).toHaveLength(2)
    act(() => bumpAssets())
    const imgs = root.querySelectorAll('img')
    expect(imgs).toHaveLength(2)
    expect(imgs[0].getAttribute('src')).toMatch(/&v=1$/)
  })
})

describe('note embeds', () => {
  test('alone in a paragraph a block card with the excerpt; in a sentence an inline chip', () => {
    const id = createNote({ title: '另一篇笔记', content: `# 标题\n\n${'很长的正文'.repeat(60)}` })
    createNote({ title: '空白页', content: '' })
    const { root } = view('![[另一篇笔记]]\n\n这里提到 ![[另一篇笔记|那篇]] 一下\n\n![[空白页]]\n\n![[不存在的]]')
    const [card, empty] = root.querySelectorAll<HTMLElement>('figure.note-embed')
    expect(card).toHaveAttribute('data-state', 'note')
    expect(card).toHaveAttribute('role', 'button')
    expect(card).toHaveAttribute('title', '打开《另一篇笔记》')
    expect(one(card, '.note-embed-title')).toHaveTextContent('另一篇笔记')
    const shown = one(card, '.note-embed-excerpt').textContent!
    expect(shown.startsWith('标题 很长的正文')).toBe(true)
    expect([...shown]).toHaveLength(221)
    expect(shown.endsWith('…')).toBe(true)
    expect(one(empty, '.note-embed-excerpt')).toHaveTextContent('（空笔记）')

    const chip = one(root, 'p > span.note-embed-inline')
    expect(chip).toHaveAttribute('data-type', 'note')
    expect(chip).toHaveTextContent('那篇')
    expect(one(root, '.note-embed-missing')).toHaveAttribute('title', '没有找到《不存在的》')
    expect(one(root, '.note-embed-missing')).toHaveTextContent('![[不存在的]]')

    fireEvent.keyDown(chip, { key: 'Enter' })
    expect(useWorkspaceStore.getState().activeTabId).toBe(`note:${id}`)
  })

  test('a drawing embed shows its element count and a preview', async () => {
    createNote({ title: '白板', type: 'drawing', content: emptyBoardContent() })
    const { root } = view('![[白板]]')
    const card = one(root, 'figure.note-embed')
    expect(card).toHaveAttribute('data-state', 'drawing')
    expect(one(card, '.note-embed-meta')).toHaveTextContent('0 个元素')
    expect(await screen.findByText((_, el) => el?.getAttribute('data-state') === 'ready')).toHaveClass('drawing-embed')
  })
})

describe('drawing blocks', () => {
  test('a drawing block renders its preview, or the parse failure in place', async () => {
    const good = '```excalidraw\n{"type":"excalidraw","elements":[]}\n```'
    const bad = '```excalidraw\n{"elements": {}}\n```'
    const { root } = view(`${good}\n\n${bad}\n\n之后`)
    const [first, second] = root.querySelectorAll('.drawing-embed')
    expect(second).toHaveAttribute('data-state', 'error')
    expect(second).toHaveTextContent('画板渲染失败：画板数据缺少 elements 数组')
    expect(first).toHaveAttribute('data-state', 'loading')
    expect(first).toHaveTextContent('正在渲染画板…')
    await vi.waitFor(() => expect(first).toHaveAttribute('data-state', 'ready'))
    // Element links inside the picture never navigate the page away.
    const click = createEvent.click(first.querySelector('svg text')!)
    fireEvent(first.querySelector('svg text')!, click)
    expect(click.defaultPrevented).toBe(true)
    expect(root).toHaveTextContent('之后')
  })

  test('a board shows the images it keeps as attachments, read from the vault', async () => {
    const board = serializeNativeBoard(emptyScene(), [
      { fileId: 'img1', path: '附件/p.png' },
      { fileId: 'gone', path: '附件/缺.png' },
    ])
    createNote({ title: '带图画板', type: 'drawing', content: board })
    stubs.exportSceneSvg.mockClear()
    const { root } = view('![[带图画板]]')
    await vi.waitFor(() => expect(root.querySelector('.drawing-embed')).toHaveAttribute('data-state', 'ready'))
    expect(stubs.exportSceneSvg).toHaveBeenCalledTimes(1)
    expect(stubs.exportSceneSvg.mock.calls[0][2]).toEqual({
      img1: { id: 'img1', mimeType: 'image/png', dataURL: 'data:image/png;base64,AAAA', created: expect.any(Number) },
    })
  })
})

describe('links and tags', () => {
  test('wiki links: existing ones open, missing ones are faint and ask to be created', () => {
    const onMissingLinkClick = vi.fn()
    const { root, onOpenLink } = view('见 [[有的笔记#小节|别名]] 与 [[不存在]]', {
      linkExists: (t) => t === '有的笔记',
      onMissingLinkClick,
    })
    const [present, missing] = root.querySelectorAll<HTMLAnchorElement>('a.wiki-link')
    expect(present).toMatchObject({ textContent: '别名', title: '打开《有的笔记》' })
    expect(present).toHaveAttribute('href', '#有的笔记')
    expect(present).toHaveAttribute('data-missing', 'false')
    expect(missing).toHaveAttribute('data-missing', 'true')
    expect(missing).toHaveAttribute('title', '创建《不存在》')
    fireEvent.click(present)
    fireEvent.click(missing)
    expect(onOpenLink).toHaveBeenCalledWith('有的笔记')
    expect(onMissingLinkClick).toHaveBeenCalledWith('不存在')
    expect(onOpenLink).toHaveBeenCalledTimes(1)
  })

  test('without linkExists every wiki link counts as existing', () => {
    const { root } = view('[[随便]]')
    expect(one(root, 'a.wiki-link')).toHaveAttribute('data-missing', 'false')
  })

  test('tags after whitespace or punctuation become buttons; others stay text', () => {
    const onTagClick = vi.fn()
    const { root } = view('#开头 文中 #研究/方法，（#括号 C#sharp 、#顿号 [[页|见 #别名]]', { onTagClick })
    const tags = [...root.querySelectorAll('button.inline-tag')].map((b) => b.textContent)
    expect(tags).toEqual(['#开头', '#研究/方法', '#括号', '#顿号'])
    expect(root.textContent).toContain('C#sharp')
    expect(one(root, 'a.wiki-link')).toHaveTextContent('见 #别名')
    fireEvent.click(root.querySelectorAll('button.inline-tag')[1])
    expect(onTagClick).toHaveBeenCalledWith('研究/方法')
  })

  test.each([
    ['[x](javascript:alert(1))', ''],
    ['[x](vbscript:msgbox)', ''],
    ['[x](https://example.com/a?b=1)', 'https://example.com/a?b=1'],
    ['[x](mailto:a@example.com)', 'mailto:a@example.com'],
    ['<https://example.com>', 'https://example.com'],
    ['www.example.com', 'http://www.example.com'],
  ])('%s links to "%s" in a new window', (md, href) => {
    const { root } = view(md)
    const link = one(root, 'a')
    expect(link.getAttribute('href')).toBe(href)
    expect(link).toHaveAttribute('target', '_blank')
    expect(link).toHaveAttribute('rel', 'noreferrer noopener')
  })

  test('an image with an unsafe scheme loses its URL', () => {
    const { root } = view('![x](javascript:alert(1))')
    expect(one(root, 'img').hasAttribute('src')).toBe(false)
  })
})

describe('Markdown', () => {
  test('code regions keep the vault syntax literal', () => {
    const { root } = view('`#标签` 与 `[[链接]]`\n\n```\n![[图.png]] #不是标签 [[也不是]]\n```\n\n~~~\n#还不是\n~~~')
    expect(root.querySelectorAll('.inline-tag, .wiki-link, .vault-asset, .note-embed-missing')).toHaveLength(0)
    expect([...root.querySelectorAll('code')].map((c) => c.textContent)).toEqual([
      '#标签',
      '[[链接]]',
      '![[图.png]] #不是标签 [[也不是]]\n',
      '#还不是\n',
    ])
  })

  test('raw HTML is shown as text, never interpreted', () => {
    const { root } = view('<b>粗</b> 与 <img src=x onerror=alert(1)>\n\n<script>alert(1)</script>')
    expect(root.querySelectorAll('b, script, img')).toHaveLength(0)
    expect(root.textContent).toContain('<b>粗</b>')
    expect(root.textContent).toContain('<script>alert(1)</script>')
  })

  test('GFM: tables, strikethrough, read-only task lists, footnotes', () => {
    const { root } = view('| a | b |\n|---|---|\n| [[x|y]] | ~~删~~ |\n\n- [x] 完成\n- [ ] 待办\n\n脚注[^1]\n\n[^1]: 说明')
    expect(root.querySelectorAll('table td')).toHaveLength(2)
    expect(one(root, 'td a.wiki-link')).toHaveTextContent('y')
    expect(one(root, 'del')).toHaveTextContent('删')
    const boxes = root.querySelectorAll<HTMLInputElement>('li input[type="checkbox"]')
    expect([...boxes].map((b) => [b.checked, b.disabled])).toEqual([
      [true, true],
      [false, true],
    ])
    const ref = one(root, 'sup a')
    expect(ref.getAttribute('href')).toMatch(/^#/)
    expect(ref.hasAttribute('target')).toBe(false)
    expect(one(root, 'section[data-footnotes]')).toHaveTextContent('说明')
  })

  test('the root carries note-body and the given class', () => {
    expect(view('x', { className: 'compact' }).root).toHaveClass('note-body', 'compact')
  })
})
