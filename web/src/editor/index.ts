// The note editor: the Markdown source editor other views embed, and the note tab's view.
export { MarkdownEditor, type MarkdownEditorHandle, type MarkdownEditorProps } from './MarkdownEditor'
export { NoteView } from './NoteView'
export { SelectionBar, selectionBarPlacement } from './SelectionBar'
