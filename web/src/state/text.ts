// Visible texts of persistence: the demonstration reset and its shortcut.
export const text = {
  resetDone: '演示数据已重置',
  resetBlockedTitle: '本地文件模式下不能重置',
  resetBlockedDescription: '请直接在知识库目录中管理 .md 文件，避免误删真实笔记。',
  resetConfirmTitle: '重置演示数据？',
  resetConfirmDescription: '所有本地修改（笔记、标签页、审批、任务）会被清空并回到初始种子数据。',
  resetConfirmLabel: '重置',
} as const
