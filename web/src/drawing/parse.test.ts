import { compressToBase64 } from 'lz-string'
import { isEnvelopeBoard, parseBoard, parseEnvelopeBoard } from './parse'

const envelope = (fence: string, data: string) => `# Excalidraw Data\n\n%%\n## Drawing\n\`\`\`${fence}\n${data}\n\`\`\`\n\n%%\n`
const sceneJson = '{"type":"excalidraw","elements":[{"type":"rectangle","id":"r"}]}'

describe('parseBoard', () => {
  it.each([
    ['an empty body', '  \n', null, 0],
    ['plain JSON without a fence', sceneJson, null, 1],
    ['a native fence with text around it', `前言\n\`\`\`Excalidraw title\n${sceneJson}\n\`\`\`\n尾注`, null, 1],
    ['an envelope Drawing block', envelope('json', sceneJson), null, 1],
    ['prose only', '这里没有画板', '没有找到 excalidraw 代码块', 0],
    ['elements given as an object', '```excalidraw\n{"elements":{}}\n```', '画板数据缺少 elements 数组', 0],
    ['a JSON array', '[1, 2]', '没有找到 excalidraw 代码块', 0],
    ['a fenced JSON array', '```excalidraw\n[]\n```', '画板数据不是对象', 0],
    ['a broken compressed block', envelope('compressed-json', '@@@@'), 'compressed-json 解压失败', 0],
  ])('%s', (_name, body, error, count) => {
    const parsed = parseBoard(body)
    expect(parsed.ok ? null : parsed.error).toBe(error)
    expect(parsed.ok ? parsed.scene.elements.length : 0).toBe(count)
  })

  it('reports the JSON syntax error with the parser message', () => {
    const parsed = parseBoard('```excalidraw\n{"elements": [\n```')
    expect(parsed.ok).toBe(false)
    expect(!parsed.ok && parsed.error).toMatch(/^画板 JSON 解析失败：.+/)
  })

  it('fills defaults and drops what is not a drawable element', () => {
    const parsed = parseBoard(
      JSON.stringify({ version: 'x', source: '', elements: [{ type: 'text', id: 'a' }, { id: 'b' }, 'c', null, { type: 3 }], appState: [], files: 'no' }),
    )
    expect(parsed).toEqual({
      ok: true,
      scene: { type: 'excalidraw', version: 2, source: 'quob', elements: [{ type: 'text', id: 'a' }], appState: {}, files: {} },
    })
    const versioned = parseBoard('{"version": 3, "source": "mine", "elements": []}')
    expect(versioned.ok && [versioned.scene.version, versioned.scene.source]).toEqual([3, 'mine'])
  })
})

describe('parseEnvelopeBoard', () => {
  it.each([
    ['no Drawing block', '```excalidraw\n{}\n```', '没有找到 ## Drawing 代码块', false],
    ['an empty block', '## Drawing\n```json\n  \n```', 'Drawing 代码块是空的', false],
    ['data that does not decompress', envelope('compressed-json', 'not base64 !!'), 'compressed-json 解压失败', true],
    ['compressed blanks', envelope('compressed-json', compressToBase64('   ')), '画板数据为空', true],
    ['compressed non-object', envelope('compressed-json', compressToBase64('"x"')), '画板数据不是对象', true],
  ])('fails on %s', (_name, body, error, compressed) => {
    expect(parseEnvelopeBoard(body)).toEqual({ ok: false, error, compressed })
  })

  it('reads an indented, re-wrapped compressed block with blank lines after the heading', () => {
    const data = compressToBase64(sceneJson).replace(/(.{10})/g, '  $1\n')
    const parsed = parseEnvelopeBoard(`## Drawing\n\n\n\`\`\`compressed-json\n${data}\n\`\`\``)
    expect(parsed.ok && parsed.scene.elements).toEqual([{ type: 'rectangle', id: 'r' }])
  })

  it('reads the last Drawing block, the one the writer puts at the end', () => {
    const body = `## 笔记\n## Drawing\n\`\`\`json\n{"elements":[]}\n\`\`\`\n` + envelope('json', sceneJson)
    const parsed = parseEnvelopeBoard(body)
    expect(parsed.ok && parsed.scene.elements).toHaveLength(1)
  })
})

describe('isEnvelopeBoard', () => {
  it.each([
    ['front matter with the plugin key', '---\ntags: [a]\nexcalidraw-plugin  : parsed\n---\n文字', true],
    ['the plugin key outside front matter', '文字\n---\nexcalidraw-plugin: parsed\n---\n', false],
    ['heading, Drawing and a json fence', envelope('compressed-json', 'x'), true],
    ['heading and Drawing without a data fence', '# Excalidraw Data\n## Drawing\n', false],
    ['a native body', '```excalidraw\n{}\n```\n', false],
  ])('%s', (_name, body, expected) => {
    expect(isEnvelopeBoard(body)).toBe(expected)
  })
})
