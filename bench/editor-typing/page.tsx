import { Text } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { openTab } from '../../web/src/app/workspaceOps'
import { initialWorkspaceState, useWorkspaceStore } from '../../web/src/app/workspaceStore'
import { NoteView } from '../../web/src/editor/NoteView'
import { createNote } from '../../web/src/vault'
import { createRef } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { flushSync } from 'react-dom'
import '../../web/src/app/styles/tokens.css'
import { MarkdownEditor, type MarkdownEditorHandle } from '../../web/src/editor/MarkdownEditor'
import { FenceIndex, previewPieces } from '../../web/src/editor/livePreview'
import { bigNote } from './note'

export interface Figures {
  label: string
  keystrokes: number
  median: number
  p95: number
  max: number
  mean: number
}

function summarise(label: string, samples: number[]): Figures {
  const sorted = [...samples].sort((a, b) => a - b)
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
  const mean = samples.reduce((a, b) => a + b, 0) / samples.length
  return { label, keystrokes: samples.length, median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], mean }
}

let root: Root | null = null
let view: EditorView | null = null
let keyAt: number | null = null
let samples: number[] = []
/** Whether a sample of the bare editor ends one task later, as the note view rows do. */
let hop = false

// A key press starts a sample; it ends once the edit it caused has been applied and measured.
window.addEventListener('keydown', (event) => (keyAt = event.timeStamp), true)

function onChange() {
  if (keyAt === null || unsubscribe) return
  const started = keyAt
  keyAt = null
  // The measure phase normally runs in the next frame; run it now so its cost is counted.
  queueMicrotask(() => {
    ;(view as unknown as { measure: () => void }).measure()
    endSample(started)
  })
}

function endSample(started: number) {
  if (!hop) return void samples.push(performance.now() - started)
  const channel = new MessageChannel()
  channel.port1.onmessage = () => samples.push(performance.now() - started)
  channel.port2.postMessage(null)
}

/** Mounts the editor on the big note with the cursor at the end of the given line. */
function prepare(livePreview: boolean, lineNumber: number | 'end', code = true, oneTaskLater = false): Promise<void> {
  hop = oneTaskLater
  root?.unmount()
  unsubscribe?.()
  unsubscribe = null
  root = createRoot(document.getElementById('root')!)
  const handle = createRef<MarkdownEditorHandle>()
  flushSync(() => root!.render(<MarkdownEditor ref={handle} value={bigNote(10_000, { code })} onChange={onChange} livePreview={livePreview} />))
  view = handle.current!.view()!
  const doc = view.state.doc
  const pos = lineNumber === 'end' ? doc.length : doc.line(lineNumber).to
  view.focus()
  view.dispatch({ selection: { anchor: pos }, scrollIntoView: true })
  samples = []
  return new Promise((resolve) => setTimeout(resolve, 300))
}

/** The note view itself on the big note: drafts, stores and React's render are in the figure. */
async function prepareNoteView(lineNumber: number, mode: 'edit' | 'split' = 'edit'): Promise<void> {
  hop = false
  root?.unmount()
  useWorkspaceStore.setState(initialWorkspaceState(), true)
  const id = createNote({ title: 'Big', content: bigNote() })
  const tabId = openTab('note', id, 'Big', undefined, undefined, mode)
  const tab = useWorkspaceStore.getState().tabs.find((t) => t.id === tabId)!
  root = createRoot(document.getElementById('root')!)
  flushSync(() => root!.render(<NoteView tab={tab} />))
  view = EditorView.findFromDOM(document.querySelector('.cm-editor') as HTMLElement)!
  view.focus()
  view.dispatch({ selection: { anchor: view.state.doc.line(lineNumber).to }, scrollIntoView: true })
  samples = []
  let lastDraft: string | undefined
  unsubscribe?.()
  unsubscribe = useWorkspaceStore.subscribe((state) => {
    const draft = state.tabs.find((t) => t.id === tabId)?.draft
    if (draft === lastDraft || keyAt === null) return
    lastDraft = draft
    const started = keyAt
    keyAt = null
    queueMicrotask(() => {
      ;(view as unknown as { measure: () => void }).measure()
      // React renders the view in a message task it posted during the store update; a message
      // posted now runs after it, so the sample ends once React is done.
      const channel = new MessageChannel()
      channel.port1.onmessage = () => samples.push(performance.now() - started)
      channel.port2.postMessage(null)
    })
  })
  await new Promise((resolve) => setTimeout(resolve, 300))
}

let unsubscribe: (() => void) | null = null

function collect(label: string): Figures {
  return summarise(label, samples)
}

/** The parts of one update, timed alone: the preview of the last lines and the note text for the draft. */
function parts(): Figures[] {
  const text = Text.of(bigNote().split('\n'))
  const end = text.line(text.lines - 30).from
  const scan: number[] = []
  const indexed: number[] = []
  const copy: number[] = []
  const fences = new FenceIndex()
  for (let k = 0; k < 200; k++) {
    let t0 = performance.now()
    previewPieces(text, [{ from: end, to: text.length }], new Set())
    scan.push(performance.now() - t0)
    t0 = performance.now()
    previewPieces(text, [{ from: end, to: text.length }], new Set(), fences)
    indexed.push(performance.now() - t0)
    t0 = performance.now()
    text.toString()
    copy.push(performance.now() - t0)
  }
  return [
    summarise('part: last 30 lines, walked from top', scan),
    summarise('part: last 30 lines, with checkpoints', indexed),
    summarise('part: note text for the draft', copy),
  ]
}

declare global {
  interface Window {
    bench: { prepare: typeof prepare; prepareNoteView: typeof prepareNoteView; collect: typeof collect; parts: typeof parts }
  }
}

window.bench = { prepare, prepareNoteView, collect, parts }
