import { boardWriter } from './boardWriter'
import { readEmbeddedFiles } from './embeddedFiles'
import { drawingBlockCompressed, parseBoard } from './parse'
import { serializeEnvelopeBoard, serializeNativeBoard } from './serialize'
import { testFile, testScene } from './testScenes'

const scene = testScene({ elements: [{ type: 'text', id: 't', text: '计划' }], files: { a: testFile('a'), b: testFile('b') } })
const storedRefs = [
  { fileId: 'a', path: '附件/a.png' },
  { fileId: 'b', path: '附件/old-b.png' },
]

describe('boardWriter', () => {
  it('keeps a scene file raw, with every image inside, whatever the references', () => {
    const write = boardWriter({ path: 'Boards/流程.EXCALIDRAW', content: '{}', added: { a: '附件/a.png' } })
    const parsed = parseBoard(write(scene))
    expect(parsed.ok && Object.keys(parsed.scene.files)).toEqual(['a', 'b'])
  })

  it('writes a native board with the stored references overridden and extended by the added ones', () => {
    const write = boardWriter({ path: 'Boards/计划.md', content: serializeNativeBoard(scene, storedRefs), added: { b: '附件/b.png', c: '附件/c.png' } })
    expect(readEmbeddedFiles(write(scene))).toEqual([
      { fileId: 'a', path: '附件/a.png' },
      { fileId: 'b', path: '附件/b.png' },
      { fileId: 'c', path: '附件/c.png' },
    ])
  })

  it.each([true, false])('keeps an envelope envelope, compressed %s, with its block ids', (compressed) => {
    const stored = serializeEnvelopeBoard(scene, { compressed, refs: storedRefs }).replace('计划 ^t', '计划 ^blk1')
    const body = boardWriter({ path: 'Boards/计划.excalidraw.md', content: stored })(scene)
    expect(drawingBlockCompressed(body)).toBe(compressed)
    expect(body).toContain('## Text Elements\n计划 ^blk1\n')
    expect(readEmbeddedFiles(body)).toEqual(storedRefs)
  })
})
