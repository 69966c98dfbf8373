import { attachmentKind, attachmentName, attachmentUrl } from './attachments'

describe('attachment references', () => {
  test.each([
    ['a.PNG?raw=1#top', 'image'],
    ['录音/晨会.m4a', 'audio'],
    ['clip.ogv', 'video'],
    ['board.excalidraw', 'file'],
    ['note.md', null],
    ['README', null],
    ['https://example.com/a.png', null],
    ['//cdn.example.com/a.png', null],
    ['data:image/png;base64,AAAA', null],
    ['c:/pictures/a.png', null],
    ['dir.v2/readme', null],
  ])('%s is %s', (reference, kind) => {
    expect(attachmentKind(reference)).toBe(kind)
  })

  test.each([
    ['附件\\子目录\\a%20b.pdf', 'a b.pdf'],
    ['a/b/%E0%A4%A.png', '%E0%A4%A.png'],
    ['plain.png', 'plain.png'],
  ])('the name of %s is %s', (reference, name) => {
    expect(attachmentName(reference)).toBe(name)
  })

  test('the URL drops a leading ./, names the folder only when known, and carries the asset version', () => {
    expect(attachmentUrl('././附件/a b.png', 'Notes/深度', 2)).toBe(
      '/api/asset?name=%E9%99%84%E4%BB%B6%2Fa%20b.png&from=Notes%2F%E6%B7%B1%E5%BA%A6&v=2',
    )
    expect(attachmentUrl('a&b.png', '', 0)).toBe('/api/asset?name=a%26b.png')
  })
})
