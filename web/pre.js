// Runs before the program: in node, the host's file system appears under /host (so a run can
// read data and write frame hashes there); in the page, SDL draws through the canvas.
var vrkInNode = typeof process === 'object' && typeof process.versions === 'object' &&
                typeof process.versions.node === 'string';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (vrkInNode) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    FS.chdir('/host' + process.cwd());
  } else {
    ENV['SDL_VIDEODRIVER'] = 'emscripten';
  }
});
