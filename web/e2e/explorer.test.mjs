// The explorer, the trash section and the palette against the real local service: files move on
// disk when the user drags, deletes a folder and restores it.
import { after, before, describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync } from 'node:fs'
import { createServer } from 'node:http'
import { readdir } from 'node:fs/promises'
import { join } from 'node:path'
import { eventually, openPage, serviceMissing, setUpBrowserSuite } from './support.mjs'

const missing = serviceMissing()
if (missing) console.log(`# skipping the explorer browser tests: ${missing}`)

const NOTES = {
  'Inbox/Keep.md': '# Keep\n\nStays in the inbox.\n',
  'Projects/Site/Plan.md': '# Plan\n\nThe plan. ![[diagram.png]]\n',
  'Projects/Site/Notes/Idea.md': '# Idea\n\nAn idea.\n',
  'Projects/Site/diagram.png': 'not really a picture',
  'Archive/Old.md': '# Old\n',
}

describe('the explorer on a real vault', { skip: missing ?? false }, () => {
  const suite = setUpBrowserSuite({ files: NOTES })
  let service
  let page
  let site

  before(async () => {
    const article = `<!doctype html><html><head><title>Slow reading</title></head><body><article><h1>Slow reading</h1>${'<p>A paragraph about reading slowly, long enough to be taken as the article body. </p>'.repeat(12)}</article></body></html>`
    site = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' })
      res.end(article)
    })
    await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve))
    service = suite.service
    ;({ page } = await openPage(suite.browser, `${service.url}/space`, { viewport: { width: 1280, height: 860 } }))
  })

  after(() => site?.close())

  const explorer = () => page.getByTestId('explorer')
  const row = (name) => explorer().getByRole('treeitem', { name, exact: true })
  const onDisk = (path) => existsSync(join(service.vault, path))
  const toast = (title) => page.getByText(title, { exact: true }).first()

  async function trashedFiles() {
    const root = join(service.vault, '_trash')
    if (!existsSync(root)) return []
    const entries = await readdir(root, { recursive: true, withFileTypes: true })
    return entries.filter((e) => e.isFile()).map((e) => join(e.parentPath ?? e.path, e.name).slice(root.length + 1))
  }

  it('drags a note into another folder and the file moves', async () => {
    await row('Keep').dragTo(row('Archive'))
    await toast('已移动到「Archive」').waitFor()
    await eventually(() => onDisk('Archive/Keep.md') && !onDisk('Inbox/Keep.md'), { message: 'Keep.md in Archive' })
  })

  it('deletes a folder into the trash as one batch and restores it whole', async () => {
    await row('Site').click({ button: 'right' })
    await page.getByRole('menuitem', { name: '删除文件夹' }).click()
    const ask = page.getByRole('dialog', { name: '把文件夹「Site」移入回收站？' })
    await ask.getByRole('button', { name: '移入回收站' }).click()
    await toast('已把「Site」移入回收站').waitFor()
    await eventually(() => !onDisk('Projects/Site'), { message: 'the folder gone from disk' })
    const trashed = await trashedFiles()
    for (const path of ['Projects/Site/Plan.md', 'Projects/Site/Notes/Idea.md', 'Projects/Site/diagram.png']) {
      assert.ok(trashed.some((p) => p.endsWith(path)), `${path} in the trash: ${trashed.join(', ')}`)
    }
    assert.equal(await row('Site').count(), 0)

    await explorer().getByRole('button', { name: /回收站/ }).click()
    await explorer().getByText('删掉的文件夹').waitFor()
    await explorer().getByRole('button', { name: '整批恢复' }).click()
    await toast('已恢复「Projects/Site」').waitFor()
    await eventually(() => onDisk('Projects/Site/Plan.md') && onDisk('Projects/Site/Notes/Idea.md') && onDisk('Projects/Site/diagram.png'), {
      message: 'the batch back in place',
    })
    await row('Plan').waitFor()
    assert.deepEqual(await trashedFiles(), [])
  })

  it('restores one note from a trashed folder to where it lay', async () => {
    await row('Notes').click({ button: 'right' })
    await page.getByRole('menuitem', { name: '删除文件夹' }).click()
    await page.getByRole('dialog').getByRole('button', { name: '移入回收站' }).click()
    await eventually(() => !onDisk('Projects/Site/Notes'), { message: 'Notes gone' })
    const restore = explorer().locator('.trash-row').filter({ hasText: 'Idea' }).getByRole('button', { name: '恢复' })
    await restore.click()
    await eventually(() => onDisk('Projects/Site/Notes/Idea.md'), { message: 'Idea.md back' })
    await row('Idea').waitFor()
  })

  it('finds a note and runs a command from the palette, and creates a folder named inline', async () => {
    await page.keyboard.press('Control+p')
    await page.getByRole('combobox', { name: '命令面板搜索' }).fill('Old')
    await page.keyboard.press('Enter')
    await page.getByRole('tablist', { name: '标签页' }).getByRole('tab', { name: /Old/ }).waitFor()

    await page.keyboard.press('Control+p')
    await page.getByRole('combobox', { name: '命令面板搜索' }).fill('深色')
    await page.keyboard.press('Enter')
    await eventually(() => page.evaluate(() => document.documentElement.classList.contains('dark')), { message: 'the dark theme' })

    await explorer().getByRole('button', { name: '新建文件夹 (Ctrl+Shift+N)' }).click()
    const field = explorer().getByRole('textbox', { name: '重命名' })
    await field.fill('Reading')
    await field.press('Enter')
    await row('Reading').waitFor()
  })

  it('clips an address typed into the palette and opens the clipped note', async () => {
    const address = `http://localhost:${site.address().port}/slow-reading`
    await page.keyboard.press('Control+p')
    await page.getByRole('combobox', { name: '命令面板搜索' }).fill(address)
    await page.getByRole('option', { name: `剪藏网页：${address}` }).click()
    const dialog = page.getByRole('dialog', { name: '剪藏网页' })
    assert.equal(await dialog.getByLabel(/网页地址/).inputValue(), address)
    await dialog.getByRole('button', { name: '剪藏', exact: true }).click()
    await dialog.waitFor({ state: 'detached' })
    await page.getByRole('tablist', { name: '标签页' }).getByRole('tab', { name: /Slow reading/ }).waitFor()
    const clips = await readdir(join(service.vault, 'Inbox', 'Clips'))
    assert.equal(clips.length, 1)
  })
})
