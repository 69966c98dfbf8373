// The frame in a real browser: browser-storage mode without a service, pane resizing, the rail,
// the right panel and the missing-page notice; with the service, screenshots of both themes.
import { describe, it } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { distMissing, eventually, launchBrowser, openPage as openFreshPage, serviceMissing, setUpBrowserSuite, startService } from './support.mjs'

// Set to a folder to keep screenshots of the frame in both themes.
const SCREENS = process.env.TOLVAREN_SCREENS

describe('the frame without the local service', { skip: distMissing() ?? false }, () => {
  const suite = setUpBrowserSuite({ staticPage: true })
  const openPage = (path = '/space') => openFreshPage(suite.browser, `${suite.server.url}${path}`, { mode: '浏览器存储' })

  const width = (locator) => locator.evaluate((el) => el.getBoundingClientRect().width)
  // The frame renders the new width after the pointer events: wait for it instead of reading once.
  const hasWidth = async (locator, px) => {
    let last
    await eventually(async () => (last = await width(locator)) === px, { message: `a width of ${px} px` }).catch(() => {
      assert.fail(`expected a width of ${px} px, found ${last}`)
    })
  }

  async function drag(page, handle, dx) {
    const box = await handle.boundingBox()
    const x = box.x + box.width / 2
    const y = box.y + box.height / 2
    await page.mouse.move(x, y)
    await page.mouse.down()
    await page.mouse.move(x + dx / 2, y, { steps: 4 })
    await page.mouse.move(x + dx, y, { steps: 4 })
    await page.mouse.up()
  }

  it('starts in browser-storage mode with the demonstration notes', async () => {
    const { context, page, errors } = await openPage()
    const mode = page.getByTestId('vault-mode')
    assert.equal(await mode.getAttribute('title'), '数据保存在浏览器本地存储中，未连接本地知识库')
    assert.match(await mode.innerText(), /Tolvaren Research/)
    await page.getByText('Tolvaren Research · 本地知识库').waitFor()
    assert.ok((await page.getByTestId('explorer').getByRole('treeitem').count()) > 5)
    assert.deepEqual(errors, [])
    await context.close()
  })

  it('clamps both panes while dragging their handles', async () => {
    const { context, page } = await openPage()
    const explorer = page.getByTestId('explorer')
    await drag(page, page.getByRole('separator', { name: '调整文件导航宽度' }), -300)
    await hasWidth(explorer, 200)
    await drag(page, page.getByRole('separator', { name: '调整文件导航宽度' }), 60)
    await hasWidth(explorer, 260)

    await page.getByRole('button', { name: '展开右栏' }).click()
    const right = page.getByTestId('right-panel')
    await hasWidth(right, 320)
    await drag(page, page.getByRole('separator', { name: '调整右栏宽度' }), -400)
    await hasWidth(right, 480)
    await page.getByRole('button', { name: '收起右栏' }).click()
    await page.getByRole('button', { name: '展开右栏' }).waitFor()
    await context.close()
  })

  it('opens a note from the home page and shows its properties and backlinks', async () => {
    const { context, page } = await openPage()
    const recent = page.getByRole('region', { name: '最近打开' }).getByRole('button').first()
    const title = (await recent.locator('.shell-home__entry-title').innerText()).trim()
    await recent.click()
    await page.waitForURL(/\/notes\//)
    await page.getByRole('tablist', { name: '标签页' }).getByRole('tab').filter({ hasText: title }).waitFor()
    await page.keyboard.press('Control+J')
    await page.getByTestId('right-panel').getByRole('tab', { name: '属性' }).click()
    await page.getByTestId('right-panel').getByText('字数').waitFor()
    await page.getByTestId('right-panel').getByRole('tab', { name: '反链' }).click()
    await page.getByText(/^反向链接（\d+）$/).waitFor()
    await context.close()
  })

  it('expands the rail into labels and toggles the explorer from its header', async () => {
    const { context, page } = await openPage()
    const rail = page.getByRole('navigation', { name: '导航' })
    const column = rail.locator('xpath=..')
    await hasWidth(column, 48)
    await rail.getByRole('button', { name: '展开图标栏' }).click()
    await page.waitForFunction(() => document.querySelector('.shell__rail').getBoundingClientRect().width === 152)
    await rail.getByText('Agent 面板').waitFor()
    await rail.getByRole('button', { name: '收起文件导航 (Ctrl+B)' }).click()
    assert.equal(await page.getByTestId('explorer').count(), 0)
    await page.keyboard.press('Control+B')
    await page.getByTestId('explorer').waitFor()
    await context.close()
  })

  it('shows the missing-page notice and leads back home', async () => {
    const { context, page } = await openPage('/no/such/page')
    await page.getByText('页面不存在').waitFor()
    await page.getByRole('button', { name: '返回知识空间' }).click()
    await page.waitForURL(/\/space$/)
    await page.getByRole('heading', { name: '知识空间' }).waitFor()
    await context.close()
  })
})

// Waits until no transition or animation is running, so a screenshot shows the settled frame.
const stillFrame = (page) => page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'))

const missing = serviceMissing()
describe('screenshots of the frame', { skip: !SCREENS ? 'set TOLVAREN_SCREENS to a folder to take them' : (missing ?? false) }, () => {
  it('captures the frame in light and dark theme', async () => {
    await mkdir(SCREENS, { recursive: true })
    const service = await startService({
      'Welcome.md': '# Welcome\n\nThe vault on disk, mirrored by the client. Links to [[Reading list]] and [[Ideas]]. #start\n',
      'Reading list.md': '# Reading list\n\n- Local-first software\n- [[Welcome]]\n',
      'Projects/Ideas.md': '# Ideas\n\nSketches for later. #idea\n',
    })
    const browser = await launchBrowser()
    try {
      const { context, page } = await openFreshPage(browser, `${service.url}/space`, { viewport: { width: 1360, height: 820 } })
      await page.getByTestId('explorer').getByRole('treeitem', { name: 'Reading list', exact: true }).click()
      await page.getByTestId('explorer').getByRole('treeitem', { name: 'Welcome', exact: true }).click()
      await page.getByRole('button', { name: '展开右栏' }).click()
      await page.getByRole('navigation', { name: '导航' }).getByRole('button', { name: '展开图标栏' }).click()
      await page.waitForFunction(() => document.querySelector('.shell__rail').getBoundingClientRect().width === 152)
      await stillFrame(page)
      await page.screenshot({ path: join(SCREENS, 'shell-light.png') })
      await page.getByRole('button', { name: '切换到深色主题' }).click()
      await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
      await page.getByRole('tab', { name: /Reading list/ }).click()
      await stillFrame(page)
      await page.screenshot({ path: join(SCREENS, 'shell-dark.png') })
      await page.goto(`${service.url}/settings`)
      await page.getByRole('textbox', { name: '本地知识库存储路径' }).waitFor()
      await page.getByRole('button', { name: '收起右栏' }).click()
      await page.getByRole('textbox', { name: '本地知识库存储路径' }).scrollIntoViewIfNeeded()
      await stillFrame(page)
      await page.screenshot({ path: join(SCREENS, 'settings-dark.png') })
      await context.close()
    } finally {
      await browser.close()
      await service.stop()
    }
  })
})
