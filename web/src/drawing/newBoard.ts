import { emptyScene } from './scene'
import { serializeNativeBoard } from './serialize'

/** The body of a new, empty board in the native layout. */
export function emptyBoardContent(): string {
  return serializeNativeBoard(emptyScene())
}
