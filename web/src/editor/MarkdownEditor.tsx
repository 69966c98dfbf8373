import { defaultKeymap, history, historyKeymap } from '@codemirror/commands'
import { markdown, markdownLanguage } from '@codemirror/lang-markdown'
import { indentUnit } from '@codemirror/language'
import { languages } from '@codemirror/language-data'
import { searchKeymap } from '@codemirror/search'
import { Annotation, Compartment, EditorState, Prec, type Extension } from '@codemirror/state'
import {
  crosshairCursor,
  drawSelection,
  dropCursor,
  EditorView,
  highlightSpecialChars,
  keymap,
  placeholder as placeholderExtension,
  rectangularSelection,
  type ViewUpdate,
} from '@codemirror/view'
import { forwardRef, memo, useEffect, useImperativeHandle, useRef, useState } from 'react'
import { attachmentHandlers, attachmentInsertion } from './attachments'
import { applySnippet, insertAt, togglePrefix, wrapRanges } from './commands'
import { editingKeymap, urlPasteHandler } from './editing'
import { livePreview as livePreviewExtension } from './livePreview'
import { detectPopup, popupEntries, popupPosition, type PopupEntry, type PopupTrigger } from './popup'
import { EditorPopup } from './EditorPopup'
import { text } from './text'
import { editorTheme, markdownHighlight, wikiLinkMarks } from './theme'
import './editor.css'

export interface MarkdownEditorProps {
  value: string
  onChange?: (value: string) => void
  onSelectionChange?: (selected: string, from: number, to: number, rect: DOMRect | null) => void
  onScroll?: () => void
  onOpenWikiLink?: (target: string) => void
  /** Uploads the files and returns the Markdown snippets to insert. */
  onAttachFiles?: (files: File[]) => Promise<string[] | null | undefined>
  noteTitles?: readonly string[]
  placeholder?: string
  autoFocus?: boolean
  livePreview?: boolean
  readableLineLength?: boolean
}

export interface MarkdownEditorHandle {
  focus: () => void
  wrapSelection: (prefix: string, suffix?: string, placeholder?: string) => void
  toggleLinePrefix: (prefix: string) => void
  insertBlock: (text: string) => void
  /** Inserts attachment snippets at the cursor's line, as a paste does. */
  insertSnippets: (snippets: readonly string[]) => void
  view: () => EditorView | null
}

export interface OpenPopup extends PopupTrigger {
  x: number
  y: number
  entries: PopupEntry[]
}

const POPUP_BLUR_CLOSE_MS = 120

/** Marks a document replaced from the value property, so it is not echoed back as an edit. */
const fromValue = Annotation.define<boolean>()

function selectionRect(view: EditorView, from: number, to: number): DOMRect | null {
  try {
    const start = view.coordsAtPos(from, 1)
    const end = view.coordsAtPos(to, -1)
    if (!start || !end) return null
    const left = Math.min(start.left, end.left)
    const right = Math.max(start.right, end.right)
    return new DOMRect(left, start.top, Math.max(right - left, 0), Math.max(end.bottom - start.top, 0))
  } catch {
    // Measuring fails while the view is not laid out.
    return null
  }
}

function measurePopup(view: EditorView, trigger: PopupTrigger): { x: number; y: number } {
  try {
    const cursor = view.coordsAtPos(trigger.to)
    const box = view.dom.getBoundingClientRect()
    if (!cursor) return { x: 8, y: 0 }
    return popupPosition(cursor, box)
  } catch {
    return { x: 8, y: 0 }
  }
}

function basicSetup(): Extension {
  return [
    highlightSpecialChars(),
    history(),
    drawSelection(),
    dropCursor(),
    EditorState.allowMultipleSelections.of(true),
    EditorState.tabSize.of(2),
    indentUnit.of('  '),
    rectangularSelection(),
    crosshairCursor(),
    keymap.of([...defaultKeymap, ...searchKeymap, ...historyKeymap]),
  ]
}

const Editor = forwardRef<MarkdownEditorHandle, MarkdownEditorProps>(function MarkdownEditor(
  {
    value,
    onChange,
    onSelectionChange,
    onScroll,
    onOpenWikiLink,
    onAttachFiles,
    noteTitles = [],
    placeholder = text.placeholder,
    autoFocus = false,
    livePreview = true,
    readableLineLength = true,
  },
  ref,
) {
  const host = useRef<HTMLDivElement>(null)
  const viewRef = useRef<EditorView | null>(null)
  const previewSlot = useRef(new Compartment())
  const [popup, setPopup] = useState<OpenPopup | null>(null)
  const [highlight, setHighlight] = useState(0)
  const [dragging, setDragging] = useState(false)

  // The editor is built once; these refs let its handlers see the latest properties.
  const props = useRef({ onChange, onSelectionChange, onScroll, onOpenWikiLink, onAttachFiles, noteTitles })
  props.current = { onChange, onSelectionChange, onScroll, onOpenWikiLink, onAttachFiles, noteTitles }
  const popupRef = useRef<{ popup: OpenPopup | null; highlight: number }>({ popup: null, highlight: 0 })
  popupRef.current = { popup, highlight }
  const blurTimer = useRef<ReturnType<typeof setTimeout> | null>(null)
  // The text last reported through onChange: when it comes back as the value, nothing is compared.
  const emitted = useRef<string | null>(null)

  function closePopup() {
    if (!popupRef.current.popup) return
    popupRef.current = { popup: null, highlight: 0 }
    setPopup(null)
  }

  function refreshPopup(view: EditorView) {
    if (!view.hasFocus) return closePopup()
    const trigger = detectPopup(view.state)
    const entries = trigger ? popupEntries(trigger, props.current.noteTitles) : []
    if (!trigger || entries.length === 0) return closePopup()
    const previous = popupRef.current.popup
    const next: OpenPopup = { ...trigger, ...measurePopup(view, trigger), entries }
    const reset = !previous || previous.mode !== next.mode || previous.query !== next.query
    const index = reset ? 0 : Math.min(popupRef.current.highlight, entries.length - 1)
    popupRef.current = { popup: next, highlight: index }
    setPopup(next)
    setHighlight(index)
  }

  function choose(entry: PopupEntry | undefined) {
    const view = viewRef.current
    const open = popupRef.current.popup
    if (!view || !open || !entry) return
    if (entry.kind === 'note') {
      const insert = `[[${entry.title}]]`
      view.dispatch({
        changes: { from: open.from, to: open.to, insert },
        selection: { anchor: open.from + insert.length },
        userEvent: 'input.complete',
        scrollIntoView: true,
      })
    } else {
      view.dispatch(view.state.update(applySnippet(open.from, open.to, entry.command.snippet), { userEvent: 'input.complete' }))
    }
    closePopup()
    view.focus()
  }
  const chooseRef = useRef(choose)
  chooseRef.current = choose

  useEffect(() => {
    const parent = host.current
    if (!parent) return
    const popupKeys = Prec.highest(
      EditorView.domEventHandlers({
        keydown(event) {
          const { popup: open, highlight: index } = popupRef.current
          if (!open || open.entries.length === 0) return false
          // Enter and Escape inside an input method's composition belong to the input method.
          if (event.isComposing || event.keyCode === 229) return false
          const count = open.entries.length
          const move = (next: number) => {
            popupRef.current = { popup: open, highlight: next }
            setHighlight(next)
          }
          if (event.key === 'Escape') closePopup()
          else if (event.key === 'ArrowDown') move((index + 1) % count)
          else if (event.key === 'ArrowUp') move((index - 1 + count) % count)
          else if (event.key === 'Enter' || event.key === 'Tab') chooseRef.current(open.entries[index] ?? open.entries[0])
          else return false
          event.preventDefault()
          return true
        },
      }),
    )
    const wikiClicks = EditorView.domEventHandlers({
      mousedown(event) {
        if (event.button !== 0 || !(event.target instanceof Element)) return false
        const link = event.target.closest('.cm-lp-wikilink')
        const target = link?.getAttribute('data-wiki')
        if (!target) return false
        event.preventDefault()
        props.current.onOpenWikiLink?.(target)
        return true
      },
    })
    const listener = EditorView.updateListener.of((update: ViewUpdate) => {
      if (update.docChanged && !update.transactions.some((tr) => tr.annotation(fromValue))) {
        const next = update.state.doc.toString()
        emitted.current = next
        props.current.onChange?.(next)
      }
      if (update.docChanged || update.selectionSet) {
        const { from, to } = update.state.selection.main
        const selected = update.state.sliceDoc(from, to)
        const rect = selected.trim() ? selectionRect(update.view, from, to) : null
        props.current.onSelectionChange?.(selected, from, to, rect)
      }
      if (update.focusChanged) {
        if (blurTimer.current) clearTimeout(blurTimer.current)
        blurTimer.current = null
        if (!update.view.hasFocus) blurTimer.current = setTimeout(closePopup, POPUP_BLUR_CLOSE_MS)
      }
      if ((update.docChanged || update.selectionSet) && update.view.hasFocus) refreshPopup(update.view)
    })
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: value,
        extensions: [
          markdown({ base: markdownLanguage, codeLanguages: languages, addKeymap: false }),
          markdownHighlight,
          editorTheme,
          EditorView.lineWrapping,
          popupKeys,
          editingKeymap,
          Prec.high(urlPasteHandler),
          attachmentHandlers(() => ({
            attach: async (files) => (await props.current.onAttachFiles?.(files)) ?? null,
            setDragging,
          })),
          previewSlot.current.of(livePreview ? livePreviewExtension() : wikiLinkMarks),
          basicSetup(),
          placeholderExtension(placeholder),
          wikiClicks,
          listener,
        ],
      }),
    })
    viewRef.current = view
    const scroll = () => props.current.onScroll?.()
    view.scrollDOM.addEventListener('scroll', scroll, { passive: true })
    return () => {
      view.scrollDOM.removeEventListener('scroll', scroll)
      if (blurTimer.current) clearTimeout(blurTimer.current)
      view.destroy()
      viewRef.current = null
    }
    // The view is built once per mount; later property changes are applied below.
  }, [])

  useEffect(() => {
    const view = viewRef.current
    if (!view || value === emitted.current || view.state.doc.toString() === value) return
    const head = Math.min(view.state.selection.main.head, value.length)
    view.dispatch({
      changes: { from: 0, to: view.state.doc.length, insert: value },
      selection: { anchor: head },
      annotations: fromValue.of(true),
    })
    emitted.current = value
  }, [value])

  // On mount, and when the editor becomes the only pane of a view that keeps it mounted.
  useEffect(() => {
    if (autoFocus) viewRef.current?.focus()
  }, [autoFocus])

  useEffect(() => {
    viewRef.current?.dispatch({
      effects: previewSlot.current.reconfigure(livePreview ? livePreviewExtension() : wikiLinkMarks),
    })
  }, [livePreview])

  useImperativeHandle(
    ref,
    () => ({
      focus: () => viewRef.current?.focus(),
      wrapSelection(prefix, suffix = prefix, fill = text.placeholderText) {
        const view = viewRef.current
        if (!view) return
        view.dispatch(view.state.update(wrapRanges(view.state, prefix, suffix, fill, true), { userEvent: 'input' }))
        view.focus()
      },
      toggleLinePrefix(prefix) {
        const view = viewRef.current
        if (!view) return
        view.dispatch(view.state.update(togglePrefix(view.state, prefix), { userEvent: 'input' }))
        view.focus()
      },
      insertBlock(block) {
        const view = viewRef.current
        if (!view) return
        view.dispatch(view.state.update(insertAt(view.state, block), { userEvent: 'input' }))
        view.focus()
      },
      insertSnippets(snippets) {
        const view = viewRef.current
        if (!view || snippets.length === 0) return
        const edit = attachmentInsertion(view.state, view.state.selection.main.head, snippets)
        view.dispatch(view.state.update(edit, { userEvent: 'input' }))
        view.focus()
      },
      view: () => viewRef.current,
    }),
    [],
  )

  const classes = ['md-editor', readableLineLength && 'md-editor--readable', livePreview && 'md-editor--live']
  return (
    <div className={classes.filter(Boolean).join(' ')}>
      <div ref={host} className="md-editor__host" />
      {popup && (
        <EditorPopup
          popup={popup}
          highlight={highlight}
          onHighlight={(index) => {
            popupRef.current = { popup, highlight: index }
            setHighlight(index)
          }}
          onChoose={(entry) => choose(entry)}
        />
      )}
      {dragging && <div className="md-editor__drop">{text.dropOverlay}</div>}
    </div>
  )
})

/** A render of the parent that passes the same properties leaves the editor alone. */
export const MarkdownEditor = memo(Editor)
