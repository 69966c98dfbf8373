// The facts about drawing boards that the notes model needs; board storage owns the parsing.
export { boardElementCount, boardLinks, boardText, isEnvelopeBoard as isDrawingDocument } from '../drawing'
