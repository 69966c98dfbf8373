// A large board (2 000 elements, 30 bound or free texts per hundred, links, an image kept as an
// attachment) through every reader and writer, as the editor's saves and the board search use them.
import { bench, describe } from 'vitest'
import { boardFacts, parseBoard, parseEnvelopeBoard, serializeEnvelopeBoard, serializeNativeBoard } from '.'
import type { BoardElement, BoardScene } from '.'

function bigScene(count: number): BoardScene {
  const elements: BoardElement[] = []
  for (let i = 0; i < count; i++) {
    const base = { id: `el${i}`, x: (i % 50) * 120, y: Math.floor(i / 50) * 90, width: 100, height: 60, angle: 0, seed: i, version: 3 }
    if (i % 10 < 3) elements.push({ ...base, type: 'text', text: `第 ${i} 项 检索增强\n上下文窗口`, fontSize: 20, containerId: i % 2 ? null : `el${i - 1}` })
    else elements.push({ ...base, type: 'rectangle', strokeColor: '#1e1e1e', link: i % 7 === 0 ? `[[笔记 ${i % 40}]]` : null })
  }
  const dataURL = `data:image/png;base64,${'A'.repeat(200_000)}`
  return { type: 'excalidraw', version: 2, source: 'quob', elements, appState: { viewBackgroundColor: '#ffffff' }, files: { img: { id: 'img', mimeType: 'image/png', dataURL, created: 1 } } }
}

const scene = bigScene(2000)
const refs = [{ fileId: 'img', path: '附件/a.png' }]
const native = serializeNativeBoard(scene, refs)
const envelope = serializeEnvelopeBoard(scene, { refs })
const edited = serializeEnvelopeBoard({ ...scene, elements: scene.elements.slice(1) }, { previous: envelope, refs })

describe(`board of 2000 elements (native ${Math.round(native.length / 1024)} KiB, envelope ${Math.round(envelope.length / 1024)} KiB)`, () => {
  bench('write native', () => {
    serializeNativeBoard(scene, refs)
  })
  bench('write compressed envelope over the previous body', () => {
    serializeEnvelopeBoard(scene, { previous: envelope, refs })
  })
  bench('parse native', () => {
    parseBoard(native)
  })
  bench('parse compressed envelope', () => {
    parseEnvelopeBoard(envelope)
  })
  let n = 0
  bench('facts of a changed body (no cache hit)', () => {
    n += 1
    boardFacts(`${edited}\n${n}`)
  })
  bench('facts of an unchanged body', () => {
    boardFacts(envelope)
  })
})
