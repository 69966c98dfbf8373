// What the note view does beyond editing: following wiki links, copying a link, uploading
// attachments and opening the right panel.
import { toast } from '../app/uiOps'
import { setRightSection, setSaveState } from '../app/workspaceOps'
import type { RightSection, TabRecord } from '../app/workspaceStore'
import { createNote, markSaved, openNote, resolveWikiLink, updateContent, useNotesStore, type NoteScope } from '../vault'
import { text } from './text'

/** Opens the note the target resolves to in the scope, or creates it beside the current note. */
export function openWikiLink(target: string, folderId: string, scope: NoteScope): void {
  const name = target.trim()
  if (!name) return
  const hit = resolveWikiLink(useNotesStore.getState().notes, name, scope)
  if (hit) {
    openNote(hit.id)
    return
  }
  const id = createNote({ folderId, title: name, content: `# ${name}\n\n` })
  openNote(id, { mode: 'edit' })
  toast({ title: text.linkCreated(name), description: text.linkCreatedHint, tone: 'success' })
}

export async function copyWikiLink(title: string): Promise<void> {
  const link = `[[${title}]]`
  try {
    if (!navigator.clipboard) throw new Error('no clipboard')
    await navigator.clipboard.writeText(link)
    toast({ title: text.copied, description: link, tone: 'success' })
  } catch {
    toast({ title: text.copyFailed, description: text.copyRefused, tone: 'error' })
  }
}

export function openRightPanel(section: RightSection): void {
  setRightSection(section)
}

export type UploadFile = (file: File) => Promise<{ rel: string }>

/**
 * Uploads the files one after another and returns the embed snippets of those that went in; a
 * failed file gets its own toast and the others still go in.
 */
export async function uploadAttachments(files: readonly File[], upload: UploadFile): Promise<string[]> {
  const snippets: string[] = []
  for (const file of files) {
    try {
      const stored = await upload(file)
      snippets.push(`![[${stored.rel}]]`)
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : text.uploadFailed
      toast({ title: text.attachFailed(file.name || text.clipboardImage), description: message, tone: 'error' })
    }
  }
  if (snippets.length > 0) {
    const title = snippets.length === 1 ? text.attachedOne : text.attachedMany(snippets.length)
    toast({ title, description: text.attachedHint, tone: 'success' })
  }
  return snippets
}

/** Opens the platform file picker and resolves with the picked files (none when cancelled). */
export function pickFiles(accept: string): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.multiple = true
    input.accept = accept
    input.addEventListener('change', () => resolve(Array.from(input.files ?? [])), { once: true })
    input.addEventListener('cancel', () => resolve([]), { once: true })
    input.click()
  })
}

/**
 * Saves the draft of a tab that was closed before its autosave ran. Closing removes the tab, and
 * with it the draft, before the view goes away, so the view saves from the tab as it was.
 */
export function saveClosedTabDraft(tab: TabRecord): void {
  if (tab.kind !== 'note' || !tab.dirty || tab.draft === undefined || tab.refId === undefined) return
  const note = useNotesStore.getState().notes.find((n) => n.id === tab.refId)
  // A note moved to the trash keeps the text it had.
  if (!note || note.trashedAt) return
  updateContent(note.id, tab.draft)
  markSaved()
  setSaveState('saved')
}
