import { createElement } from 'react'
import { renderToStaticMarkup } from 'react-dom/server'
import Markdown from 'react-markdown'
import remarkGfm from 'remark-gfm'
import { splitBlocks } from './blocks'

// The line breaks the renderer puts between top-level elements are not content.
const html = (source: string) =>
  renderToStaticMarkup(createElement(Markdown, { remarkPlugins: [remarkGfm] }, source)).replace(/>\n</g, '><')

// Texts whose blocks are easy to cut wrongly: loose lists, list items continued after a blank
// line, fences holding blank lines and fence-like lines, indented code, block quotes.
const tricky = [
  '- a\n\n- b\n\n下一段',
  '1. 一\n\n2. 二\n\n   续写第二项\n\n段落',
  '- 项\n\n  ```\n  代码\n\n代码外\n  ```',
  '```\n第一行\n\n# 不是标题\n\n~~~\n```\n\n之后',
  '````md\n```\n\n内层\n```\n\n仍在代码里\n````\n\n外面',
  '```js `x`\n不是代码块\n\n```\n真的代码\n\n还是代码\n```',
  '~~~\n\n未闭合的代码\n\n到结尾',
  '    缩进代码\n\n    第二行\n\n正文',
  '> 引用\n\n> 另一段引用\n\n正文\n\n---\n\n***\n\n* 列表\n\n*强调*',
  '标题\n===\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n\n\n- [x] 完成\n\n\t缩进',
  '\n\n开头的空行\r\n\r\nCRLF 段落\r\n',
  '```html\n<!-- 代码里的注释\n\n<script>\n```\n\n正文',
]

describe('splitBlocks', () => {
  test.each(tricky)('%j renders the same cut into blocks as whole', (source) => {
    const blocks = splitBlocks(source)!
    expect(blocks.join('')).toBe(source)
    expect(blocks.map(html).join('')).toBe(html(source))
  })

  test('paragraphs, headings and closed fences each become a block', () => {
    expect(splitBlocks('# 标题\n\n段一\n续行\n\n```\n\nx\n```\n\n段二')).toEqual(['# 标题\n\n', '段一\n续行\n\n', '```\n\nx\n```\n\n', '段二'])
  })

  test.each([
    ['a reference link', '见 [文档][doc]\n\n[doc]: https://example.com'],
    ['a footnote', '脚注[^1]\n\n[^1]: 说明'],
    ['an HTML comment across a blank line', '<!--\n\n注释\n-->\n\n正文'],
  ])('%s keeps the text whole', (_, source) => {
    expect(splitBlocks(source)).toBeNull()
  })
})
