// A 10 000-line note with what real notes hold: headings, paragraphs with inline marks and links,
// task and ordered lists, quotes, tables and fenced code.
export function bigNote(lines = 10_000, { code = true } = {}): string {
  const out: string[] = []
  let i = 0
  while (out.length < lines) {
    const n = i++
    switch (n % 12) {
      case 0:
        out.push(`## 第 ${n} 节 Section`)
        break
      case 1:
        out.push(`正文 **加粗 ${n}** 和 _斜体_，见 [[笔记 ${n % 97}|别名]] 与 [site](https://example.com/${n}) #tag/${n % 13}`)
        break
      case 2:
        out.push(`- [ ] 待办 ${n} with \`code\` and ==mark==`)
        break
      case 3:
        out.push(`- [x] done ${n} ~~old~~`)
        break
      case 4:
        out.push(`${n % 9}. ordered item *emph* ${n}`)
        break
      case 5:
        out.push(`> 引用 ${n} with a [[Link ${n}]]`)
        break
      case 6:
        if (!code) {
          out.push(`Plain line ${n} in place of a code block.`)
          break
        }
        out.push('```ts', `const value${n} = { id: ${n}, name: "n${n}" }`, 'function f() { return value }', '```')
        break
      case 7:
        out.push('| a | b | c |', '| --- | --- | --- |', `| ${n} | x | y |`)
        break
      case 8:
        out.push('')
        break
      case 9:
        out.push(`A longer paragraph line ${n} that wraps across the width of the editor so that line wrapping is part of the measure, with words and more words and a tail of text.`)
        break
      case 10:
        out.push('---')
        break
      default:
        out.push(`* bullet ${n} ![img](a${n}.png)`)
    }
  }
  return out.slice(0, lines).join('\n')
}
