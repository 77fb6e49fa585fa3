// SPDX-License-Identifier: MIT
// The game's start-up in the page. Its WebAssembly is compiled by a script
// at the top of the page (torvaneWasm, the module); here it is instantiated
// as soon as this script's runtime asks for it, in the same task, so that
// the game's main() runs and puts the first frame on the canvas before the
// browser does anything else. (Where there is no module the page never
// runs this script, and says why instead.)
Module['instantiateWasm'] = function (imports, receive) {
  try {
    var instance = new WebAssembly.Instance(torvaneWasm, imports);
    receive(instance, torvaneWasm);
    return instance.exports;
  } catch (e) {
    torvaneCannotStart('Torvane cannot start in this browser: ' + e.message + '.');
    err('cannot start the game: ' + e);
  }
  return {};
};
