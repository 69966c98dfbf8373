// Cuts a note's Markdown into top-level blocks that parse the same on their own as inside the
// whole text, so an edit re-parses only the block it touches.
//
// A cut falls only before a line that starts in the first column after a blank line and is not a
// list item: such a line closes every open list item, block quote and paragraph, so nothing before
// it can reach past it. Lines inside a fenced block are never cut. Constructs that reach across the
// whole text (link and footnote definitions) or across blank lines (raw HTML blocks such as
// comments, outside fenced blocks) make the text one block.

const FENCE_OPEN = /^ {0,3}(?:(`{3,})[^`]*|(~{3,}).*)$/
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t\r]*$/
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t\r]|$)/
// Definitions apply to the whole text; every one has "]:" in it, so that is enough to look for.
const DEFINITION = ']:'
const HTML_ACROSS_BLANKS = /^ {0,3}<(?:script|pre|style|textarea|!--|\?|![a-z]|!\[CDATA\[)/i

const isBlank = (line: string) => /^[ \t\r]*$/.test(line)

/** The blocks, in order, joined by nothing; null when the text must be parsed as a whole. */
export function splitBlocks(source: string): string[] | null {
  if (source.includes(DEFINITION)) return null
  const lines = source.split('\n')
  const blocks: string[] = []
  let start = 0
  let hasContent = false
  let afterBlank = false
  let fence: { char: string; length: number } | null = null
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i]
    if (fence) {
      const close = FENCE_CLOSE.exec(line)
      if (close && close[1][0] === fence.char && close[1].length >= fence.length) fence = null
      continue
    }
    if (isBlank(line)) {
      afterBlank = true
      continue
    }
    const first = line[0]
    if (afterBlank && hasContent && first !== ' ' && first !== '\t' && !LIST_ITEM.test(line)) {
      blocks.push(lines.slice(start, i).join('\n') + '\n')
      start = i
    }
    // Inside a fenced block such a line is only code.
    if (HTML_ACROSS_BLANKS.test(line)) return null
    afterBlank = false
    hasContent = true
    const open = FENCE_OPEN.exec(line)
    if (open) {
      const marks = open[1] ?? open[2]
      fence = { char: marks[0], length: marks.length }
    }
  }
  blocks.push(lines.slice(start).join('\n'))
  return blocks
}
