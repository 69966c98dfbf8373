// Texts of board storage, shown by the editor, the reading view and the import and convert actions.

export const drawingText = {
  noFence: '没有找到 excalidraw 代码块',
  jsonFailed: '画板 JSON 解析失败',
  jsonFailedWith: (message: string) => `画板 JSON 解析失败：${message}`,
  notObject: '画板数据不是对象',
  noElements: '画板数据缺少 elements 数组',
  noDrawingBlock: '没有找到 ## Drawing 代码块',
  drawingBlockEmpty: 'Drawing 代码块是空的',
  decompressFailed: 'compressed-json 解压失败',
  decompressFailedWith: (message: string) => `compressed-json 解压失败：${message}`,
  sceneEmpty: '画板数据为空',

  newBoardTitle: '未命名画板',
  importDefaultTitle: 'Excalidraw 画板',
  exportDefaultName: '画板',

  importFailed: '无法导入画板',
  importEmptyFile: '文件是空的',
  importNoData: '没有找到画板数据',
  imported: '已导入 Excalidraw 画板',
  importedCount: (n: number) => `${n} 个元素`,

  convertSnapshot: '转换画板格式前快照',
  convertedToEnvelope: '已转换为 Excalidraw 画板',
  convertedToNative: '已转换为原生画板',
  alreadyEnvelope: '已经是 Excalidraw 画板',
  alreadyNative: '已经是原生画板',
  notConverted: '画板数据解析失败时也不会转换，避免写坏文件',

  nativeKind: '原生画板',
  envelopeKind: 'Excalidraw 画板',
} as const
