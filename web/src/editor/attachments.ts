// Files pasted or dropped into the editor: the drag overlay flag, where the snippets go, and
// keeping that place while the upload runs and the user goes on typing.
import type { EditorState, TransactionSpec } from '@codemirror/state'
import { EditorView } from '@codemirror/view'

/**
 * The edit that inserts snippets at the line of pos: after a line with text as a blank line, the
 * snippets and a line break; on an empty line at its start.
 */
export function attachmentInsertion(state: EditorState, pos: number, snippets: readonly string[]): TransactionSpec {
  const line = state.doc.lineAt(Math.min(Math.max(pos, 0), state.doc.length))
  const joined = snippets.join('\n')
  const empty = line.text.trim() === ''
  const at = empty ? line.from : line.to
  const insert = empty ? `${joined}\n` : `\n\n${joined}\n`
  return { changes: { from: at, to: empty ? line.to : at, insert }, selection: { anchor: at + insert.length }, scrollIntoView: true }
}

export interface AttachmentCallbacks {
  /** Uploads the files and returns the snippets to insert, or null. */
  attach: (files: File[]) => Promise<string[] | null | undefined>
  setDragging: (dragging: boolean) => void
}

function carriesFiles(data: DataTransfer | null): boolean {
  return !!data && Array.from(data.types).includes('Files')
}

/** Uploads the files and inserts their snippets at pos, followed through edits made meanwhile. */
export async function handleFiles(view: EditorView, files: File[], pos: number, callbacks: AttachmentCallbacks) {
  const tracked = { pos }
  let pending = pendingPositions.get(view)
  if (!pending) pendingPositions.set(view, (pending = new Set()))
  pending.add(tracked)
  try {
    const snippets = await callbacks.attach(files)
    if (!snippets || snippets.length === 0 || !view.dom.isConnected) return
    view.dispatch(view.state.update(attachmentInsertion(view.state, tracked.pos, snippets), { userEvent: 'input.drop' }))
    view.focus()
  } catch {
    // The view reports upload failures itself.
  } finally {
    pending.delete(tracked)
  }
}

const pendingPositions = new WeakMap<EditorView, Set<{ pos: number }>>()

export function attachmentHandlers(callbacks: () => AttachmentCallbacks) {
  return [
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return
      for (const tracked of pendingPositions.get(update.view) ?? []) tracked.pos = update.changes.mapPos(tracked.pos, 1)
    }),
    EditorView.domEventHandlers({
      paste(event, view) {
        const files = Array.from(event.clipboardData?.files ?? [])
        if (files.length === 0) return false
        event.preventDefault()
        void handleFiles(view, files, view.state.selection.main.head, callbacks())
        return true
      },
      dragover(event) {
        if (!carriesFiles(event.dataTransfer)) return false
        event.preventDefault()
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy'
        callbacks().setDragging(true)
        return true
      },
      dragleave(event, view) {
        const next = event.relatedTarget
        if (next instanceof Node && view.dom.contains(next)) return false
        callbacks().setDragging(false)
        return false
      },
      dragend() {
        callbacks().setDragging(false)
        return false
      },
      drop(event, view) {
        callbacks().setDragging(false)
        const files = Array.from(event.dataTransfer?.files ?? [])
        if (files.length === 0) return false
        event.preventDefault()
        const pos = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.selection.main.head
        void handleFiles(view, files, pos, callbacks())
        return true
      },
    }),
  ]
}
