// The note editor against the real local service: drafts reach the disk when the tab changes,
// dropped files become attachments within the size limit, and a missing wiki link clicked in the
// preview becomes a new note.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { readdir } from 'node:fs/promises'
import { join } from 'node:path'
import { eventually, openPage as openShellPage, serviceMissing, setUpBrowserSuite } from './support.mjs'

const missing = serviceMissing()
if (missing) console.log(`# skipping the editor browser tests: ${missing}`)

const SCREENS = process.env.EDITOR_SCREENS_DIR

const NOTES = {
  'Alpha.md': '# Alpha\n\nFirst note.\n',
  'Ideas/Beta.md': '# Beta\n\nSecond note.\n',
  'Ideas/Links.md': '# Links\n\nSee [[不存在的笔记]] and [[Beta]].\n',
  'Showcase.md': [
    '# 实时预览',
    '',
    '正文有 **加粗**、_斜体_、~~删除~~、==高亮==、`code` 与 [[Beta|别名链接]]，还有 #标签 和 [网站](https://example.com)。',
    '',
    '## 任务',
    '',
    '- [x] 已完成的事',
    '- [ ] 还没做的事',
    '- 普通条目',
    '1. 有序条目',
    '',
    '> 一段引用',
    '',
    '```ts',
    'const answer = 42',
    '```',
    '',
    '---',
    '',
    '光标所在行显示源码。',
    '',
  ].join('\n'),
}

describe('the note editor on a real vault', { skip: missing ?? false }, () => {
  const suite = setUpBrowserSuite({ files: NOTES })
  const openPage = () => openShellPage(suite.browser, `${suite.service.url}/space`)

  const explorer = (page) => page.getByTestId('explorer')
  const tabs = (page) => page.getByRole('tablist', { name: '标签页' }).getByRole('tab')
  const openNote = async (page, title, mode = '编辑') => {
    await explorer(page).getByRole('treeitem', { name: title, exact: true }).click()
    await tabs(page).filter({ hasText: title }).and(page.locator('[aria-selected="true"]')).waitFor()
    await page.locator('.note-view__tools').getByRole('tab', { name: mode, exact: true }).click()
  }
  const editor = (page) => page.locator('.shell-view .cm-content')

  it('saves what was typed when the tab changes at once, and the file holds it', async () => {
    const { context, page, errors } = await openPage()
    await openNote(page, 'Alpha')
    await editor(page).click()
    await page.keyboard.press('Control+End')
    await page.keyboard.type('## 计划\n- [ ] 买牛奶')
    await page.keyboard.press('Enter')
    await page.keyboard.type('写 [[Bet')
    await page.getByRole('listbox', { name: '链接到笔记' }).getByRole('option', { name: 'Beta' }).waitFor()
    await page.keyboard.press('Enter')
    // Straight to another tab, long before the autosave pause.
    await explorer(page).getByRole('treeitem', { name: 'Beta', exact: true }).click()
    const expected = '# Alpha\n\nFirst note.\n## 计划\n- [ ] 买牛奶\n- [ ] 写 [[Beta]]'
    await eventually(async () => (await suite.service.read('Alpha.md')).includes(expected), { message: 'the typed text on disk' })
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('saves what was typed when the tab is closed at once', async () => {
    const { context, page } = await openPage()
    await openNote(page, 'Beta')
    await editor(page).click()
    await page.keyboard.press('Control+End')
    await page.keyboard.type('\nClosed right away.')
    await tabs(page).filter({ hasText: 'Beta' }).getByRole('button', { name: '关闭标签' }).click()
    await eventually(async () => (await suite.service.read('Ideas/Beta.md')).includes('Second note.\n\nClosed right away.'), {
      message: 'the typed text on disk',
    })
    await context.close()
  })

  it('inserts a dropped file as an embed and refuses one over the size limit', async (t) => {
    // A service without the upload endpoint answers 404 to every upload.
    const probe = await fetch(`${suite.service.url}/api/asset`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' })
    if (probe.status === 404) {
      t.skip('the service has no POST /api/asset yet')
      return
    }
    const { context, page } = await openPage()
    await openNote(page, 'Alpha')
    await editor(page).click()
    await page.keyboard.press('Control+End')
    const transfer = await page.evaluateHandle(() => {
      const data = new DataTransfer()
      data.items.add(new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 0, 0])], 'small.png', { type: 'image/png' }))
      data.items.add(new File([new Uint8Array(30 * 1024 * 1024)], 'huge.zip', { type: 'application/zip' }))
      return data
    })
    await editor(page).dispatchEvent('dragover', { dataTransfer: transfer })
    await page.getByText('松开以插入附件').waitFor()
    await editor(page).dispatchEvent('drop', { dataTransfer: transfer })
    await page.getByRole('alert').filter({ hasText: '插入附件失败：huge.zip' }).filter({ hasText: '文件超过 20 MB' }).waitFor()
    await page.getByRole('status').filter({ hasText: '已插入附件' }).waitFor()
    assert.equal(await page.getByText('松开以插入附件').count(), 0)
    // The draft reaches the file after the autosave pause and the write-back.
    const text = await eventually(
      async () => {
        const body = await suite.service.read('Alpha.md')
        return body.includes('small.png]]') ? body : null
      },
      { message: 'the embed on disk' },
    )
    const embeds = text.match(/!\[\[[^\]]+\]\]/g) ?? []
    assert.equal(embeds.length, 1, text)
    const stored = embeds[0].slice(3, -2)
    const folder = stored.includes('/') ? stored.slice(0, stored.lastIndexOf('/')) : ''
    assert.ok((await readdir(join(suite.service.vault, folder))).includes('small.png'), stored)
    await context.close()
  })

  it('creates the note of a missing wiki link clicked in the preview, beside the source', async () => {
    const { context, page } = await openPage()
    await openNote(page, 'Links', '预览')
    await page.locator('.note-view__preview a.wiki-link', { hasText: '不存在的笔记' }).click()
    await tabs(page).filter({ hasText: '不存在的笔记' }).and(page.locator('[aria-selected="true"]')).waitFor()
    await page.getByRole('status').filter({ hasText: '已创建《不存在的笔记》' }).waitFor()
    await eventually(async () => (await suite.service.read('Ideas/不存在的笔记.md')).includes('# 不存在的笔记'), {
      message: 'the new note on disk',
    })
    await context.close()
  })

  it('renders the live preview, with the cursor line as source', async () => {
    const { context, page } = await openPage()
    await openNote(page, 'Showcase')
    await page.locator('.cm-lp-check').first().waitFor()
    await page.locator('.cm-lp-h2', { hasText: '任务' }).click()
    assert.equal(await page.locator('.cm-lp-check[aria-checked="true"]').count(), 1)
    assert.equal(await page.locator('.cm-lp-h1').innerText(), '实时预览')
    // The cursor's line shows its source, marks included.
    await page.locator('.cm-line', { hasText: '## 任务' }).waitFor()
    if (SCREENS) {
      await page.screenshot({ path: join(SCREENS, 'editor-live-preview-light.png') })
      await page.evaluate(() => document.documentElement.classList.add('dark'))
      await page.screenshot({ path: join(SCREENS, 'editor-live-preview-dark.png') })
    }
    await context.close()
  })
})
