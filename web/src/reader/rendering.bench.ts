// Notes of 200 and 2 000 paragraphs (wiki links, tags, inline code and embeds in each; a fenced
// block and a table every ten) through the vault-syntax rewrite and a full render of the page.
import { createElement } from 'react'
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

for (const paragraphs of [200, 2000]) {
  const note = longNote(paragraphs)
  describe(`a note of ${paragraphs} paragraphs, ${Math.round(note.length / 1024)} KiB`, () => {
    bench('rewrite the vault syntax', () => void preprocessMarkdown(note), options)
    bench('render the page', () => void renderToStaticMarkup(createElement(MarkdownView, { content: note, onOpenLink: () => {} })), options)
  })
}
