// The client against the real local service on a temporary vault: loading, writing back,
// following the disk, restoring after a reload and switching the vault from the settings page.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { eventually, openPage as openFreshPage, serviceMissing, setUpBrowserSuite, writeNotes } from './support.mjs'

const missing = serviceMissing()
if (missing) console.log(`# skipping the vault browser tests: ${missing}`)

const NOTES = {
  'Alpha.md': '# Alpha\n\nThe first note links to [[Beta]].\n',
  'Ideas/Beta.md': '# Beta\n\nA second note. #idea\n',
  'Ideas/Gamma.md': '# Gamma\n\nA third one.\n',
}

describe('the workspace on a real vault', { skip: missing ?? false }, () => {
  const suite = setUpBrowserSuite({ files: NOTES })
  const openPage = (path = '/space') => openFreshPage(suite.browser, `${suite.service.url}${path}`)

  const explorer = (page) => page.getByTestId('explorer')
  const explorerNote = (page, title) => explorer(page).getByRole('treeitem', { name: title, exact: true })
  const tabs = (page) => page.getByRole('tablist', { name: '标签页' }).getByRole('tab')
  // Opens the note from the explorer in the editor's source mode and returns its text area.
  const openNote = async (page, title) => {
    await explorer(page).getByRole('treeitem', { name: title, exact: true }).click()
    await tabs(page).filter({ hasText: title }).and(page.locator('[aria-selected="true"]')).waitFor()
    await page.locator('.note-view__tools').getByRole('tab', { name: '编辑', exact: true }).click()
    const editor = page.locator('.shell-view .cm-content')
    await editor.waitFor()
    return editor
  }

  it('loads the vault in local-file mode instead of the demonstration notes', async () => {
    const { context, page, errors } = await openPage()
    for (const title of ['Alpha', 'Beta', 'Gamma']) await explorer(page).getByRole('treeitem', { name: title, exact: true }).waitFor()
    assert.equal(await explorer(page).getByRole('treeitem').filter({ hasText: 'Agent Architecture' }).count(), 0)
    assert.match(await page.getByTestId('vault-mode').getAttribute('title'), /vault$/)
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('opens a note or an article named by the address on a fresh profile', async () => {
    const listing = await (await fetch(`${suite.service.url}/api/vault`)).json()
    const id = listing.files.find((f) => f.path === 'Ideas/Gamma.md').id
    for (const [route, view] of [
      ['notes', '.shell-view'],
      ['reader', '.shell-view .article-reader'],
    ]) {
      const path = `/${route}/${encodeURIComponent(id)}`
      const { context, page, errors } = await openPage(path)
      await tabs(page).filter({ hasText: 'Gamma' }).and(page.locator('[aria-selected="true"]')).waitFor()
      await page.locator(view).getByText('A third one.').first().waitFor()
      assert.equal(new URL(page.url()).pathname, path)
      assert.equal(await page.getByText(route === 'notes' ? '笔记不存在或已删除' : '文章不存在或已删除').count(), 0)
      assert.deepEqual(errors, [])
      await context.close()
    }
  })

  it('turns an address naming no note of the vault back to the home page', async () => {
    const { context, page } = await openPage('/notes/no-such-note')
    await page.getByText('笔记不存在或已删除').waitFor()
    await page.waitForURL(/\/space$/)
    await context.close()
  })

  it('writes an edit made in the client to the file, and shows an edit made on disk in the open tab', async () => {
    const { context, page } = await openPage()
    const editor = await openNote(page, 'Alpha')
    await editor.click()
    await page.keyboard.press('Control+End')
    await page.keyboard.type('\nTyped in the browser.')
    await eventually(async () => (await suite.service.read('Alpha.md')).includes('Typed in the browser.'), { message: 'the edit on disk' })

    await suite.service.write('Alpha.md', '# Alpha\n\nRewritten by another program.\n')
    await eventually(async () => (await editor.innerText()).includes('Rewritten by another program.'), { message: 'the disk edit in the tab' })
    await context.close()
  })

  it('keeps a dirty draft when the file changes on disk, warns once, and lets the disk win on saving', async () => {
    const { context, page } = await openPage()
    const editor = await openNote(page, 'Beta')
    await editor.click()
    await page.keyboard.press('Control+End')
    const toasts = page.locator('.quob-toast').filter({ hasText: '磁盘上的文件被修改' })
    // Keep typing so the draft stays unsaved while the disk changes twice.
    let typing = true
    const typer = (async () => {
      while (typing) {
        await page.keyboard.type('x')
        await page.waitForTimeout(250)
      }
    })()
    await tabs(page).filter({ hasText: 'Beta' }).getByLabel('有未保存改动').waitFor()
    await suite.service.write('Ideas/Beta.md', '# Beta\n\nChanged on disk once.\n')
    await toasts.first().waitFor()
    await suite.service.write('Ideas/Beta.md', '# Beta\n\nChanged on disk twice.\n')
    // Events arrive in order: once a file written after the second change shows up, that change
    // has been handled too.
    await suite.service.write('Ideas/Marker.md', '# Marker\n')
    await explorerNote(page, 'Marker').waitFor()
    typing = false
    await typer
    assert.equal(await toasts.count(), 1)
    assert.match(await toasts.first().innerText(), /《Beta》当前草稿已保留，保存时会以磁盘为准/)
    const kept = await editor.innerText()
    assert.match(kept, /A second note\./)
    assert.match(kept, /#idea\s*x+/)

    // Saving the draft meets the newer file: the disk's text wins, with its own warning.
    await page.keyboard.press('Control+S')
    await page.locator('.quob-toast').filter({ hasText: '文件已在外部修改' }).filter({ hasText: '《Beta》已采用磁盘上的最新版本' }).waitFor()
    await eventually(async () => (await editor.innerText()).includes('Changed on disk twice.'), { message: 'the disk text in the tab' })
    await eventually(async () => (await suite.service.read('Ideas/Beta.md')).includes('Changed on disk twice.'), { message: 'the disk text kept' })
    assert.doesNotMatch(await suite.service.read('Ideas/Beta.md'), /A second note/)
    await context.close()
  })

  it('restores the tabs and the active route after a reload', async () => {
    const { context, page } = await openPage()
    await openNote(page, 'Gamma')
    await openNote(page, 'Alpha')
    await tabs(page).filter({ hasText: 'Gamma' }).click()
    await page.waitForURL(/\/notes\//)
    const url = page.url()
    const activeTab = `note:${decodeURIComponent(new URL(url).pathname.split('/').pop())}`
    // The snapshot is written shortly after a change; reload once it names the active tab.
    await page.waitForFunction(
      (id) => JSON.parse(localStorage.getItem('quob.v2.state') ?? '{}').workspace?.activeTabId === id,
      activeTab,
    )
    await page.reload()
    await page.getByTestId('vault-mode').getByText('本地文件').waitFor()
    await page.locator('.shell-view .cm-content').getByText('A third one.').waitFor()
    assert.equal(page.url(), url)
    assert.deepEqual(await tabs(page).allInnerTexts(), ['Gamma', 'Alpha'])
    await context.close()
  })

  it('returns to a scrolled note at the same position', async () => {
    const long = `# Long\n\n${Array.from({ length: 400 }, (_, i) => `Line ${i + 1}`).join('\n')}\n`
    await suite.service.write('Long.md', long)
    const { context, page } = await openPage()
    await openNote(page, 'Long')
    const scroller = page.locator('.shell-view .cm-scroller')
    await scroller.evaluate((el) => (el.scrollTop = 2400))
    // The editor settles the offset on a line of its own choosing: wait until it stops moving.
    const left = await eventually(
      () =>
        scroller.evaluate(
          (el) =>
            new Promise((resolve) => {
              const first = el.scrollTop
              setTimeout(() => resolve(el.scrollTop === first ? first : 0), 150)
            }),
        ),
      { message: 'the editor to settle its scroll offset' },
    )
    assert.ok(left > 2000)
    await openNote(page, 'Gamma')
    await tabs(page).filter({ hasText: 'Long' }).click()
    await eventually(async () => Math.abs((await scroller.evaluate((el) => el.scrollTop)) - left) <= 1, { message: 'the scroll position' })
    await context.close()
  })

  it('switches to another folder from the settings page and shows its notes', async () => {
    const other = join(suite.service.base, 'other-vault')
    await mkdir(other, { recursive: true })
    await writeNotes(other, { 'Delta.md': '# Delta\n\nIn the other vault.\n' })
    const { context, page } = await openPage('/settings')
    const input = page.getByRole('textbox', { name: '本地知识库存储路径' })
    await eventually(async () => (await input.inputValue()) === suite.service.vault, { message: 'the vault path in the panel' })
    await input.fill(other)
    await page.getByRole('button', { name: '检查' }).click()
    await page.getByText('目录可用 · 已有 1 篇 Markdown').waitFor()
    await page.getByRole('button', { name: '保存并切换' }).click()
    await page.getByRole('dialog', { name: '切换本地知识库目录？' }).getByRole('button', { name: '切换' }).click()
    await page.getByText(`已切换到 ${other}`).waitFor()
    await explorer(page).getByRole('treeitem', { name: 'Delta', exact: true }).waitFor()
    assert.equal(await explorer(page).getByRole('treeitem', { name: 'Alpha', exact: true }).count(), 0)
    assert.match(await page.getByTestId('vault-mode').innerText(), /本地文件\s*·\s*other-vault/)

    await page.getByRole('button', { name: '恢复默认' }).click()
    await page.getByRole('dialog', { name: '恢复默认知识库目录？' }).getByRole('button', { name: '恢复默认' }).click()
    await page.getByText(`已恢复默认路径 ${suite.service.vault}`).waitFor()
    await explorerNote(page, 'Alpha').waitFor()
    assert.equal(await input.inputValue(), suite.service.vault)
    await context.close()
  })
})
