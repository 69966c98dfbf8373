import { registerSeedContent } from '../../vault/notesStore'
import { demoFolders } from './folders'
import { demoNotes } from './notes'

export function demoContent() {
  const folders = demoFolders()
  return { folders, notes: demoNotes(folders) }
}

registerSeedContent(demoContent)
