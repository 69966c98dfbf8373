// Line structure of Markdown board bodies: "## " sections, the "%%" marker and the
// "## Embedded Files" section.

export const TEXT_ELEMENTS = 'Text Elements'
export const ELEMENT_LINKS = 'Element Links'
export const EMBEDDED_FILES = 'Embedded Files'
const DRAWING = 'Drawing'

const HEADING = /^##[ \t]+(\S.*?)[ \t]*$/
const EMBEDDED_HEADING = /^##[ \t]+Embedded Files[ \t]*$/
const SECTION_END = /^(?:##[ \t]|%%)/
const PERCENT_LINE = /^%%[ \t]*$/
/** A Text Elements line: the text, a blank, "^" and the block id. */
export const TEXT_ELEMENT_LINE = /^(.*) \^([A-Za-z0-9_-]+)$/
const EXCALIDRAW_FENCE = /^```excalidraw/i
const FENCE = /^```/

export function splitLines(body: string): string[] {
  return body.split(/\r\n|\r|\n/)
}

export function headingTitle(line: string): string | null {
  const match = HEADING.exec(line)
  return match ? match[1] : null
}

export function isPercentLine(line: string): boolean {
  return PERCENT_LINE.test(line)
}

export interface Section {
  title: string
  lines: string[]
}

/**
 * The "## " sections that stand before the drawing data, in body order. Lines before the first
 * heading belong to no section.
 */
export function bodySections(body: string): Section[] {
  const sections: Section[] = []
  let current: Section | null = null
  let inSceneFence = false
  for (const line of splitLines(body)) {
    if (inSceneFence) {
      if (FENCE.test(line)) inSceneFence = false
      continue
    }
    if (isPercentLine(line)) break
    // A scene fence is drawing data, never section text: carrying it would leave a second scene
    // in the body for readers to find first.
    if (EXCALIDRAW_FENCE.test(line)) {
      inSceneFence = true
      continue
    }
    const title = headingTitle(line)
    // A text element that itself begins with "## " must stay a line of its section, or each save
    // would carry it over once more as a section of its own.
    const isTextLine = current?.title === TEXT_ELEMENTS && TEXT_ELEMENT_LINE.test(line.trimEnd())
    if (title !== null && !isTextLine) {
      // Bodies written by hand may lack the "%%" line before the data.
      if (title === DRAWING) break
      current = { title, lines: [] }
      sections.push(current)
      continue
    }
    current?.lines.push(line)
  }
  return sections
}

/** A section's text as it is carried into a new body: heading, then lines without outer blank lines. */
export function sectionText(section: Section): string {
  let start = 0
  while (start < section.lines.length && section.lines[start].trim() === '') start++
  const body = section.lines.slice(start).join('\n').trimEnd()
  return body ? `## ${section.title}\n${body}` : `## ${section.title}`
}

/** Where the first "## Embedded Files" section lies: its heading and the index after its last line. */
export function findEmbeddedSection(lines: readonly string[]): { heading: number; end: number } | null {
  const heading = lines.findIndex((line) => EMBEDDED_HEADING.test(line))
  if (heading < 0) return null
  let end = heading + 1
  while (end < lines.length && !SECTION_END.test(lines[end])) end++
  return { heading, end }
}
