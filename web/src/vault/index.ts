// The notes model: records, Markdown derivations, names and paths, the notes store and its
// operations, search, relations and the explorer tree.
export type { Folder, FolderKind, Note, NoteMeta, NoteType, NoteVersion, Selection, VaultFile, VersionSource } from './types'
export { NOTE_TYPES } from './types'
export { fnv1a, fnv1aHex, vaultFolderId } from './hash'
export {
  countWords,
  excerpt,
  EXCERPT_LENGTH,
  extractEmbeds,
  extractLinks,
  extractTags,
  maskCode,
  MAX_TAG_LENGTH,
  plainText,
} from './markdown'
export { deriveNote } from './derive'
export {
  absoluteNotePath,
  cleanName,
  DEFAULT_FOLDER_NAME,
  DEFAULT_NOTE_TITLE,
  DEFAULT_VAULT_NAME,
  DEFAULT_VAULT_ROOT,
  dirName,
  folderChain,
  folderPath,
  formerPath,
  inUnderscoreFolder,
  isTrashPath,
  noteExtension,
  notePath,
  rebuiltPath,
  titleFromPath,
  uniqueFolderName,
  uniqueTitle,
  vaultDisplayName,
} from './paths'
export {
  compareFolders,
  compareNotes,
  defaultFolderId,
  ensureFolderChain,
  ensureInbox,
  findInbox,
  FALLBACK_FOLDER_ID,
  INBOX_NAME,
  zhCollator,
} from './folders'
export {
  fileCanonicalProps,
  folderForVaultFile,
  noteCanonicalProps,
  noteDiffersFromFile,
  noteFromVaultFile,
  vaultFileType,
  vaultMeta,
  vaultMetaText,
} from './vaultNotes'
export { initialNotesState, registerSeedContent, useNotesStore, type NotesState, type SeedContent } from './notesStore'
export * from './notesOps'
export {
  editArticle,
  folderForNewNote,
  newNote,
  openNote,
  restoreFromTrash,
  restoreNoteVersion,
  trashNote,
  type OpenNoteOptions,
} from './noteActions'
export { clearSearchCache, searchNotes, type SearchMatch, type SearchResult } from './search'
export { favoriteNotes, libraryStats, noteWordCount, recentNotes, tagList, type LibraryStats, type TagCount } from './lists'
export {
  backlinks,
  inScope,
  normalizeScopePath,
  outgoingNotes,
  pathInProject,
  referenceList,
  resolveWikiLink,
  scopeDisplayName,
  scopeOfPath,
  type NoteScope,
  type ProjectRef,
} from './relations'
export { buildExplorerTree, type ExplorerNode, type FolderNode, type NoteNode } from './explorerTree'
export * from './selectors'
export { boardElementCount, boardLinks, boardText, isDrawingDocument } from './board'
