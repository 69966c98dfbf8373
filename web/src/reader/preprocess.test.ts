import { preprocessMarkdown } from './preprocess'

describe('preprocessMarkdown', () => {
  test.each([
    ['![[图 (1).png#局部|说明]]', '![说明](/e/%E5%9B%BE%20%281%29.png)'],
    ['![[ a.png ]]', '![a.png](/e/a.png)'],
    ['![[笔记|[别名]]]', '![别名](/e/%E7%AC%94%E8%AE%B0)]'],
    ['[[目标#小节]]', '[目标](/w/%E7%9B%AE%E6%A0%87)'],
    ['[[a|*b*]]', '[\\*b\\*](/w/a)'],
    ['[[]] ![[]] [[ |别名]]', '[[]] ![[]] [[ |别名]]'],
    ['![[跨\n行]]', '![[跨\n行]]'],
    ['#a、#b：#c', '[#a](/t/a)、[#b](/t/b)：[#c](/t/c)'],
    ['x#no #-no # no', 'x#no #-no # no'],
    ['(#a) [跳到](#小节)', '([#a](/t/a)) [跳到](#小节)'],
    ['[讨论 #42](https://example.com) #42', '[讨论 #42](https://example.com) [#42](/t/42)'],
    ['`[[a]]`#no ``` [[b]] ``` #yes', '`[[a]]`#no ``` [[b]] ``` [#yes](/t/yes)'],
    ['~~~\n#no\n', '~~~\n#no\n'],
  ])('%j', (input, output) => {
    expect(preprocessMarkdown(input)).toBe(output)
  })
})
