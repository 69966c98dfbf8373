import { countWords, excerpt, extractEmbeds, extractLinks, extractTags, maskCode, plainText } from './markdown'

describe('code masking', () => {
  test('blanks fenced blocks but keeps newlines and length', () => {
    const text = 'a\n```js\n#x [[y]]\n```\nb'
    const masked = maskCode(text)
    expect(masked).toHaveLength(text.length)
    expect(masked).toBe('a\n     \n        \n   \nb')
  })

  test.each([
    ['a longer closing fence closes a shorter one', '```\nx\n````\n[[after]]', ['after']],
    ['a shorter fence does not close a longer one', '````\n```\n[[inside]]\n````\n[[after]]', ['after']],
    ['tildes close only tildes', '~~~\n```\n[[inside]]\n~~~\n[[after]]', ['after']],
    ['an unclosed fence runs to the end', 'x\n```\n[[inside]]', []],
    ['an indented fence is no fence', ' ```\n[[kept]]\n', ['kept']],
  ])('%s', (_, text, links) => {
    expect(extractLinks(text)).toEqual(links)
  })
})

describe('wiki links and embeds', () => {
  test.each([
    ['alias and heading both yield the first form', '[[A|别名]] and [[a#小节]]', ['A'], []],
    ['targets are trimmed, empty ones skipped', '[[ 空格 ]] [[]] [[#h]] [[|x]]', ['空格'], []],
    ['an embed is not a link', '![[pic.png]] [[Note]]', ['Note'], ['pic.png']],
    ['embed duplicates drop in any case', '![[Board#f|看板]] ![[board]]', [], ['Board']],
    ['an embed may not cross a line', '![[a\nb]]', [], []],
    ['links in inline code still count', '`[[Inline]]`', ['Inline'], []],
    ['links inside a fence do not', '```\n[[Fenced]] ![[Img]]\n```', [], []],
  ])('%s', (_, text, links, embeds) => {
    expect(extractLinks(text)).toEqual(links)
    expect(extractEmbeds(text)).toEqual(embeds)
  })
})

describe('tags', () => {
  test.each([
    ['a tag in a fenced block is not a tag', '```\n#标签\n```', []],
    ['"C#" has no separator before the #', 'C# 与 F#', []],
    ['start of text and Chinese punctuation separate', '#a，#b。#c（#d；#e：#f', ['a', 'b', 'c', 'd', 'e', 'f']],
    ['names are lower-cased and kept once', '#Agent #agent #AGENT', ['agent']],
    ['slashes and dashes continue a name', '#项目/子-项 #x_y', ['项目/子-项', 'x_y']],
    ['a name must start with a letter, digit or _', '#-x #/y #_z', ['_z']],
    ['headings and URL fragments are not tags', '# 标题\nhttp://a.test/#frag ##x', []],
    ['40 characters are kept, 41 are dropped', `#${'a'.repeat(40)} #${'b'.repeat(41)}`, ['a'.repeat(40)]],
    ['the limit counts characters, not code units', `#${'𠀀'.repeat(40)}`, ['𠀀'.repeat(40)]],
  ])('%s', (_, text, tags) => {
    expect(extractTags(text)).toEqual(tags)
  })
})

describe('word count', () => {
  test.each([
    ['CJK characters each count', '知识库 ナレッジ 한국', 9],
    ['Latin words joined by apostrophes and dashes are one', "don't stop state-of-the-art x2 it’s", 5],
    ['punctuation and fenced code do not count', '你好，world!\n```\nignored words 代码\n```', 3],
    ['empty text', '', 0],
  ])('%s', (_, text, count) => {
    expect(countWords(text)).toBe(count)
  })
})

describe('plain text and excerpt', () => {
  test('strips the markup and keeps the visible text', () => {
    const md = [
      '# 标题',
      '> 引用 **粗体** 和 _斜体_ ~~删除~~',
      '- 列表 `code` [链接](http://a.test) ![图](x.png)',
      '1. [[Target#h|别名]] [[Plain]] ![[Embed|图注]] ![[Bare]]',
      '```',
      'hidden',
      '```',
      '  结尾  ',
    ].join('\n')
    expect(plainText(md)).toBe('标题 引用 粗体 和 斜体 删除 列表 code 链接 图 别名 Plain 图注 Bare 结尾')
  })

  test('task-list boxes are markup too', () => {
    expect(plainText('- [ ] 买书\n- [x] 读完\n[ ] 不是列表')).toBe('买书 读完 [ ] 不是列表')
  })

  test('underscores inside a word are kept', () => {
    expect(plainText('snake_case_name and __bold__')).toBe('snake_case_name and bold')
  })

  test.each([
    ['short text is whole', 'abc', 5, 'abc'],
    ['long text is cut and marked', 'abcdefgh', 5, 'abcde…'],
    ['the cut is trimmed at the end', 'abcd efgh', 5, 'abcd…'],
    ['a surrogate pair is not split', '😀😀😀', 2, '😀😀…'],
  ])('%s', (_, md, length, expected) => {
    expect(excerpt(md, length)).toBe(expected)
  })

  test('the default length is 140', () => {
    expect(excerpt('字'.repeat(141))).toBe(`${'字'.repeat(140)}…`)
  })
})
