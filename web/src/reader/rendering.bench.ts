// Notes of 200 and 2 000 paragraphs (wiki links, tags, inline code and embeds in each; a fenced
// block and a table every ten) through the vault-syntax rewrite, a full render of the page, and a
// mounted page rendered again: after one paragraph in the middle changed, as the editor's preview
// does after typing (cut into blocks, and, with a reference definition that keeps the text whole,
// in one piece), and after a save hands it a new link check for the same text.
import { createElement } from 'react'
import { flushSync } from 'react-dom'
import { createRoot } from 'react-dom/client'
import { renderToStaticMarkup } from 'react-dom/server'
import { bench, describe } from 'vitest'
import { MarkdownView } from './MarkdownView'
import { preprocessMarkdown } from './preprocess'

function longNote(paragraphs: number): string {
  const parts: string[] = []
  for (let i = 0; i < paragraphs; i++) {
    parts.push(
      `第 ${i} 段：检索增强与 [[笔记 ${i % 300}|别名 ${i}]]，见 #主题/${i % 40} 和 \`code #${i}\`，以及 ![[图 ${i % 20}.png|300]] 的说明。`,
    )
    if (i % 10 === 0) parts.push('```ts\n' + `const value${i} = "[[不是链接]] #不是标签"\n`.repeat(8) + '```')
    if (i % 10 === 5) parts.push('| 列 | 值 |\n|---|---|\n' + `| [[表格 ${i}]] | ${i} |\n`.repeat(6))
  }
  return parts.join('\n\n')
}

const options = { time: 1000, iterations: 5 }
const onOpenLink = () => {}

/** Renders the note once, then again with the middle paragraph typed into on every call. */
function editedPage(note: string) {
  const at = note.indexOf('的说明。', note.length / 2)
  const edit = (n: number) => note.slice(0, at) + `又写了 ${n} 个字` + note.slice(at)
  const root = createRoot(document.createElement('div'))
  flushSync(() => root.render(createElement(MarkdownView, { content: note, onOpenLink })))
  let n = 0
  return () => flushSync(() => root.render(createElement(MarkdownView, { content: edit(++n), onOpenLink })))
}

/** Renders the note once, then again with the same text and a new link check, as after a save. */
function relinkedPage(note: string) {
  const root = createRoot(document.createElement('div'))
  const page = () => createElement(MarkdownView, { content: note, onOpenLink, linkExists: (target: string) => target.length > 4 })
  flushSync(() => root.render(page()))
  return () => flushSync(() => root.render(page()))
}

for (const paragraphs of [200, 2000]) {
  const note = longNote(paragraphs)
  describe(`a note of ${paragraphs} paragraphs, ${Math.round(note.length / 1024)} KiB`, () => {
    bench('rewrite the vault syntax', () => void preprocessMarkdown(note), options)
    bench('render the page', () => void renderToStaticMarkup(createElement(MarkdownView, { content: note, onOpenLink })), options)
    bench('render again after an edit, in blocks', editedPage(note), options)
    bench('render again after an edit, whole', editedPage(`${note}\n\n[定义]: https://example.com`), options)
    bench('render again after the vault changed', relinkedPage(note), options)
  })
}
