import { act, fireEvent, render, screen } from '@testing-library/react'
import { initialShellFeeds, publishShellFeeds, useShellFeeds } from '../app/shell/feeds'
import { openTab } from '../app/workspaceOps'
import { useUiStore } from '../app/uiStore'
import { useWorkspaceStore } from '../app/workspaceStore'
import { createNote, deleteNote, setNoteMeta, setSelection, useNotesStore } from '../vault'
import { ArticleReader } from './ArticleReader'
import { registerSelectionBar } from './selectionBar'
import { resetStores } from './testStores'

registerSelectionBar(({ noteId, rect }) => <div data-testid="bar">{`${noteId}:${rect.width}`}</div>)

const workspace = () => useWorkspaceStore.getState()
const notes = () => useNotesStore.getState()

let articleId: string

beforeEach(() => {
  useShellFeeds.setState(initialShellFeeds(), true)
  resetStores([{ id: 'articles', name: 'Articles', parentId: null, order: 1, collapsed: false }])
  createNote({ title: '已有笔记', content: '引用 [[长文]]' })
  articleId = createNote({
    folderId: 'articles',
    type: 'article',
    title: '长文',
    content: '读到 [[已有笔记]] 和 [[新概念]]，见 #阅读',
  })
  setNoteMeta(articleId, { source: 'example.com', author: '作者甲', publishedAt: '2024-05-01', readMinutes: 7, summary: '一段摘要' })
  openTab('reader', articleId, '长文')
})

describe('article reader', () => {
  test('an unknown or trashed article shows the empty state', () => {
    const { rerender } = render(<ArticleReader noteId="nope" />)
    expect(screen.getByText('文章不存在')).toBeInTheDocument()
    expect(screen.getByText('可能已被移入回收站或删除。')).toBeInTheDocument()
    act(() => deleteNote(articleId))
    rerender(<ArticleReader noteId={articleId} />)
    expect(screen.getByText('文章不存在')).toBeInTheDocument()
  })

  test('header and body: source, facts, summary, favourite, editing, backlinks', () => {
    const { container } = render(<ArticleReader noteId={articleId} />)
    expect(screen.getByText('文章')).toHaveClass('quob-badge--warning')
    expect(container.querySelector('.article-reader-source')).toHaveTextContent('example.com')
    expect(screen.getByRole('heading', { level: 1, name: '长文' })).toBeInTheDocument()
    expect(screen.getByText('作者甲 · example.com · 2024-05-01 · 约 7 分钟')).toBeInTheDocument()
    expect(screen.getByText('一段摘要')).toHaveClass('article-reader-summary')
    expect(screen.getByText('选中正文后会出现「解释 / 总结 / 改写 / 交给 Agent」，选区会自动进入 Agent 上下文。')).toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: '收藏' }))
    expect(notes().notes.find((n) => n.id === articleId)!.favorite).toBe(true)
    expect(screen.getByRole('button', { name: '取消收藏' })).toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: '引用 1' }))
    expect(workspace().layout).toMatchObject({ rightOpen: true, rightSection: 'backlinks' })

    fireEvent.click(screen.getByRole('button', { name: '切换编辑' }))
    expect(workspace().tabs.map((t) => t.id)).toEqual([`note:${articleId}`])
    expect(workspace().tabs[0].mode).toBe('edit')
  })

  test('the path stands in for a missing source', () => {
    setNoteMeta(articleId, { source: undefined })
    const { container } = render(<ArticleReader noteId={articleId} />)
    expect(container.querySelector('.article-reader-source')).toHaveTextContent('Articles/长文.md')
  })

  test('wiki links open their note or create it in the article folder; tags open the properties', () => {
    const { container } = render(<ArticleReader noteId={articleId} />)
    const [existing, missing] = container.querySelectorAll<HTMLElement>('a.wiki-link')
    expect(existing).toHaveAttribute('data-missing', 'false')
    expect(missing).toHaveAttribute('data-missing', 'true')

    fireEvent.click(existing)
    const target = notes().notes.find((n) => n.title === '已有笔记')!
    expect(workspace().activeTabId).toBe(`note:${target.id}`)

    fireEvent.click(missing)
    const created = notes().notes.find((n) => n.title === '新概念')!
    expect(created).toMatchObject({ folderId: 'articles', content: '# 新概念\n\n', path: 'Articles/新概念.md' })
    expect(workspace().activeTabId).toBe(`note:${created.id}`)
    expect(useUiStore.getState().toasts.at(-1)).toMatchObject({ title: '已创建《新概念》', tone: 'success' })
    // The link now exists.
    expect(container.querySelectorAll('a.wiki-link')[1]).toHaveAttribute('data-missing', 'false')

    fireEvent.click(screen.getByRole('button', { name: '#阅读' }))
    expect(workspace().layout).toMatchObject({ rightOpen: true, rightSection: 'properties' })
  })

  test('inside a project, links and backlinks stay within it', () => {
    publishShellFeeds({ projects: [{ path: 'Articles', name: '文章库' }] })
    const { container } = render(<ArticleReader noteId={articleId} />)
    expect([...container.querySelectorAll('a.wiki-link')].map((a) => a.getAttribute('data-missing'))).toEqual(['true', 'true'])
    expect(screen.getByRole('button', { name: '引用 0' })).toBeInTheDocument()
  })

  test('a selection inside the article becomes the notes selection; closing clears it', () => {
    const { container, unmount } = render(<ArticleReader noteId={articleId} />)
    const article = container.querySelector('article')!
    const selectIn = (node: Node, selected: string, rect = { width: 40, height: 16 }) => {
      const range = { commonAncestorContainer: node, getBoundingClientRect: () => rect as DOMRect }
      vi.spyOn(window, 'getSelection').mockReturnValue({
        isCollapsed: selected === '',
        rangeCount: 1,
        toString: () => selected,
        getRangeAt: () => range,
      } as unknown as globalThis.Selection)
    }

    selectIn(document.body, '外面的字')
    fireEvent.mouseUp(article)
    expect(notes().selection).toBeNull()

    selectIn(article.querySelector('p')!.firstChild!, '   ')
    fireEvent.keyUp(article)
    expect(notes().selection).toBeNull()

    selectIn(article.querySelector('p')!.firstChild!, '读到')
    fireEvent.mouseUp(article)
    expect(notes().selection).toEqual({ noteId: articleId, text: '读到', from: 0, to: 0 })
    expect(screen.getByTestId('bar')).toHaveTextContent(`${articleId}:40`)
    fireEvent.scroll(container.querySelector('.article-reader')!)
    expect(screen.queryByTestId('bar')).toBeNull()

    // A selection whose box is empty (collapsed into an element) shows no bar.
    selectIn(article.querySelector('p')!.firstChild!, '读到', { width: 0, height: 0 })
    fireEvent.mouseUp(article)
    expect(screen.queryByTestId('bar')).toBeNull()

    unmount()
    expect(notes().selection).toBeNull()

    // A selection another view took meanwhile survives the reader closing.
    const again = render(<ArticleReader noteId={articleId} />)
    act(() => setSelection({ noteId: 'other', text: 'x', from: 1, to: 2 }))
    again.unmount()
    expect(notes().selection).toMatchObject({ noteId: 'other' })
  })
})
