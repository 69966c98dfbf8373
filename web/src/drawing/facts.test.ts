import { boardElementCount, boardLinks, boardText, singleLinkTarget } from './facts'
import { serializeEnvelopeBoard } from './serialize'
import { testScene } from './testScenes'

const scene = testScene({
  elements: [
    { type: 'text', id: 't1', text: '  检索增强  ' },
    { type: 'rectangle', id: 'r1', link: '见 [[Agent 记忆#分层|记忆]] 和 [[agent 记忆]]、[[工具调用]]' },
    { type: 'text', id: 't2', text: '已删除', isDeleted: true, link: '[[删掉的]]' },
    { type: 'text', id: 't3', text: '   ' },
    { type: 'arrow', id: 'a1', link: 'https://example.com' },
  ],
})

describe('board facts', () => {
  it.each([
    ['native', JSON.stringify(scene)],
    ['envelope', serializeEnvelopeBoard(scene)],
  ])('reads count, text and links of a %s body', (_form, body) => {
    expect(boardElementCount(body)).toBe(4)
    expect(boardText(body)).toBe('检索增强')
    expect(boardLinks(body)).toEqual(['Agent 记忆', '工具调用'])
  })

  it('gives nothing for bodies that do not parse or are empty', () => {
    for (const body of ['', '```excalidraw\n{\n```', '随便写写']) {
      expect([boardElementCount(body), boardText(body), boardLinks(body)]).toEqual([0, '', []])
    }
  })

  it('hands out link lists callers may change', () => {
    const body = JSON.stringify(scene)
    boardLinks(body).push('x')
    expect(boardLinks(body)).toEqual(['Agent 记忆', '工具调用'])
  })

  it.each([
    ['  [[Agent 记忆|记忆]] ', 'Agent 记忆'],
    ['[[a#小节]]', 'a'],
    ['[[a]] [[b]]', null],
    ['see [[a]]', null],
    ['[[ ]]', null],
    ['https://example.com', null],
  ])('single link target of %j', (link, target) => {
    expect(singleLinkTarget(link)).toBe(target)
  })
})
