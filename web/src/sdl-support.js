// JavaScript helpers that SDL's browser code calls but does not bring in itself
// (emscripten's own SDL port would): autoResumeAudioContext starts the sound on the
// page's first touch, click or key, as browsers require.
mergeInto(LibraryManager.library, {
  pegfall_web_link_sdl_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  pegfall_web_link_sdl_support: function () {},
});
