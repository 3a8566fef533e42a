// SDL 2.26's page code calls two helpers that this Emscripten (3.1.6) no longer defines: without
// them the canvas stays black and the sound never starts.

// Calls a function of the game's table by its pointer.
function dynCall(signature, pointer, args) {
  return wasmTable.get(pointer).apply(null, args || []);
}

// Browsers start sound only after the player's gesture: resume a suspended context on the next
// click or key.
function autoResumeAudioContext(context) {
  if (!context || context.state !== 'suspended' || typeof document === 'undefined') return;
  var resume = function() {
    if (context.state === 'suspended') context.resume();
    ['click', 'keydown', 'touchend'].forEach(function(name) {
      document.removeEventListener(name, resume, true);
    });
  };
  ['click', 'keydown', 'touchend'].forEach(function(name) {
    document.addEventListener(name, resume, true);
  });
}
