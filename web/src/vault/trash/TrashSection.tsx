import { Folder as FolderIcon, RotateCcw, Trash2, Undo2 } from 'lucide-react'
import { useShallow } from 'zustand/react/shallow'
import { IconButton } from '../../app/ui/IconButton'
import { useNotesStore } from '../index'
import { text } from './text'
import { askDeleteTrashBatch, askEmptyTrash, restoreTrashBatch, restoreTrashedNote } from './trashActions'
import { useTrashBatches } from './trashStore'

export const useTrashedNotes = () => useNotesStore(useShallow((s) => s.notes.filter((n) => n.trashedAt)))

/** Trashed notes plus trash batches: the count the trash section's header shows. */
export function useTrashCount(): number {
  const notes = useNotesStore((s) => s.notes.reduce((n, note) => n + (note.trashedAt ? 1 : 0), 0))
  return notes + useTrashBatches().length
}

export function TrashSection() {
  const notes = useTrashedNotes()
  const batches = useTrashBatches()
  if (notes.length === 0 && batches.length === 0) return <p className="explorer-empty-line">{text.empty}</p>
  return (
    <div className="trash-section">
      {notes.length > 0 && (
        <ul className="trash-list">
          {notes.map((note) => (
            <li key={note.id} className="trash-row">
              <span className="trash-row__title" title={note.path}>
                {note.title}
              </span>
              <IconButton icon={RotateCcw} label={text.restore} iconSize={13} onClick={() => void restoreTrashedNote(note.id)} />
            </li>
          ))}
        </ul>
      )}
      {batches.length > 0 && (
        <>
          <div className="trash-subheading">{text.deletedFolders}</div>
          <ul className="trash-list">
            {batches.map((batch) => (
              <li key={batch.id} className="trash-row" title={text.batchTooltip(batch.originalPath, batch.files, batch.notes)}>
                <FolderIcon size={13} aria-hidden className="trash-row__icon" />
                <span className="trash-row__path">
                  {batch.originalPath}
                  <span className="trash-row__files">{text.batchFiles(batch.files)}</span>
                </span>
                <IconButton icon={Undo2} label={text.restoreBatch} iconSize={13} onClick={() => void restoreTrashBatch(batch.id)} />
                <IconButton icon={Trash2} label={text.deleteBatch} iconSize={13} tone="danger" onClick={() => askDeleteTrashBatch(batch.id)} />
              </li>
            ))}
          </ul>
        </>
      )}
      <button type="button" className="trash-empty-button" onClick={askEmptyTrash}>
        <Trash2 size={13} aria-hidden />
        {text.emptyTrash}
      </button>
    </div>
  )
}
