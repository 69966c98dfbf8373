// Board storage: what the rest of the client may use to read, write and inspect drawing boards.
// Nothing here loads the drawing editor; previews load the drawing library on first use only.
export type {
  AttachmentRef,
  BoardAppState,
  BoardElement,
  BoardFile,
  BoardMode,
  BoardParse,
  BoardScene,
  EmbeddedFileRef,
  EnvelopeParse,
} from './types'
export { BOARD_SOURCE, BOARD_VERSION, emptyScene } from './scene'
export {
  drawingBlockCompressed,
  isEnvelopeBoard,
  isEnvelopeBoard as isDrawingDocument,
  parseBoard,
  parseEnvelopeBoard,
} from './parse'
export {
  serializeEnvelopeBoard,
  serializeEnvelopeFile,
  serializeNativeBoard,
  serializeRawBoard,
  type EnvelopeOptions,
} from './serialize'
export { boardWriter, type StoredBoard } from './boardWriter'
export { attachmentRefs, readEmbeddedFiles, setEmbeddedFile } from './embeddedFiles'
export { convertBoard, withInlineImages, type ConvertedBoard } from './convert'
export {
  boardElementCount,
  boardFacts,
  boardLinks,
  boardText,
  sceneFacts,
  sceneLinks,
  sceneText,
  singleLinkTarget,
  type BoardFacts,
} from './facts'
export {
  boardExtension,
  exportBaseName,
  exportFileName,
  importedBoardTitle,
  titleFromBoardFileName,
  type BoardExportFormat,
} from './names'
export { BOARD_IMPORT_ACCEPT, chooseBoardFile, prepareBoardImport, type BoardImport } from './importBoard'
export { emptyBoardContent } from './newBoard'
export { drawingText } from './text'
export {
  loadPreviewLibrary,
  renderBoardPreview,
  renderSceneSvg,
  type PreviewLibrary,
  type PreviewOptions,
  type PreviewOutcome,
} from './preview'
