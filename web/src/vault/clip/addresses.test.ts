import { describe, expect, it } from 'vitest'
import { cleanToken, looksLikeWebAddress, normalizeClipUrl, parseClipText, shortAddress } from './addresses'

describe('normalizeClipUrl', () => {
  it.each([
    ['example.com', 'https://example.com/'],
    ['  http://a.example.org/x?y=1#z  ', 'http://a.example.org/x?y=1#z'],
    ['localhost:8080/page', 'https://localhost:8080/page'],
    ['http://localhost/a', 'http://localhost/a'],
    ['HTTPS://Example.COM/A', 'https://example.com/A'],
    ['', null],
    ['a b.com', null],
    ['intranet', null],
    ['ftp://files.example.com/x', null],
    ['javascript://alert.com/%0aalert(1)', null],
    ['https://', null],
  ])('%j → %j', (token, expected) => {
    expect(normalizeClipUrl(token)).toBe(expected)
  })
})

describe('cleanToken', () => {
  it.each([
    ['「https://a.com/x」', 'https://a.com/x'],
    ['<https://a.com/x>', 'https://a.com/x'],
    ['(https://a.com/x),', 'https://a.com/x'],
    ['“https://a.com/x”。', 'https://a.com/x'],
    ['https://en.wikipedia.org/wiki/A_(b)', 'https://en.wikipedia.org/wiki/A_(b)'],
    ['(https://en.wikipedia.org/wiki/A_(b))', 'https://en.wikipedia.org/wiki/A_(b)'],
    ['[https://a.com/x]', 'https://a.com/x'],
    ['【https://a.com/x】；', 'https://a.com/x'],
  ])('%j → %j', (token, expected) => {
    expect(cleanToken(token)).toBe(expected)
  })
})

describe('parseClipText', () => {
  it.each<[string, string, string[], string[]]>([
    ['a dash line with two comma-separated addresses', '- https://a.com/x, https://b.com/y', ['https://a.com/x', 'https://b.com/y'], []],
    ['numbered and bulleted lines', '1. a.com/one\n2) b.com/two\n3、c.com/three\n• d.com', ['https://a.com/one', 'https://b.com/two', 'https://c.com/three', 'https://d.com/'], []],
    ['a host that starts with digits is no list marker', '163.com', ['https://163.com/'], []],
    ['a comma list without spaces', 'a.com,b.org；c.net', ['https://a.com/', 'https://b.org/', 'https://c.net/'], []],
    ['Markdown links give their targets only', '- [文章](https://a.com/p_(x)) and [b](https://b.com/q) see also c.com', ['https://a.com/p_(x)', 'https://b.com/q'], []],
    ['duplicates by text without trailing slash', 'https://a.com/x\nhttps://a.com/x/\na.com', ['https://a.com/x', 'https://a.com/'], []],
    ['invalid words are collected', '看看 https://a.com 这个', ['https://a.com/'], ['看看', '这个']],
    ['a comma inside one address that is not a list stays whole', 'https://a.com/x,y', ['https://a.com/x,y'], []],
    ['blank input', '  \n\n ', [], []],
  ])('%s', (_name, input, addresses, invalid) => {
    expect(parseClipText(input)).toEqual({ addresses, invalid })
  })
})

describe('looksLikeWebAddress', () => {
  it.each([
    ['example.com', true],
    ['www.example.co.uk/path?q=1', true],
    ['https://sub_domain.example.io:8443/x#y', true],
    ['http://localhost:3000/a', true],
    ['localhost', false],
    ['设置', false],
    ['example', false],
    ['a.c', false],
    ['example.com path', false],
    ['#agent', false],
  ])('%j → %s', (query, expected) => {
    expect(looksLikeWebAddress(query)).toBe(expected)
  })
})

it('shortens an address to host and path', () => {
  expect(shortAddress('https://www.example.com/a/b/')).toBe('example.com/a/b')
  expect(shortAddress('https://example.com/')).toBe('example.com')
})
