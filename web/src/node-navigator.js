// For the tests run under node: SDL reads the preferred languages from the browser's
// navigator, which node (before version 21) does not have. An empty list makes the
// program fall back to the environment's LANG, as natively.
if (typeof navigator === 'undefined') globalThis.navigator = { languages: [] };
