// The facts about drawing boards that the notes model needs. Board storage owns the parsing;
// this file is the one place the vault code reaches into it.

const FRONT_MATTER_PLUGIN = /^---\r?\n(?:[^\n]*\n)*?excalidraw-plugin[ \t]*:/
const DATA_HEADING = /^#[ \t]*Excalidraw Data/m

export function isDrawingDocument(content: string): boolean {
  if (content.startsWith('---') && FRONT_MATTER_PLUGIN.test(content)) return true
  return DATA_HEADING.test(content) && /##[ \t]*Drawing/.test(content) && /```(?:compressed-json|json)/.test(content)
}

interface Element {
  type: string
  isDeleted?: boolean
  text?: unknown
  link?: unknown
}

function sceneElements(content: string): Element[] {
  const fence = /^```excalidraw[^\n]*\n([\s\S]*?)```/im.exec(content)
  const json = fence ? fence[1] : content.trim().startsWith('{') ? content : ''
  if (!json.trim()) return []
  try {
    const scene = JSON.parse(json) as { elements?: unknown }
    if (!Array.isArray(scene.elements)) return []
    return scene.elements.filter(
      (el): el is Element => typeof el === 'object' && el !== null && typeof (el as Element).type === 'string',
    )
  } catch {
    return []
  }
}

const live = (el: Element) => el.isDeleted !== true

export function boardElementCount(content: string): number {
  return sceneElements(content).filter(live).length
}

export function boardText(content: string): string {
  return sceneElements(content)
    .filter((el) => live(el) && el.type === 'text' && typeof el.text === 'string')
    .map((el) => (el.text as string).trim())
    .join('\n')
}

export function boardLinks(content: string): string[] {
  const seen = new Set<string>()
  const links: string[] = []
  for (const el of sceneElements(content)) {
    if (!live(el) || typeof el.link !== 'string') continue
    for (const match of el.link.matchAll(/\[\[([^\]|#]*)(?:[#|][^\]]*)?\]\]/g)) {
      const target = match[1].trim()
      if (!target || seen.has(target.toLowerCase())) continue
      seen.add(target.toLowerCase())
      links.push(target)
    }
  }
  return links
}
