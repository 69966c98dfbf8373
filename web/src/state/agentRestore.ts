// Restore rules for the agent stores' snapshot fields. Their stores call these from their
// `restore`, so the rules stay in one place whatever store holds the records.
import { objectsOf } from './snapshot'

export const RESTORED_CHAT_TURNS = 20

/** A task saved while it was executing cannot still be running: it comes back paused. */
export function restoredTasks(stored: unknown): Record<string, unknown>[] {
  return objectsOf(stored).map((task) => (task.status === 'executing' ? { ...task, status: 'paused' } : task))
}

export function restoredActiveTaskId(stored: unknown): string | null {
  return typeof stored === 'string' ? stored : null
}

export function restoredChatTurns(stored: unknown): Record<string, unknown>[] {
  return objectsOf(stored).slice(-RESTORED_CHAT_TURNS)
}

function storedById(stored: unknown): Map<string, Record<string, unknown>> {
  const byId = new Map<string, Record<string, unknown>>()
  for (const entry of objectsOf(stored)) if (typeof entry.id === 'string') byId.set(entry.id, entry)
  return byId
}

interface SkillLike {
  id: string
  enabled: boolean
  params?: { key: string; defaultValue: unknown }[]
}

/**
 * The built-in skills with the user's switches and parameter values taken from the stored
 * records. Stored skills that are not built in are left out: the service lists them again.
 */
export function restoredSkills<S extends SkillLike>(builtIn: readonly S[], stored: unknown): S[] {
  const byId = storedById(stored)
  return builtIn.map((skill) => {
    const saved = byId.get(skill.id)
    if (!saved) return skill
    const savedParams = new Map<string, Record<string, unknown>>()
    for (const param of objectsOf(saved.params)) if (typeof param.key === 'string') savedParams.set(param.key, param)
    const restored = { ...skill, enabled: typeof saved.enabled === 'boolean' ? saved.enabled : skill.enabled }
    if (skill.params) {
      restored.params = skill.params.map((param) => {
        const savedParam = savedParams.get(param.key)
        return savedParam && 'defaultValue' in savedParam ? { ...param, defaultValue: savedParam.defaultValue } : param
      })
    }
    return restored
  })
}

export function restoredTools<T extends { id: string; enabled: boolean }>(builtIn: readonly T[], stored: unknown): T[] {
  const byId = storedById(stored)
  return builtIn.map((tool) => {
    const saved = byId.get(tool.id)
    return saved && typeof saved.enabled === 'boolean' ? { ...tool, enabled: saved.enabled } : tool
  })
}
