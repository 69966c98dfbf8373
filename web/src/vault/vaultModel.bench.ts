// Figures for the notes model on a large vault: loading, search per keystroke, the explorer tree
// and relations. Run with bench/vault-model.sh.
import { bench, describe } from 'vitest'
import { buildExplorerTree } from './explorerTree'
import { tagList } from './lists'
import { hydrateFromVault } from './notesOps'
import { useNotesStore } from './notesStore'
import { backlinks } from './relations'
import { clearSearchCache, searchNotes } from './search'
import type { VaultFile } from './types'

const NOTE_COUNT = 10_000
const FOLDERS = ['Inbox', 'Articles', 'Knowledge/Agent Memory', 'Knowledge/Retrieval', 'Projects/Orvane', 'Archive/2025']

function vaultFiles(): VaultFile[] {
  const files: VaultFile[] = []
  for (let i = 0; i < NOTE_COUNT; i++) {
    const dir = `${FOLDERS[i % FOLDERS.length]}/组${i % 40}`
    const title = `笔记 ${i} agent memory`
    const body = [
      `# ${title}`,
      '',
      `关于上下文工程的第 ${i} 条记录，#tag${i % 50} #知识/检索 链接到 [[笔记 ${(i * 7) % NOTE_COUNT} agent memory]] 与 [[笔记 ${(i + 1) % NOTE_COUNT} agent memory|下一篇]]。`,
      '```ts',
      'const ignored = "[[not a link]] #not-a-tag"',
      '```',
      'Retrieval-augmented generation keeps the prompt small; planning splits the task. '.repeat(6),
    ].join('\n')
    files.push({ id: `v${i}`, path: `${dir}/${title}.md`, title, content: body, meta: { created: '2026-01-01T00:00:00.000Z' }, mtimeMs: 1767225600000 + i })
  }
  return files
}

const files = vaultFiles()
hydrateFromVault(files)

describe(`vault of ${NOTE_COUNT} notes`, () => {
  bench('hydrateFromVault', () => {
    hydrateFromVault(files)
  }, { iterations: 5 })

  bench('searchNotes, first query (text not yet cached)', () => {
    clearSearchCache()
    searchNotes(useNotesStore.getState().notes, '检索')
  }, { iterations: 5 })

  bench('searchNotes, next keystroke', () => {
    searchNotes(useNotesStore.getState().notes, 'planning')
  })

  bench('buildExplorerTree', () => {
    const { folders, notes } = useNotesStore.getState()
    buildExplorerTree(folders, notes)
  })

  bench('backlinks of one note', () => {
    const { notes } = useNotesStore.getState()
    backlinks(notes[7], notes)
  })

  bench('tagList', () => {
    tagList(useNotesStore.getState().notes)
  })
})
