const FNV_OFFSET = 2166136261
const FNV_PRIME = 16777619

/**
 * 32-bit FNV-1a over the UTF-16 code units of the text, as an unsigned number. The service
 * computes the same value for folder ids and change detection, so this must stay bit-exact.
 */
export function fnv1a(text: string): number {
  let hash = FNV_OFFSET
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i)
    // Math.imul keeps the product in 32 bits; a plain * would lose the low bits to float rounding.
    hash = Math.imul(hash, FNV_PRIME)
  }
  return hash >>> 0
}

/** The hash as eight lower-case hexadecimal digits. */
export function fnv1aHex(text: string): string {
  return fnv1a(text).toString(16).padStart(8, '0')
}

/** Id of the vault folder at a vault-relative folder path. */
export function vaultFolderId(folderPath: string): string {
  return `f_${fnv1aHex(folderPath)}`
}
