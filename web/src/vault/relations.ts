// Which notes a note points to and which point back, within the scope it lies in: a project
// (its folder) or the rest of the vault.
import { text } from './text'
import type { Note } from './types'

export interface ProjectRef {
  path: string
  name: string
}

export type NoteScope = { kind: 'vault'; projectPaths: string[] } | { kind: 'project'; path: string; name: string }

/** Trimmed, `\` as `/`, empty and `.` segments dropped. */
export function normalizeScopePath(path: string): string {
  return path
    .trim()
    .replace(/\\/g, '/')
    .split('/')
    .filter((s) => s !== '' && s !== '.')
    .join('/')
}

export function pathInProject(notePath: string, projectPath: string): boolean {
  const path = normalizeScopePath(notePath)
  const project = normalizeScopePath(projectPath)
  return path === project || path.startsWith(`${project}/`)
}

/** The project with the longest path containing the note, else the vault scope. */
export function scopeOfPath(notePath: string, projects: readonly ProjectRef[]): NoteScope {
  let best: ProjectRef | undefined
  let bestLength = -1
  for (const project of projects) {
    const path = normalizeScopePath(project.path)
    if (path && pathInProject(notePath, path) && path.length > bestLength) {
      best = project
      bestLength = path.length
    }
  }
  if (best) return { kind: 'project', path: normalizeScopePath(best.path), name: best.name }
  return { kind: 'vault', projectPaths: projects.map((p) => normalizeScopePath(p.path)).filter(Boolean) }
}

export function scopeDisplayName(scope: NoteScope): string {
  return scope.kind === 'project' ? scope.name : text.vaultScopeName
}

export function inScope(notePath: string, scope: NoteScope): boolean {
  if (scope.kind === 'project') return pathInProject(notePath, scope.path)
  return !scope.projectPaths.some((p) => pathInProject(notePath, p))
}

/** The note a wiki-link target stands for: exact title, path, path tail, then title containing. */
export function resolveWikiLink(notes: readonly Note[], target: string, scope?: NoteScope): Note | undefined {
  const wanted = target.trim().toLowerCase()
  if (!wanted) return undefined
  const candidates = notes.filter((n) => !n.trashedAt && (!scope || inScope(n.path, scope)))
  const file = `${wanted}.md`
  const tail = `/${file}`
  return (
    candidates.find((n) => n.title.toLowerCase() === wanted) ??
    candidates.find((n) => n.path.toLowerCase() === file) ??
    candidates.find((n) => n.path.toLowerCase().endsWith(tail)) ??
    candidates.find((n) => n.title.toLowerCase().includes(wanted))
  )
}

/** Links then embeds, trimmed, without repeats in any case. */
export function referenceList(note: Pick<Note, 'links' | 'embeds'>): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const raw of [...note.links, ...(note.embeds ?? [])]) {
    const ref = raw.trim()
    const key = ref.toLowerCase()
    if (!ref || seen.has(key)) continue
    seen.add(key)
    out.push(ref)
  }
  return out
}

export function outgoingNotes(note: Note, notes: readonly Note[], projects: readonly ProjectRef[] = []): Note[] {
  const scope = scopeOfPath(note.path, projects)
  const seen = new Set<string>([note.id])
  const out: Note[] = []
  for (const ref of referenceList(note)) {
    const target = resolveWikiLink(notes, ref, scope)
    if (!target || seen.has(target.id)) continue
    seen.add(target.id)
    out.push(target)
  }
  return out
}

export function backlinks(note: Note, notes: readonly Note[], projects: readonly ProjectRef[] = []): Note[] {
  const scope = scopeOfPath(note.path, projects)
  const title = note.title.toLowerCase()
  return notes.filter(
    (other) =>
      other.id !== note.id &&
      !other.trashedAt &&
      inScope(other.path, scope) &&
      referenceList(other).some((ref) => ref.toLowerCase() === title),
  )
}
