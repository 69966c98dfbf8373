import { renderBoardPreview, renderSceneSvg, type PreviewLibrary } from './preview'
import { serializeNativeBoard } from './serialize'
import { testFile, testScene } from './testScenes'

const file = testFile
const scene = testScene({
  elements: [
    { type: 'image', id: 'i', fileId: 'img' },
    { type: 'text', id: 'gone', isDeleted: true },
  ],
  appState: { viewBackgroundColor: '#123456', zoom: { value: 3 } },
  files: { img: file('img', 'data:image/png;base64,OLD'), other: file('other', 'data:image/png;base64,X') },
})

function fakeLibrary(calls: unknown[]): () => Promise<PreviewLibrary> {
  const library = {
    restoreElements: (elements: unknown) => elements,
    exportToSvg: async (options: unknown) => {
      calls.push(options)
      return document.createElementNS('http://www.w3.org/2000/svg', 'svg')
    },
  }
  return async () => library as unknown as PreviewLibrary
}

describe('board preview', () => {
  it('draws the live elements with the stored view settings, dark mode and the loaded images', async () => {
    const calls: unknown[] = []
    const outcome = await renderBoardPreview(serializeNativeBoard(scene), {
      dark: true,
      files: { img: file('img', 'data:image/png;base64,NEW') },
      library: fakeLibrary(calls),
    })
    expect(outcome.ok && outcome.svg.tagName).toBe('svg')
    expect(calls).toEqual([
      {
        elements: [{ type: 'image', id: 'i', fileId: 'img' }],
        appState: { viewBackgroundColor: '#123456', exportBackground: true, exportWithDarkMode: true },
        files: { img: file('img', 'data:image/png;base64,NEW'), other: file('other', 'data:image/png;base64,X') },
        exportPadding: 10,
      },
    ])
  })

  it('leaves the background out for a board shown inline', async () => {
    const calls: { appState: { exportBackground: boolean } }[] = []
    await renderSceneSvg(scene, { background: false, library: fakeLibrary(calls) })
    expect(calls[0].appState.exportBackground).toBe(false)
  })

  it('yields the parse message or the drawing failure instead of throwing', async () => {
    expect(await renderBoardPreview('随便写写', { library: fakeLibrary([]) })).toEqual({ ok: false, error: '没有找到 excalidraw 代码块' })
    const failing = async () => {
      throw new Error('chunk failed to load')
    }
    expect(await renderBoardPreview('', { library: failing })).toEqual({ ok: false, error: 'chunk failed to load' })
  })
})
