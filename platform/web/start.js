// SPDX-License-Identifier: MIT
// The game's start-up in the page. Its WebAssembly is compiled from a script
// at the top of the page (torvaneWasm, a promise of the module) while the
// browser parses the rest; here it is only instantiated, once this script's
// runtime asks for it.
Module['instantiateWasm'] = function (imports, receive) {
  torvaneWasm.then(function (module) {
    return WebAssembly.instantiate(module, imports).then(function (instance) {
      receive(instance, module);
    });
  }).catch(function (e) {
    err('cannot start the game: ' + e);
    abort(e);
  });
  return {};
};
