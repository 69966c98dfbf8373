// Visible texts of the note editor and the note view.
export const text = {
  placeholder: '输入 / 唤起命令，[[ 创建双向链接…',
  popupLinkTitle: '链接到笔记',
  popupCommandTitle: '命令',
  popupHint: '选择',
  dropOverlay: '松开以插入附件',
  trashed: '该笔记已在回收站中，可从左侧「回收站」恢复。',

  typeTooltips: {
    drawing: '画板（Markdown 源码）',
    knowledge: '知识条目',
    article: '文章',
    note: '笔记',
  },
  renameHint: ' · 点击重命名',
  renameHintBare: '点击重命名',

  modeEdit: '编辑',
  modeSplit: '分栏',
  modePreview: '预览',
  format: '格式',
  formatFooter: 'Ctrl+B 加粗 · Ctrl+I 斜体 · Ctrl+K 链接',
  openAsBoard: '以画板打开',
  toSource: '切换源码模式',
  toLivePreview: '切换实时预览',
  unfavorite: '取消收藏',
  favorite: '收藏',
  starFavorite: '加星收藏',
  properties: '笔记属性 (右栏)',
  more: '更多',
  rename: '重命名',
  backlinks: '反向链接 (右栏)',
  outLinks: (n: number) => `${n} 出链`,
  copyLink: '复制双链',
  copyLinkHint: '[[…]]',

  copied: '已复制双链',
  copyFailed: '复制失败',
  copyRefused: '浏览器拒绝了剪贴板权限',

  linkCreated: (target: string) => `已创建《${target}》`,
  linkCreatedHint: '悬空链接已转为新笔记',

  attachFailed: (name: string) => `插入附件失败：${name}`,
  clipboardImage: '剪贴板图片',
  uploadFailed: '上传失败',
  attachedOne: '已插入附件',
  attachedMany: (n: number) => `已插入 ${n} 个附件`,
  attachedHint: '文件保存在 附件/ 目录',

  checkboxDone: '标记为未完成',
  checkboxOpen: '标记为已完成',
  bullet: '•',

  placeholderText: '文本',
  boldText: '加粗文本',
  italicText: '斜体文本',
  strikeText: '删除线',
  codeText: 'code',
  noteTitleText: '笔记标题',

  selectionBar: '选中文本',
} as const
