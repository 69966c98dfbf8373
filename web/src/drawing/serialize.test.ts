import { decompressFromBase64 } from 'lz-string'
import { parseBoard, parseEnvelopeBoard } from './parse'
import { serializeEnvelopeBoard, serializeEnvelopeFile, serializeNativeBoard, serializeRawBoard } from './serialize'
import { PNG, testFile, testScene } from './testScenes'
import type { BoardScene } from './types'

const scene = testScene({
  source: 'other-app',
  elements: [
    { type: 'text', id: 't1', text: '记忆\n  分层' },
    { type: 'image', id: 'i1', fileId: 'img1', link: '[[Agent 记忆]]' },
  ],
  appState: { viewBackgroundColor: '#ffffff', gridSize: null, zoom: { value: 2 } },
  files: { img1: testFile('img1'), img2: testFile('img2', PNG, 2) },
})
const refs = [{ fileId: 'img1', path: '附件/a.png' }]

const elementsJson = `  "elements": [
    {
      "type": "text",
      "id": "t1",
      "text": "记忆\\n  分层"
    },
    {
      "type": "image",
      "id": "i1",
      "fileId": "img1",
      "link": "[[Agent 记忆]]"
    }
  ],
  "appState": {
    "viewBackgroundColor": "#ffffff"
  },`
const img2Json = `    "img2": {
      "id": "img2",
      "mimeType": "image/png",
      "dataURL": "${PNG}",
      "created": 2
    }`
const img1Json = `    "img1": {
      "id": "img1",
      "mimeType": "image/png",
      "dataURL": "${PNG}",
      "created": 1
    },`

describe('native writer', () => {
  it('writes the fenced scene with our source, attachments listed and left out of files', () => {
    expect(serializeNativeBoard(scene, refs)).toBe(`\`\`\`excalidraw
{
  "type": "excalidraw",
  "version": 2,
  "source": "quob",
${elementsJson}
  "files": {
${img2Json}
  }
}
\`\`\`

## Embedded Files
img1: [[附件/a.png]]
`)
  })

  it('ends after the fence when no image is an attachment, and reads back', () => {
    const body = serializeNativeBoard(scene)
    expect(body.endsWith('}\n```\n')).toBe(true)
    const parsed = parseBoard(body)
    expect(parsed.ok && parsed.scene.elements).toEqual(scene.elements)
    expect(parsed.ok && Object.keys(parsed.scene.files)).toEqual(['img1', 'img2'])
  })

  it('keeps a text holding the fence marker readable', () => {
    const code: BoardScene = { ...scene, elements: [{ type: 'text', id: 'c', text: '```js\nrun()\n```' }] }
    const body = serializeNativeBoard(code)
    expect(body.match(/```/g)).toHaveLength(2)
    const parsed = parseBoard(body)
    expect(parsed.ok && parsed.scene.elements[0].text).toBe('```js\nrun()\n```')
  })
})

describe('raw writer', () => {
  it('writes the scene JSON with every image inside and a final newline', () => {
    expect(serializeRawBoard(scene)).toBe(`{
  "type": "excalidraw",
  "version": 2,
  "source": "quob",
${elementsJson}
  "files": {
${img1Json}
${img2Json}
  }
}
`)
    const parsed = parseBoard(serializeRawBoard(scene))
    expect(parsed.ok && parsed.scene.files.img1.dataURL).toBe(PNG)
  })
})

describe('envelope writer', () => {
  const previous = `==⚠  Switch to EXCALIDRAW VIEW in the MORE OPTIONS menu of this document. ⚠==

# Excalidraw Data
intro that is not carried

## Text Elements
旧文字 ^old1
记忆 分层 ^keep1

##   Meeting notes  

- 周一 复盘   

## Element Links
gone: https://example.com

## Embedded Files
img9: [[附件/old.png]]
img1: [[附件/moved.png]]

%%
## Drawing
\`\`\`json
{"type":"excalidraw","elements":[]}
\`\`\`
%%
`

  it('writes the uncompressed layout, carrying block ids, user sections and image lines', () => {
    expect(serializeEnvelopeBoard(scene, { compressed: false, previous, refs })).toBe(`==⚠  Switch to EXCALIDRAW VIEW in the MORE OPTIONS menu of this document. ⚠==

# Excalidraw Data

## Text Elements
记忆 分层 ^keep1

## Element Links
i1: [[Agent 记忆]]

## Embedded Files
img9: [[附件/old.png]]
img1: [[附件/a.png]]

## Meeting notes
- 周一 复盘

%%
## Drawing
\`\`\`json
{
  "type": "excalidraw",
  "version": 2,
  "source": "other-app",
${elementsJson}
  "files": {
${img2Json}
  }
}
\`\`\`

%%
`)
  })

  it('carries the old image section unchanged, in its place, when no attachment is given', () => {
    const body = serializeEnvelopeBoard(scene, { compressed: false, previous })
    expect(body).toContain('## Meeting notes\n- 周一 复盘\n\n## Embedded Files\nimg9: [[附件/old.png]]\nimg1: [[附件/moved.png]]\n\n%%')
    expect(body).not.toContain('intro')
  })

  it('gives repeated texts distinct block ids, reusing old ones in order', () => {
    const twice: BoardScene = {
      ...scene,
      elements: [
        { type: 'text', id: 'a', text: '同' },
        { type: 'text', id: 'b', text: '同' },
        { type: 'text', id: 'c', text: '同' },
        { type: 'text', id: 'd', text: '框内', containerId: 'r' },
        { type: 'text', id: 'e', text: '删了', isDeleted: true },
        { type: 'text', id: 'f', text: '  ' },
      ],
    }
    const old = '## Text Elements\n同 ^x1\n同 ^x2\n\n%%\n'
    expect(serializeEnvelopeBoard(twice, { compressed: false, previous: old })).toContain('## Text Elements\n同 ^x1\n同 ^x2\n同 ^c\n\n%%')
  })

  it('does not multiply a text that starts like a heading over repeated saves', () => {
    const heading: BoardScene = { ...scene, elements: [{ type: 'text', id: 'h', text: '## 目标' }] }
    let body = serializeEnvelopeBoard(heading, { compressed: false })
    for (let i = 0; i < 3; i++) body = serializeEnvelopeBoard(heading, { compressed: false, previous: body })
    expect(body.match(/^## 目标/gm)).toHaveLength(1)
  })

  it('compresses into 256-character pieces that read back, even re-wrapped', () => {
    const big: BoardScene = {
      ...scene,
      elements: Array.from({ length: 40 }, (_, i) => ({ type: 'rectangle', id: `r${i}`, x: i * 37, y: i * 11 })),
    }
    const body = serializeEnvelopeBoard(big)
    const data = /```compressed-json\n([\s\S]*?)\n```\n\n%%\n$/.exec(body)![1]
    const pieces = data.split('\n\n')
    expect(pieces.length).toBeGreaterThan(2)
    expect(pieces.slice(0, -1).every((piece) => piece.length === 256)).toBe(true)
    expect(pieces.at(-1)!.length).toBeLessThanOrEqual(256)
    expect(JSON.parse(decompressFromBase64(pieces.join(''))).elements).toEqual(big.elements)

    const rewrapped = body.replace(data, data.replace(/(.{60})/g, '    $1\n'))
    const parsed = parseEnvelopeBoard(rewrapped)
    expect(parsed.compressed).toBe(true)
    expect(parsed.ok && parsed.scene.elements).toEqual(big.elements)
    expect(parsed.ok && parsed.scene.source).toBe('other-app')
  })

  it('exports a stand-alone file with front matter and every image inside', () => {
    const file = serializeEnvelopeFile(scene)
    expect(file.startsWith('---\nexcalidraw-plugin: parsed\ntags: [excalidraw]\n---\n\n==⚠  Switch')).toBe(true)
    const parsed = parseBoard(file)
    expect(parsed.ok && Object.keys(parsed.scene.files)).toEqual(['img1', 'img2'])
  })
})
