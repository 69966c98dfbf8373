let idCounter = 0

/** A page-unique id: the prefix, `_`, the time in base 36 and a page-lifetime counter in base 36. */
export function makeId(prefix = 'id'): string {
  idCounter += 1
  return `${prefix}_${Date.now().toString(36)}${idCounter.toString(36)}`
}

/** The current time as the ISO-8601 UTC text every stored timestamp uses. */
export function nowIso(): string {
  return new Date().toISOString()
}
