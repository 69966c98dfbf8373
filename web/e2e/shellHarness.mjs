// Kept for the browser tests that still import it; new tests import ./support.mjs.
export * from './support.mjs'
