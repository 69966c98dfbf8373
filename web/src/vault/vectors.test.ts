// @vitest-environment node
// The service computes these rules in C++ and must agree with the client to the bit. The files
// under testdata/ are written from this implementation (WRITE_VECTORS=1 npx vitest run vectors)
// and this test fails whenever the implementation and the committed files drift apart.
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { fnv1a, fnv1aHex } from './hash'
import { extractEmbeds, extractLinks, extractTags, maskCode } from './markdown'
import { titleFromPath } from './paths'

const testdata = fileURLToPath(new URL('../../../testdata/', import.meta.url))

// A fixed generator, so every run produces the same cases.
function prng(seed: number) {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

type Rand = ReturnType<typeof prng>
const pick = <T,>(rand: Rand, items: readonly T[]): T => items[Math.floor(rand() * items.length)]
const repeat = (rand: Rand, min: number, max: number, make: () => string, sep = '') =>
  Array.from({ length: min + Math.floor(rand() * (max - min + 1)) }, make).join(sep)

const WORDS = ['agent', 'Memory', '记忆', '上下文', 'RAG', 'loop', 'Überblick', 'café', 'Ωmega', 'данные', '检索', 'plan', 'x', '42', 'C', '😀', '𠀀字', 'ﬁle', 'İstanbul', 'ß']
const SEPARATORS = [' ', '  ', '\n', '\t', '，', '。', '；', ';', ':', '：', '(', '（', '', '-', '/', ',', '!', '\r\n']

function hashCases(): unknown[] {
  const rand = prng(0x1a2b3c)
  const fixed = ['', 'a', 'Inbox', 'Knowledge/Agent Memory', '知识库', '😀', 'a\u0000b', '\uffff', 'Tolvaren Research/2025 复盘']
  const generated = Array.from({ length: 400 }, () => repeat(rand, 0, 12, () => pick(rand, WORDS) + pick(rand, SEPARATORS)))
  return [...fixed, ...generated].map((input) => ({ input, hash: fnv1a(input), hex: fnv1aHex(input) }))
}

const LINK_PIECES = [
  () => '[[Agent Memory]]',
  () => '[[a#小节]]',
  () => '[[A|别名]]',
  () => '[[ 空格 ]]',
  () => '[[]]',
  () => '[[#only heading]]',
  () => '[[|alias only]]',
  () => '![[diagram.png]]',
  () => '![[Board#frame|看板]]',
  () => '![[broken\nembed]]',
  () => '[[multi\nline]]',
  () => '![[]]',
  () => '[[Nested [x]]]',
  () => '[[a]b]]',
  () => '!![[double bang]]',
  () => '[[Folder/Note]]',
  () => '[[agent memory]]',
  () => '#tag',
  () => '#标签',
  () => '#Tag/子标签-1',
  () => '#_under',
  () => '#-dash',
  () => '#1984',
  () => 'C#',
  () => 'https://x.test/#frag',
  () => '#' + 'a'.repeat(40),
  () => '#' + 'b'.repeat(41),
  () => '#' + '长'.repeat(41),
  () => '##heading',
  () => '# Heading',
  () => '#Überblick',
  () => '#ĞÜŞ',
  () => '#😀',
  () => '`[[inline code]] #inline`',
  () => '\n```\n[[in fence]] #fenced\n```\n',
  () => '\n~~~md\n#tilde [[tilde]]\n~~~\n',
  () => '\n````\n```\n[[still fenced]]\n````\n',
  () => '\n```js\nunclosed [[x]] #y',
  () => ' ```not a fence [[ok]]',
]

function extractionCases(): unknown[] {
  const rand = prng(0x5eed)
  const fixed = [
    '```\n#标签\n```\n#外面',
    'C# and F# are languages; #real is a tag',
    '[[A|别名]] then [[a#小节]]',
    '![[img.png]] and [[img.png]]',
    '(#paren) （#全角） ，#逗号 。#句号 ；#分号 ;#semi :#colon ：#冒号',
    // Lower-casing is context-sensitive for a final capital sigma: #ΟΔΟΣ becomes "οδος" with ς.
    '#ΟΔΟΣ #ΣΑΣ-Σ #İstanbul',
  ]
  const generated = Array.from({ length: 400 }, () =>
    repeat(rand, 1, 8, () => pick(rand, [...WORDS, '']) + pick(rand, SEPARATORS) + pick(rand, LINK_PIECES)() + pick(rand, SEPARATORS)),
  )
  return [...fixed, ...generated].map((input) => ({
    input,
    masked: maskCode(input),
    links: extractLinks(input),
    embeds: extractEmbeds(input),
    tags: extractTags(input),
  }))
}

function titleCases(): unknown[] {
  const rand = prng(0x7177)
  const dirs = ['', 'Inbox/', 'Knowledge/Agent Memory/', '_trash/2026-01-01/Knowledge/', '知识/', 'a.md/', 'x.excalidraw/']
  const names = ['Note', '记忆系统', 'Plan', 'a.b', '.md', '', 'v1.2', 'README', '😀 emoji', 'trailing.']
  const exts = ['.md', '.MD', '.excalidraw.md', '.Excalidraw.MD', '.excalidraw', '.EXCALIDRAW', '.markdown', '.txt', '', '.md.md', '.excalidraw.excalidraw', '.md.excalidraw']
  const fixed = ['', 'Plan.excalidraw.md', 'a/b/c.md', 'no-extension', '.md', 'dir/', 'x.excalidraw.md.md']
  const generated = Array.from({ length: 300 }, () => pick(rand, dirs) + pick(rand, names) + pick(rand, exts))
  return [...fixed, ...generated].map((input) => ({ input, title: titleFromPath(input) }))
}

const FILES: Record<string, { rule: string; make: () => unknown[] }> = {
  'fnv1a-utf16.json': {
    rule: '32-bit FNV-1a over the UTF-16 code units of input; hash as unsigned number, hex as 8 lower-case digits',
    make: hashCases,
  },
  'wiki-extraction.json': {
    rule: 'masked: fenced code blanked except newlines; links, embeds, tags as extracted from input',
    make: extractionCases,
  },
  'title-from-path.json': {
    rule: 'last path segment without a trailing .excalidraw.md, .excalidraw or .md, any case',
    make: titleCases,
  },
}

describe('shared vectors', () => {
  for (const [file, { rule, make }] of Object.entries(FILES)) {
    test(`${file} matches the implementation`, () => {
      const expected = `${JSON.stringify({ rule, cases: make() }, null, 2)}\n`
      const target = `${testdata}${file}`
      if (process.env.WRITE_VECTORS === '1') writeFileSync(target, expected)
      expect(existsSync(target), `${target} is missing; run with WRITE_VECTORS=1`).toBe(true)
      expect(readFileSync(target, 'utf8')).toBe(expected)
    })
  }
})
