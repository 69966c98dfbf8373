import { boardExtension, exportFileName, importedBoardTitle, titleFromBoardFileName } from './names'
import { emptyBoardContent } from './newBoard'
import { serializeEnvelopeBoard } from './serialize'
import { emptyScene } from './scene'

describe('board file names', () => {
  it.each([
    ['Plan.excalidraw.md', 'Plan'],
    ['/home/u/boards/Plan.EXCALIDRAW.MD', 'Plan'],
    ['C:\\boards\\架构.markdown', '架构'],
    ['flow.excalidraw', 'flow'],
    ['scene.json', 'scene'],
    ['notes.txt', 'notes.txt'],
    ['  .md', 'Excalidraw 画板'],
  ])('imported %j is titled %j', (name, title) => {
    expect(importedBoardTitle(name)).toBe(title)
  })

  it('derives titles from board file names', () => {
    expect(['a.excalidraw.md', 'b.Excalidraw', 'c.md', 'd.markdown'].map(titleFromBoardFileName)).toEqual(['a', 'b', 'c', 'd.markdown'])
  })

  it('makes export names safe, falling back when nothing is left', () => {
    expect(exportFileName(' a\\b/c:d*e?f"g<h>i|j ', 'excalidraw')).toBe('a_b_c_d_e_f_g_h_i_j.excalidraw.md')
    expect(exportFileName('   ', 'png')).toBe('画板.png')
    expect(exportFileName('流程', 'svg')).toBe('流程.svg')
  })

  it.each([
    ['an envelope', serializeEnvelopeBoard(emptyScene()), 'Inbox/x.md', '.excalidraw.md'],
    ['a native body in a scene file', emptyBoardContent(), 'Inbox/x.EXCALIDRAW', '.excalidraw'],
    ['a native body', emptyBoardContent(), 'Inbox/x.excalidraw.md', '.md'],
  ])('gives %s the extension %s', (_name, content, path, extension) => {
    expect(boardExtension(content, path)).toBe(extension)
  })
})
