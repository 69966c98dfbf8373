import { noteCanonicalProps, noteDiffersFromFile, noteFromVaultFile, vaultMeta, vaultMetaText } from './vaultNotes'
import type { Note, VaultFile } from './types'

const ENVELOPE = '==⚠  Switch ⚠==\n\n# Excalidraw Data\n\n%%\n## Drawing\n```json\n{"type":"excalidraw","elements":[]}\n```\n%%\n'
const NOW = '2026-03-01T00:00:00.000Z'

const file = (extra: Partial<VaultFile> = {}): VaultFile => ({
  id: 'v1',
  path: 'Articles/a.md',
  title: 'a',
  content: 'body #t [[L]]',
  meta: {},
  mtimeMs: 1767225600000,
  ...extra,
})

describe('note from a vault file', () => {
  test('reads the front matter strictly', () => {
    const note = noteFromVaultFile(
      file({
        meta: {
          type: 'article',
          'excalidraw-plugin': 'raw',
          source: 'S',
          author: '',
          url: 7,
          readMinutes: '5',
          summary: 'sum',
          favorite: 'true',
          trashed: 1,
          created: '2025-05-05T00:00:00.000Z',
        },
      }),
      'f',
      undefined,
      NOW,
    )
    expect(note).toMatchObject({
      type: 'article',
      meta: { source: 'S', summary: 'sum' },
      favorite: false,
      createdAt: '2025-05-05T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
      revision: 1,
      tags: ['t'],
      links: ['L'],
    })
    expect(note.trashedAt).toBeUndefined()
  })

  test('falls back to the previous note, then to now', () => {
    const previous = { revision: 4, createdAt: 'c0', updatedAt: 'u0', lastOpenedAt: 'o0', trashedAt: 't0' } as Note
    const note = noteFromVaultFile(file({ meta: { trashed: true, type: 'bogus' }, mtimeMs: -1 }), 'f', previous, NOW)
    expect(note).toMatchObject({ type: 'note', revision: 4, createdAt: 'c0', updatedAt: 'u0', lastOpenedAt: 'o0', trashedAt: 't0' })
    const fresh = noteFromVaultFile(file({ meta: { trashed: true }, mtimeMs: Infinity }), 'f', undefined, NOW)
    expect(fresh).toMatchObject({ createdAt: NOW, updatedAt: NOW, trashedAt: NOW })
  })

  test('an untyped board body becomes a drawing with board links only', () => {
    const board = noteFromVaultFile(file({ content: ENVELOPE, meta: { 'excalidraw-plugin': 'parsed' } }), 'f')
    expect(board).toMatchObject({ type: 'drawing', meta: { excalidrawPlugin: 'parsed' }, tags: [], embeds: [] })
    expect(noteFromVaultFile(file({ content: ENVELOPE, meta: { type: 'knowledge' } }), 'f').type).toBe('knowledge')
  })
})

describe('meta for the vault and the canonical comparison', () => {
  const base = noteFromVaultFile(
    file({ meta: { type: 'article', created: 'c', favorite: true, source: 'S', readMinutes: 3 } }),
    'f',
  )

  test('the meta keeps its key order and omits empty fields', () => {
    expect(Object.keys(vaultMeta(base))).toEqual(['type', 'created', 'favorite', 'source', 'readMinutes'])
    const trashedBoard = { ...base, content: ENVELOPE, trashedAt: 'x', favorite: false, meta: { excalidrawPlugin: 'parsed' as const } }
    expect(vaultMetaText(trashedBoard)).toBe('{"excalidraw-plugin":"parsed","created":"c","trashed":true,"excalidrawPlugin":"parsed"}')
  })

  test('the file the note came from does not differ', () => {
    const source = file({ meta: { type: 'article', created: 'c', favorite: true, source: 'S', readMinutes: 3, custom: 'kept' } })
    expect(noteDiffersFromFile(base, source)).toBe(false)
  })

  test.each<[string, Partial<VaultFile>]>([
    ['content', { content: 'other' }],
    ['path', { path: 'Articles/b.md' }],
    ['type', { meta: { type: 'note', created: 'c', favorite: true, source: 'S', readMinutes: 3 } }],
    ['favourite', { meta: { type: 'article', created: 'c', source: 'S', readMinutes: 3 } }],
    ['trash state', { meta: { type: 'article', created: 'c', favorite: true, trashed: true, source: 'S', readMinutes: 3 } }],
    ['reading time as text', { meta: { type: 'article', created: 'c', favorite: true, source: 'S', readMinutes: '3' } }],
    ['created', { meta: { type: 'article', created: 'd', favorite: true, source: 'S', readMinutes: 3 } }],
  ])('a different %s differs', (_, change) => {
    const source = file({ meta: { type: 'article', created: 'c', favorite: true, source: 'S', readMinutes: 3 }, ...change })
    expect(noteDiffersFromFile(base, source)).toBe(true)
  })

  test('a file without created takes the note’s; a board body has no type on either side', () => {
    expect(noteDiffersFromFile(base, file({ meta: { type: 'article', favorite: true, source: 'S', readMinutes: 3 } }))).toBe(false)
    const board = { ...base, content: ENVELOPE, type: 'drawing' as const }
    expect(JSON.parse(noteCanonicalProps(board)).type).toBeNull()
    expect(noteDiffersFromFile(board, file({ content: ENVELOPE, meta: { type: 'note', created: 'c', favorite: true, source: 'S', readMinutes: 3 } }))).toBe(false)
  })
})
