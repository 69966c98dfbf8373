import { convertBoard } from './convert'
import { readEmbeddedFiles } from './embeddedFiles'
import { prepareBoardImport } from './importBoard'
import { emptyBoardContent } from './newBoard'
import { isEnvelopeBoard, parseBoard } from './parse'
import { serializeEnvelopeBoard, serializeEnvelopeFile, serializeNativeBoard } from './serialize'
import { PNG, testFile, testScene } from './testScenes'

const scene = testScene({
  elements: [
    { type: 'image', id: 'i1', fileId: 'att' },
    { type: 'image', id: 'i2', fileId: 'inl' },
  ],
  files: { att: testFile('att') },
})

describe('convertBoard', () => {
  it('keeps attachment references from native to envelope and back', () => {
    const native = serializeNativeBoard(scene, [{ fileId: 'att', path: '附件/a.png' }])
    const envelope = convertBoard(native, 'envelope')!
    expect(envelope.excalidrawPlugin).toBe('parsed')
    expect(isEnvelopeBoard(envelope.content)).toBe(true)
    expect(readEmbeddedFiles(envelope.content)).toEqual([{ fileId: 'att', path: '附件/a.png' }])

    const back = convertBoard(envelope.content, 'native')!
    expect(back).toEqual({ content: native, excalidrawPlugin: undefined })
  })

  it('keeps an inline image listed only in the image section when going native', () => {
    const envelope = serializeEnvelopeBoard({ ...scene, files: {} }, { previous: `## Embedded Files\ninl: ${PNG}\natt: [[附件/a.png]]\n` })
    const native = convertBoard(envelope, 'native')!
    const parsed = parseBoard(native.content)
    expect(parsed.ok && parsed.scene.files.inl).toMatchObject({ id: 'inl', mimeType: 'image/png', dataURL: PNG })
    expect(readEmbeddedFiles(native.content)).toEqual([{ fileId: 'att', path: '附件/a.png' }])
  })

  it('leaves no second scene behind when a hand-edited native body has a heading above its fence', () => {
    const native = `## 说明\n先看左边。\n\n${serializeNativeBoard(scene)}\n## Embedded Files\natt: [[附件/a.png]]\n`
    const { content } = convertBoard(native, 'envelope')!
    expect(content).not.toMatch(/```excalidraw/i)
    expect(content).toContain('## 说明\n先看左边。\n\n## Embedded Files\natt: [[附件/a.png]]\n\n%%')
    const parsed = parseBoard(content)
    expect(parsed.ok && parsed.scene.elements).toEqual(scene.elements)
  })

  it.each([
    ['a native board to native', emptyBoardContent(), 'native'],
    ['an envelope to envelope', serializeEnvelopeBoard(scene), 'envelope'],
    ['a body that does not parse', '```excalidraw\n{oops\n```', 'envelope'],
    ['a broken envelope', '# Excalidraw Data\n## Drawing\n```compressed-json\n!!\n```', 'native'],
  ] as const)('refuses %s', (_name, body, target) => {
    expect(convertBoard(body, target)).toBeNull()
  })
})

describe('new board and import', () => {
  it('starts a new board as an empty native scene', () => {
    expect(emptyBoardContent()).toBe(
      '```excalidraw\n{\n  "type": "excalidraw",\n  "version": 2,\n  "source": "quob",\n  "elements": [],\n  "appState": {},\n  "files": {}\n}\n```\n',
    )
  })

  it('imports an exported envelope as a native board titled by the file name', () => {
    const file = serializeEnvelopeFile({ ...scene, elements: [...scene.elements, { type: 'text', id: 'x', isDeleted: true }] })
    const imported = prepareBoardImport('C:\\boards\\Plan.excalidraw.md', file)
    expect(imported).toMatchObject({ ok: true, title: 'Plan', elementCount: 2 })
    expect(imported.ok && imported.content.startsWith('```excalidraw\n')).toBe(true)
    expect(imported.ok && readEmbeddedFiles(imported.content)).toEqual([])
  })

  it.each([
    ['notes.json', '{"elements": []}', { ok: true, title: 'notes' }],
    ['.excalidraw', '{"elements": []}', { ok: true, title: 'Excalidraw 画板' }],
    ['blank.md', ' \n ', { ok: false, error: '文件是空的' }],
    ['prose.md', '只是文字', { ok: false, error: '没有找到 excalidraw 代码块' }],
    ['bad.md', '```excalidraw\n[]\n```', { ok: false, error: '画板数据不是对象' }],
  ])('import of %s', (name, text, expected) => {
    expect(prepareBoardImport(name, text)).toMatchObject(expected)
  })
})
