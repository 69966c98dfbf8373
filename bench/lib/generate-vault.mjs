// Writes a synthetic vault: notes of mixed Chinese and English text with front matter, wiki
// links and tags, spread over nested folders. Deterministic for a given size.
import { mkdirSync, writeFileSync, existsSync, rmSync, renameSync } from 'node:fs'
import { join } from 'node:path'

const chinese = '知识库笔记整理项目会议记录阅读总结想法计划研究资料学习方法数据模型设计文档草稿问题答案实验结果讨论'
const words = ['vault', 'note', 'graph', 'agent', 'draft', 'review', 'design', 'index', 'sync', 'board', 'query', 'model']
const folders = ['Inbox', 'Articles', 'Knowledge', 'Projects/Alpha', 'Projects/Beta/specs', 'Archive/2024', '_sources', 'Daily']

function random(seed) {
  let state = seed >>> 0
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0
    return state / 4294967296
  }
}

export function noteText(index, rand, count) {
  const pick = (list) => list[Math.floor(rand() * list.length)]
  const zh = (n) => Array.from({ length: n }, () => chinese[Math.floor(rand() * chinese.length)]).join('')
  const lines = [
    '---',
    `type: ${pick(['note', 'article', 'knowledge'])}`,
    `created: ${new Date(Date.UTC(2024, 0, 1) + index * 60000).toISOString()}`,
    ...(rand() < 0.2 ? ['favorite: true'] : []),
    ...(rand() < 0.3 ? [`readMinutes: ${1 + Math.floor(rand() * 20)}`, `source: https://example.com/${index}`] : []),
    `tags: [${pick(words)}, ${zh(2)}]`,
    '---',
    `# ${zh(4)} ${pick(words)} ${index}`,
    '',
  ]
  for (let p = 0; p < 3 + Math.floor(rand() * 4); p++) {
    const sentence = [zh(12), pick(words), pick(words), zh(8), `[[note ${Math.floor(rand() * count)}]]`, `#${pick(words)}`, zh(10)]
    lines.push(sentence.join(' ') + '。', '')
  }
  return lines.join('\n')
}

/** Creates `{dataDir}/vault-{count}` unless it exists already; returns its path. */
export function ensureVault(dataDir, count) {
  const root = join(dataDir, `vault-${count}`)
  if (existsSync(join(root, '.complete'))) return root
  const building = `${root}.building`
  rmSync(building, { recursive: true, force: true })
  const rand = random(count)
  for (const folder of folders) mkdirSync(join(building, folder), { recursive: true })
  for (let index = 0; index < count; index++) {
    const folder = folders[index % folders.length]
    writeFileSync(join(building, folder, `note ${index}.md`), noteText(index, rand, count))
  }
  writeFileSync(join(building, '.complete'), '')
  rmSync(root, { recursive: true, force: true })
  renameSync(building, root)
  return root
}
