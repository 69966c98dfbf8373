import { readEmbeddedFiles, setEmbeddedFile } from './embeddedFiles'

describe('readEmbeddedFiles', () => {
  it('reads links, embeds and inline images of the first section, in order', () => {
    const body = [
      '```excalidraw',
      '{}',
      '```',
      '',
      '##   Embedded Files  ',
      '  a1: [[附件/a.png|100]]',
      'b-2: ![[附件/b.png#page]] {240}',
      'c_3: DATA:image/png;base64,iVBOR=',
      'd4: [[ | x]]',
      'not a reference',
      'e5: https://example.com/x.png',
      '## Notes',
      'f6: [[附件/f.png]]',
    ].join('\n')
    expect(readEmbeddedFiles(body)).toEqual([
      { fileId: 'a1', path: '附件/a.png' },
      { fileId: 'b-2', path: '附件/b.png' },
      { fileId: 'c_3', dataURL: 'DATA:image/png;base64,iVBOR=' },
    ])
  })

  it('ends the section at the data marker', () => {
    expect(readEmbeddedFiles('## Embedded Files\na: [[x.png]]\n%%\nb: [[y.png]]\n')).toEqual([{ fileId: 'a', path: 'x.png' }])
  })
})

describe('setEmbeddedFile', () => {
  it.each([
    ['blank id changes nothing', 'body\n', ' ', 'x.png', 'body\n'],
    ['blank path changes nothing', 'body\n', 'a', ' ', 'body\n'],
    ['appends a section to a native body', '```excalidraw\n{}\n```\n\n\n', 'a', 'x.png', '```excalidraw\n{}\n```\n\n## Embedded Files\na: [[x.png]]\n'],
    [
      'inserts the section before the data marker',
      '# Excalidraw Data\n\n%%  \n## Drawing\n',
      'a',
      'x.png',
      '# Excalidraw Data\n\n## Embedded Files\na: [[x.png]]\n\n%%  \n## Drawing\n',
    ],
    [
      'replaces every line of the id, keeping indentation and the size part',
      '## Embedded Files\n  a: [[old.png]] {320}\nab: [[keep.png]]\na: data:image/png;base64,AA\n',
      'a',
      'new.png',
      '## Embedded Files\n  a: [[new.png]] {320}\nab: [[keep.png]]\na: [[new.png]]\n',
    ],
    [
      'adds a new id after the last line of the section',
      '## Embedded Files\nb: [[b.png]]\n\n\n## Notes\ntext\n',
      'a',
      'a.png',
      '## Embedded Files\nb: [[b.png]]\na: [[a.png]]\n\n\n## Notes\ntext\n',
    ],
  ])('%s', (_name, body, fileId, path, expected) => {
    expect(setEmbeddedFile(body, fileId, path)).toBe(expected)
  })
})
