import { deriveNote } from '../../vault/derive'
import { notePath } from '../../vault/paths'
import type { Folder, Note, NoteMeta, NoteType } from '../../vault/types'

interface DemoNote {
  id: string
  folderId: string
  title: string
  type?: NoteType
  createdAt: string
  updatedAt: string
  favorite?: boolean
  lastOpenedAt?: string
  meta?: NoteMeta
  content: string
}

const NOTES: DemoNote[] = [
  {
    id: 'note_demo_memory_paradigms',
    folderId: 'f_remote_reading',
    title: 'Agent Memory 的三种范式',
    type: 'article',
    createdAt: '2026-03-02T02:10:00.000Z',
    updatedAt: '2026-03-04T13:40:00.000Z',
    lastOpenedAt: '2026-11-24T09:12:00.000Z',
    meta: {
      source: '远端阅读',
      author: '沈以宁',
      url: 'https://example.com/articles/agent-memory-paradigms',
      publishedAt: '2026-02-27',
      readMinutes: 12,
      summary: '把 Agent 的记忆拆成上下文内记忆、外部检索记忆和参数化记忆三类，比较它们的写入成本、遗忘方式与可解释性。',
    },
    content: `# Agent Memory 的三种范式

> 记忆不是一个模块，而是三种不同的取舍。

作者把今天的 Agent 记忆方案归成三类。 #agent-memory #阅读

## 1. 上下文内记忆

把历史直接放进提示：最近的对话、工具结果、草稿。优点是零延迟、模型一定"看得见"；缺点是窗口有限，而且越长越贵、越容易让模型分心。它对应我们笔记里的 [[短期记忆与长期记忆]] 中"短期"那一半。

## 2. 外部检索记忆

把经历写进向量库或全文索引，需要时再取回来。写入便宜，容量几乎无限，但取回的质量决定了一切：检索错了，模型就会一本正经地引用不相干的片段。见 [[RAG 的边界]] 和 [[混合检索与重排]]。

## 3. 参数化记忆

通过微调把知识写进权重。读取最快，也最难撤销：你无法精确地"忘掉"某一条。适合稳定的领域风格，不适合会变化的事实。

## 我的批注

- 三种范式不是互斥的：一个好的系统通常用上下文放"正在做的事"，用检索放"做过的事"，用权重放"一贯的做法"。
- 文章没有讨论**写入策略**，而这恰恰是最难的部分，见 [[Reflection 与记忆写入]]。
- 整理进 [[Agent Memory]]。
`,
  },
  {
    id: 'note_demo_context_vs_prompt',
    folderId: 'f_remote_reading',
    title: 'Context Engineering 正在取代 Prompt Engineering',
    type: 'article',
    createdAt: '2026-05-18T07:00:00.000Z',
    updatedAt: '2026-05-19T01:25:00.000Z',
    meta: {
      source: '远端阅读',
      author: '陆行舟',
      url: 'https://example.org/posts/context-over-prompt',
      publishedAt: '2026-05-15',
      readMinutes: 9,
      summary: '提示词技巧的边际收益在下降，决定 Agent 表现的是每一步送进模型的上下文：选什么、按什么顺序、何时丢弃。',
    },
    content: `# Context Engineering 正在取代 Prompt Engineering

#context-engineering #阅读

文章的核心论点：当模型足够强，"怎么措辞"不再是瓶颈，"给它看什么"才是。

## 论据

1. 同一个提示词，换一组检索结果，答案质量的差异远大于换一种措辞。
2. 多步 Agent 的失败大多发生在第 5 步以后，原因是早期的工具输出把窗口塞满，关键约束被挤出了注意力。
3. 系统提示越写越长并不能解决问题，反而让每一轮都为无关规则付费。

## 作者给的做法

- 把上下文当作**预算**来管理：每类信息有上限，超了就压缩，见 [[上下文窗口预算]]。
- 工具输出先摘要再入窗，原文留在外部存储，需要时再取，见 [[上下文压缩与摘要]]。
- 把"任务状态"写成结构化的便签，每轮重新注入，而不是指望模型从长对话里自己找。

## 批注

这和我们在 [[Orvane V2 产品定义]] 里的判断一致：Agent 只读它需要的笔记，而不是整个知识库。概念整理在 [[Context Engineering]]。
`,
  },
  {
    id: 'note_demo_local_first_ideals',
    folderId: 'f_local_first',
    title: 'Local-first Software 的七个理想',
    type: 'article',
    createdAt: '2025-11-20T03:30:00.000Z',
    updatedAt: '2025-11-22T10:05:00.000Z',
    meta: {
      source: '本地优先读书会',
      author: '顾南星',
      url: 'https://example.net/essays/local-first-ideals',
      publishedAt: '2025-11-12',
      readMinutes: 18,
      summary: '软件应当同时拥有云协作的便利和本地文件的所有权：快、多设备、离线可用、可协作、长久、安全与隐私、用户掌控。',
    },
    content: `# Local-first Software 的七个理想

#local-first #阅读

文章提出，理想的软件应该同时满足七件事：

1. **快**：操作不等网络，本地立即生效。
2. **多设备**：数据在设备之间自动同步。
3. **离线可用**：没有网络也能读写。
4. **协作**：多人同时编辑，冲突可以合并。
5. **长久**：十年后文件仍然能打开，不依赖某家公司是否还在。
6. **安全与隐私**：数据默认只在自己的设备上。
7. **用户掌控**：用户可以复制、备份、删除自己的数据。

## 和我们有关的部分

- 我们把笔记存成普通的 \`.md\` 文件，理想 5 和 7 几乎是免费得到的。
- 理想 4 最难。我们的选择是：同一处改动冲突时保留两份副本，由用户决定，而不是静默合并。
- Agent 的改动也应该遵守理想 7：先提议，再由用户批准写入。见 [[Orvane V2 产品定义]]。

摘录见 [[摘录 · 关于本地优先]]。
`,
  },
  {
    id: 'note_demo_agent_architecture',
    folderId: 'f_agent_architecture',
    title: 'Agent Architecture',
    type: 'knowledge',
    createdAt: '2025-12-03T08:00:00.000Z',
    updatedAt: '2026-11-21T06:30:00.000Z',
    favorite: true,
    lastOpenedAt: '2026-11-25T14:02:00.000Z',
    content: `# Agent Architecture

#agent #architecture

一个能干活的 Agent 由四个部分组成，缺一个就会在某类任务上系统性地失败。

| 部分 | 负责什么 | 典型失败 |
|---|---|---|
| 循环 | 观察 → 思考 → 行动 → 观察 | 停不下来，或过早停下 |
| 工具 | 读写外部世界 | 参数错、结果太长 |
| 规划 | 把目标拆成步骤 | 计划与现实脱节 |
| 记忆 | 跨步骤、跨会话保留信息 | 忘了约束，或记错事实 |

## 关联笔记

- 循环与工具：[[Agent Loop 与工具调用]]
- 规划：[[Planning 与任务分解]]
- 记忆：[[Agent Memory]]
- 每一步给模型看什么：[[Context Engineering]]
- 如何衡量这些部分是否可靠：[[Agent 能力评测方案]]

## 设计原则

1. **能被打断**：任何一步都可以暂停、查看、改正，再继续。
2. **副作用可审阅**：写文件、发消息这类动作先生成提议，批准后才执行。
3. **状态外置**：任务状态写在模型之外，模型只是每一步的决策者。
`,
  },
  {
    id: 'note_demo_agent_loop',
    folderId: 'f_agent_architecture',
    title: 'Agent Loop 与工具调用',
    createdAt: '2025-12-05T09:20:00.000Z',
    updatedAt: '2026-10-08T12:45:00.000Z',
    content: `# Agent Loop 与工具调用

#agent #tool-use

最小的 Agent 循环只有几行：

~~~
while not done:
    reply = model(context)
    if reply.tool_call:
        result = run_tool(reply.tool_call)   # 这里的 #注释 不是标签
        context.append(summarize(result))
    else:
        done = True
~~~

真正的工作都在细节里：

- **终止条件**：除了模型说"完成"，还要有步数上限和预算上限，否则一个出错的工具会让循环空转。
- **工具描述**：名字和参数要让模型一眼看懂，描述里写清楚"什么时候不要用它"。
- **结果回填**：工具结果不能原样塞回上下文，长结果先摘要，见 [[上下文压缩与摘要]]。
- **错误也是观察**：工具失败时把错误信息交还给模型，让它改参数重试，而不是直接抛给用户。

上一层是 [[Agent Architecture]]；何时先做计划再进入循环，见 [[Planning 与任务分解]]。
`,
  },
  {
    id: 'note_demo_planning',
    folderId: 'f_agent_architecture',
    title: 'Planning 与任务分解',
    createdAt: '2025-12-09T02:00:00.000Z',
    updatedAt: '2026-09-14T07:10:00.000Z',
    content: `# Planning 与任务分解

#agent #planning

先计划再执行，适合目标清楚但步骤多的任务；边做边想，适合探索性的任务。

## 什么时候需要显式计划

- 步骤超过五步，或者有明显的先后依赖。
- 中途需要用户确认，比如要改动多篇笔记。
- 失败代价高：宁可先让用户看一眼计划。

## 好计划的样子

1. 每一步都有可以检查的产出（"写出三条候选标题"，而不是"思考标题"）。
2. 标出哪些步骤有副作用，这些步骤要走审批。
3. 允许重新规划：执行到一半发现前提错了，就回到计划而不是硬着头皮做完。

## 常见失败

计划写得很漂亮，执行时却没有再看它。解决办法是把计划当作任务状态的一部分，每一轮都注入上下文，见 [[上下文窗口预算]]。

参见 [[Agent Loop 与工具调用]]、[[Agent Architecture]]。
`,
  },
  {
    id: 'note_demo_agent_memory',
    folderId: 'f_agent_memory',
    title: 'Agent Memory',
    type: 'knowledge',
    createdAt: '2025-12-12T05:40:00.000Z',
    updatedAt: '2026-11-19T03:15:00.000Z',
    favorite: true,
    lastOpenedAt: '2026-11-23T08:40:00.000Z',
    content: `# Agent Memory

#agent-memory #agent

记忆回答的是一个问题：**下一步决策时，过去的哪些信息应该在场？**

## 三种形态

来自 [[Agent Memory 的三种范式]]：上下文内、外部检索、参数化。我们的知识库本身就是一种外部记忆，而且是人能直接阅读和修改的那种。

## 两个时间尺度

- 短期：本次任务内的观察、计划、中间结论。
- 长期：跨任务仍然成立的事实和偏好。

细节见 [[短期记忆与长期记忆]]。

## 三个难题

1. **写什么**：不是所有经历都值得记，见 [[Reflection 与记忆写入]]。
2. **何时取**：取得太多会稀释注意力，取得太少会重复犯错。
3. **怎么评**：记忆系统的好坏很难只看一次对话判断，见 [[记忆系统评测口径]]。

## 我们的立场

Agent 写入记忆和写入笔记一样，都应该是**可见、可审阅、可撤销**的。
`,
  },
  {
    id: 'note_demo_short_long_memory',
    folderId: 'f_agent_memory',
    title: '短期记忆与长期记忆',
    createdAt: '2025-12-14T11:00:00.000Z',
    updatedAt: '2026-08-21T09:30:00.000Z',
    content: `# 短期记忆与长期记忆

#agent-memory

| | 短期记忆 | 长期记忆 |
|---|---|---|
| 存在哪里 | 上下文窗口 | 笔记、索引、数据库 |
| 生命周期 | 一次任务 | 跨任务 |
| 主要风险 | 溢出、分心 | 过时、矛盾 |
| 管理方式 | 预算与压缩 | 写入审核与定期整理 |

## 从短期到长期

任务结束时做一次"沉淀"：哪些结论下次还用得上？哪些只是这次的中间过程？只有前者写进长期记忆，而且带上来源和日期，方便以后判断是否过时。

## 从长期到短期

每次开始任务时按需检索，而不是把长期记忆整体装进窗口。检索方式见 [[混合检索与重排]]，窗口怎么分配见 [[上下文窗口预算]]。

回到 [[Agent Memory]]。
`,
  },
  {
    id: 'note_demo_reflection',
    folderId: 'f_agent_memory',
    title: 'Reflection 与记忆写入',
    createdAt: '2026-01-06T06:30:00.000Z',
    updatedAt: '2026-07-02T04:50:00.000Z',
    content: `# Reflection 与记忆写入

#agent-memory #reflection

Reflection 指 Agent 在一段工作之后回头总结：哪里做对了、哪里走了弯路、下次应该怎么做。它是长期记忆最重要的来源，也是最容易写出垃圾的地方。

## 写入前的三个检查

1. **可复用吗**：这条结论换一个任务还成立吗？
2. **有证据吗**：能指出是哪一次运行、哪一条工具结果支持它吗？
3. **和已有记忆冲突吗**：冲突时不要覆盖，先把两条都交给用户。

## 写入的形式

我们倾向于把反思写成普通笔记的一段，带上日期和来源链接，而不是藏在不可见的向量库里。这样用户可以像审阅 Agent 的其他改动一样审阅它。

相关：[[Agent Memory]]、[[记忆系统评测口径]]、[[短期记忆与长期记忆]]。
`,
  },
  {
    id: 'note_demo_memory_eval',
    folderId: 'f_agent_memory',
    title: '记忆系统评测口径',
    createdAt: '2026-02-10T08:15:00.000Z',
    updatedAt: '2026-10-30T02:20:00.000Z',
    content: `# 记忆系统评测口径

#agent-memory #evaluation

评测记忆系统时，我们只看四个数字，其余都是噪音。

1. **召回率**：该想起的事情，想起了多少。用"事后提问"构造：先让 Agent 经历一组任务，再问它其中的细节。
2. **干扰率**：检索回来的内容里，与当前任务无关的比例。
3. **过时率**：被使用的记忆里，已经被后续事实推翻的比例。
4. **写入接受率**：Agent 提议写入的记忆里，用户批准的比例。它最能反映写入质量。

## 注意

- 单轮对话测不出记忆，至少要跨三个会话。
- 报告每个数字时注明样本数，少于 30 条的结论只当线索。

评测框架的总体设计见 [[Agent 能力评测方案]]；写入策略见 [[Reflection 与记忆写入]]。
`,
  },
  {
    id: 'note_demo_context_engineering',
    folderId: 'f_context_engineering',
    title: 'Context Engineering',
    type: 'knowledge',
    createdAt: '2026-05-20T03:00:00.000Z',
    updatedAt: '2026-11-18T10:00:00.000Z',
    favorite: true,
    lastOpenedAt: '2026-11-22T13:25:00.000Z',
    content: `# Context Engineering

#context-engineering #agent

Context Engineering 是决定"每一步送进模型的是什么"的工作。提示词只是其中一小块。

## 上下文里有什么

- 系统指令：角色、边界、输出格式。
- 任务状态：目标、计划、已完成的步骤。
- 证据：检索到的笔记片段、工具结果。
- 对话：用户最近说的话。

## 四个动作

1. **选**：只放与这一步有关的东西，见 [[RAG 的边界]]。
2. **排**：重要的放在开头和结尾，模型对中间部分最不敏感。
3. **压**：长内容先摘要，见 [[上下文压缩与摘要]]。
4. **分**：给每类信息定额度，见 [[上下文窗口预算]]。

## 来源

读书笔记：[[Context Engineering 正在取代 Prompt Engineering]]。和记忆的关系见 [[Agent Memory]]。
`,
  },
  {
    id: 'note_demo_window_budget',
    folderId: 'f_context_engineering',
    title: '上下文窗口预算',
    createdAt: '2026-05-22T09:40:00.000Z',
    updatedAt: '2026-09-03T11:30:00.000Z',
    content: `# 上下文窗口预算

#context-engineering #budget

把窗口当作一笔预算来分，而不是"能塞多少塞多少"。我们目前的默认分配：

| 类别 | 占比 | 超出时 |
|---|---|---|
| 系统指令 | 10% | 不允许超出，改写指令 |
| 任务状态与计划 | 10% | 压缩已完成步骤 |
| 检索证据 | 45% | 降低条数，保留排名靠前的 |
| 工具结果 | 25% | 先摘要再入窗 |
| 对话 | 10% | 只保留最近几轮和用户的明确约束 |

## 经验

- 预算要按**每一步**算，不是按整个任务算。
- 留出 15% 左右的余量给模型的输出，否则长回答会被截断。
- 用户的明确约束（"不要改标题"）永远不进压缩，每轮原样注入。

相关：[[Context Engineering]]、[[上下文压缩与摘要]]、[[Planning 与任务分解]]。
`,
  },
  {
    id: 'note_demo_compression',
    folderId: 'f_context_engineering',
    title: '上下文压缩与摘要',
    createdAt: '2026-05-25T02:50:00.000Z',
    updatedAt: '2026-08-11T06:00:00.000Z',
    content: `# 上下文压缩与摘要

#context-engineering

压缩的目标不是"变短"，而是"变短之后下一步仍然做对"。

## 三种做法

1. **截断**：最便宜，也最危险。只适合日志这类尾部最重要的内容。
2. **抽取**：只保留与当前目标有关的行或段落，原文位置留作引用。
3. **摘要**：让模型写一段概括。要求它保留数字、名字和否定句，这三类信息最容易在摘要中丢失。

## 可回溯

压缩后的内容旁边总是附上原文的位置。Agent 发现摘要不够用时，可以再调用工具取回原文，而不是凭印象编造。

见 [[上下文窗口预算]]、[[Agent Loop 与工具调用]]、[[Context Engineering]]。
`,
  },
  {
    id: 'note_demo_rag_limits',
    folderId: 'f_retrieval',
    title: 'RAG 的边界',
    createdAt: '2026-03-10T07:30:00.000Z',
    updatedAt: '2026-06-18T08:45:00.000Z',
    content: `# RAG 的边界

#retrieval #rag

检索增强生成（RAG）能解决"模型不知道"的问题，解决不了"模型不会"的问题。

## 适合

- 事实查询：某个决定是什么时候做的、为什么。
- 引用原文：回答时需要指出出处。

## 不适合

- 需要综合全库的判断，比如"我们的路线图有什么矛盾"。检索只会拿回最相似的几段，看不到全貌。
- 问题本身表述不清。检索质量受限于查询质量，先澄清问题往往比调检索参数更有效。

## 失败信号

回答里的引用和结论对不上，或者每次换个问法得到完全不同的证据。这时应该检查 [[混合检索与重排]]，而不是加长提示词。

参见 [[Agent Memory 的三种范式]]、[[Context Engineering]]。
`,
  },
  {
    id: 'note_demo_hybrid_retrieval',
    folderId: 'f_retrieval',
    title: '混合检索与重排',
    createdAt: '2026-03-12T10:10:00.000Z',
    updatedAt: '2026-06-20T03:35:00.000Z',
    content: `# 混合检索与重排

#retrieval #ranking

单独的向量检索擅长语义相近，单独的关键词检索擅长专有名词。两者合起来再重排，是目前最稳的组合。

## 流程

1. 关键词检索取前 50 条：标题、标签和正文的全文匹配。
2. 向量检索取前 50 条。
3. 按倒数排名融合合并两路结果。
4. 用重排模型对前 20 条逐条打分，取前 5 条入窗。

## 知识库里的额外信号

- 笔记之间的双向链接：被当前笔记链接到的片段加分。
- 更新时间：同等相关时，较新的笔记优先。
- 用户收藏：收藏的笔记略微加分。

见 [[RAG 的边界]]、[[短期记忆与长期记忆]]。
`,
  },
  {
    id: 'note_demo_orvane_definition',
    folderId: 'f_orvane_v2',
    title: 'Orvane V2 产品定义',
    createdAt: '2026-06-01T01:00:00.000Z',
    updatedAt: '2026-11-20T09:50:00.000Z',
    favorite: true,
    lastOpenedAt: '2026-11-25T02:30:00.000Z',
    content: `# Orvane V2 产品定义

#orvane #product

## 一句话

一个本地优先的知识工作台：笔记是你磁盘上的 Markdown 文件，Agent 读它们、提议修改，你批准之后才写入。

## 目标用户

每天和大量资料打交道的研究者与工程师：他们已经有一套笔记习惯，不想把知识交给一个看不见的云端。

## 三个承诺

1. **文件是你的**：任何编辑器都能打开同一个目录。理由见 [[Local-first Software 的七个理想]]。
2. **Agent 不越权**：所有写入都先成为提议，用户逐块批准。
3. **上下文可见**：Agent 每次读了哪些笔记，都能在运行记录里看到。方法见 [[Context Engineering]]。

## 不做什么

- 不做团队协作编辑器。
- 不把知识库上传用于训练。
- 不在主界面放聊天窗口：Agent 面板随叫随到，不占据写作空间。

## 参考

- 入口形态：[[随手记 · Agent 入口的三个层次]]
- 架构：[[Agent Architecture]]
- 节奏：[[Orvane V2 里程碑]]
- 上一版的教训：[[旧版 Orvane 复盘]]
`,
  },
  {
    id: 'note_demo_orvane_milestones',
    folderId: 'f_orvane_v2',
    title: 'Orvane V2 里程碑',
    createdAt: '2026-06-03T04:20:00.000Z',
    updatedAt: '2026-11-10T07:40:00.000Z',
    content: `# Orvane V2 里程碑

#orvane #roadmap

| 阶段 | 时间 | 交付 | 验收 |
|---|---|---|---|
| M1 | 2026 年 7 月 | 本地知识库、编辑器、阅读视图 | 一万篇笔记打开不卡 |
| M2 | 2026 年 9 月 | Agent 面板、提议与审批 | 所有写入可逐块审阅 |
| M3 | 2026 年 11 月 | 定时任务、外部 Agent、关系图 | 评测方案跑通 |
| M4 | 2027 年 1 月 | 多设备同步 | 冲突不丢数据 |

## 风险

- M3 的评测依赖 [[Agent 能力评测方案]] 先定稿。
- 同步是最容易低估的部分，上一版就是在这里翻车的，见 [[旧版 Orvane 复盘]]。

产品边界见 [[Orvane V2 产品定义]]。
`,
  },
  {
    id: 'note_demo_eval_plan',
    folderId: 'f_agent_eval',
    title: 'Agent 能力评测方案',
    createdAt: '2026-07-15T06:00:00.000Z',
    updatedAt: '2026-10-27T08:10:00.000Z',
    content: `# Agent 能力评测方案

#evaluation #agent

## 评什么

1. **任务完成率**：给定目标，最终产出是否被用户接受。
2. **提议质量**：提议被整体批准、部分批准、拒绝的比例。
3. **上下文效率**：完成任务平均读了多少篇笔记、消耗多少窗口。
4. **记忆**：按 [[记忆系统评测口径]] 单独评。

## 怎么评

- 固定一个 200 篇笔记的评测库，每次版本发布前跑一遍。
- 每类任务至少 20 个样例：整理、总结、改写、回答、规划。
- 人工评分只用三档：可直接用、改一改能用、不能用。

## 已知盲区

- 长任务（超过 30 步）的样例太少。
- 评测库是我们自己写的，风格单一，需要补充外部资料。

背景：[[Agent Architecture]]；时间表：[[Orvane V2 里程碑]]。
`,
  },
  {
    id: 'note_demo_entry_levels',
    folderId: 'f_ideas',
    title: '随手记 · Agent 入口的三个层次',
    createdAt: '2026-10-12T13:30:00.000Z',
    updatedAt: '2026-10-12T13:55:00.000Z',
    content: `# 随手记 · Agent 入口的三个层次

#idea #product

散步时想到的，先记下来。

1. **选中即问**：在正文里选一段，浮出"解释 / 总结 / 改写"。成本最低，用户不用离开写作。
2. **面板对话**：需要多轮来回的事情，在右侧面板里做。面板知道当前打开的是哪篇笔记。
3. **后台任务**：每周整理收件箱、每天汇总待读清单。用户只在审批时出现。

三层之间应该能互相升级：选中即问的结果不满意，一键转到面板继续；面板里的固定流程，一键变成定时任务。

还没想清楚的：后台任务失败时，怎么告诉用户又不打扰他？
`,
  },
  {
    id: 'note_demo_weekly_todo',
    folderId: 'f_inbox',
    title: '本周待办',
    createdAt: '2026-11-23T01:00:00.000Z',
    updatedAt: '2026-11-25T10:20:00.000Z',
    lastOpenedAt: '2026-11-25T10:20:00.000Z',
    content: `# 本周待办

#todo

- [x] 把 [[Agent 能力评测方案]] 发给大家评审
- [x] 整理上周读过的两篇文章
- [ ] 给 [[Orvane V2 里程碑]] 的 M3 补上验收数据
- [ ] 重写 [[上下文窗口预算]] 里的默认分配表
- [ ] 读完 [[待读清单]] 里标了星的那篇

周五前回顾一次，没做完的挪到下周。
`,
  },
  {
    id: 'note_demo_reading_list',
    folderId: 'f_inbox',
    title: '待读清单',
    createdAt: '2026-09-01T02:00:00.000Z',
    updatedAt: '2026-11-17T12:00:00.000Z',
    content: `# 待读清单

#todo #阅读

- [x] Agent 记忆的三种范式 → 笔记：[[Agent Memory 的三种范式]]
- [x] Context Engineering 的那篇长文 → 笔记：[[Context Engineering 正在取代 Prompt Engineering]]
- [ ] ⭐ 一篇关于工具调用失败模式的综述
- [ ] 关于重排模型蒸馏的实验报告
- [ ] 本地优先同步协议的对比，读完补进 [[摘录 · 关于本地优先]]

规则：读完一篇，要么写成笔记，要么删掉，不在这里囤积。
`,
  },
  {
    id: 'note_demo_local_first_clip',
    folderId: 'f_clips',
    title: '摘录 · 关于本地优先',
    createdAt: '2025-11-22T10:30:00.000Z',
    updatedAt: '2026-04-09T05:15:00.000Z',
    content: `# 摘录 · 关于本地优先

#local-first #摘录

> 云应用让协作变得容易，却让用户失去了对自己数据的所有权。

> 如果一个软件公司倒闭，它的用户不应该同时失去他们多年的工作。

> 最好的同步是用户感觉不到的同步；其次是冲突时把选择权交给用户的同步。

出处：[[Local-first Software 的七个理想]]。第三条是我自己的概括，不是原文。
`,
  },
  {
    id: 'note_demo_old_review',
    folderId: 'f_review_2025',
    title: '旧版 Orvane 复盘',
    createdAt: '2025-12-28T09:00:00.000Z',
    updatedAt: '2026-01-04T03:40:00.000Z',
    content: `# 旧版 Orvane 复盘

#retro #orvane

## 做对了

- Markdown 文件作为唯一存储格式，用户迁移成本为零。
- 编辑器足够快，一直是用户留下来的第一原因。

## 做错了

1. **Agent 直接写文件**。一次批量整理改坏了三百多篇笔记的标题，用户花了一个周末恢复。V2 的"先提议、再批准"就来自这里。
2. **同步方案太乐观**。用最后写入者获胜的策略，离线编辑的内容被静默覆盖。
3. **把聊天放在主界面**。写作的人被打断，用得越多越烦。

## 带进 V2 的三条规则

- 任何写入都可审阅、可撤销。
- 冲突时保留两份。
- Agent 随叫随到，但不占据主界面。

见 [[Orvane V2 产品定义]]。
`,
  },
]

const revisionFor = (type: NoteType) => (type === 'knowledge' ? 3 : 1)

/** The sample knowledge base a first start shows, built fresh on every call. */
export function demoNotes(folders: readonly Folder[]): Note[] {
  return NOTES.map((entry) => {
    const type = entry.type ?? 'note'
    const note: Note = {
      id: entry.id,
      title: entry.title,
      path: notePath(folders, entry.folderId, entry.title, '.md'),
      folderId: entry.folderId,
      content: entry.content,
      type,
      tags: [],
      links: [],
      embeds: [],
      meta: { ...entry.meta },
      createdAt: entry.createdAt,
      updatedAt: entry.updatedAt,
      revision: revisionFor(type),
      favorite: entry.favorite ?? false,
    }
    if (entry.lastOpenedAt) note.lastOpenedAt = entry.lastOpenedAt
    return deriveNote(note)
  })
}
