// How the source looks: highlight classes for Markdown and code tokens, the editor theme and the
// wiki-link mark used when the live preview is off.
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language'
import { Decoration, EditorView, MatchDecorator, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import { tags as t } from '@lezer/highlight'

export const markdownHighlight = syntaxHighlighting(
  HighlightStyle.define([
    { tag: t.heading1, class: 'cm-md-heading cm-md-heading-1' },
    { tag: t.heading2, class: 'cm-md-heading cm-md-heading-2' },
    { tag: t.heading3, class: 'cm-md-heading cm-md-heading-3' },
    { tag: [t.heading4, t.heading5, t.heading6], class: 'cm-md-heading' },
    { tag: t.strong, class: 'cm-md-strong' },
    { tag: t.emphasis, class: 'cm-md-emphasis' },
    { tag: [t.strikethrough, t.comment], class: 'cm-md-comment' },
    { tag: [t.link, t.url], class: 'cm-md-link' },
    { tag: t.monospace, class: 'cm-md-inline-code' },
    { tag: t.quote, class: 'cm-md-quote' },
    { tag: t.list, class: 'cm-md-list' },
    { tag: [t.contentSeparator, t.processingInstruction, t.meta, t.escape], class: 'cm-md-marker' },
    { tag: t.string, class: 'cm-code-string' },
    { tag: [t.number, t.bool], class: 'cm-code-number' },
    { tag: t.keyword, class: 'cm-code-keyword' },
    { tag: [t.propertyName, t.attributeName], class: 'cm-code-property' },
    { tag: t.function(t.variableName), class: 'cm-code-function' },
    { tag: [t.className, t.typeName, t.tagName], class: 'cm-code-type' },
  ]),
)

export const editorTheme = EditorView.theme({
  '&': {
    height: '100%',
    backgroundColor: 'transparent',
    color: 'var(--quob-ink-soft)',
    fontFamily: 'var(--quob-font-sans)',
    fontSize: '15px',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: 'var(--quob-font-sans)', lineHeight: '1.78' },
  '.cm-content': { caretColor: 'var(--quob-accent)', padding: '20px 0 45vh' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--quob-accent)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection':
    { backgroundColor: 'var(--quob-accent-soft)' },
  '.cm-activeLine': { backgroundColor: 'transparent' },
})

const wikiLinkMark = Decoration.mark({ class: 'cm-md-wikilink' })

const wikiLinkMatcher = new MatchDecorator({
  regexp: /(?<!!)\[\[[^\]\n]+\]\]/g,
  decoration: () => wikiLinkMark,
})

/** Marks each `[[…]]` on one line that is not an embed. */
export const wikiLinkMarks = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet

    constructor(view: EditorView) {
      this.decorations = wikiLinkMatcher.createDeco(view)
    }

    update(update: ViewUpdate) {
      this.decorations = wikiLinkMatcher.updateDeco(update, this.decorations)
    }
  },
  { decorations: (plugin) => plugin.decorations },
)
