#pragma once
// Puts every singleton of the engine back to what a new process has, so that one process can
// run many sessions or tests, each as if it were the first:
//
//   engine::resetAll();                     // before a session and after it
//   engine::trace::setSink(writeLine);      // then set up what this session needs
//   engine::FileUtils::getInstance()->setDefaultResourceRootPath(assets);
//
// It tears down the director's scenes, then the stage with its managers, view and renderer (the
// renderer goes before any window behind it), drains the autorelease pool, and puts back the
// sound (first id, full volumes, the recording backend), the host bridge (a recording host), the
// texture cache (empty, the default budget), unused fonts (released), the file search (no paths,
// no resource root, no writable directory), the store (read again on next use) and the trace (no
// sink, frame 0). Nothing of the game's own state is touched. The host's own devices (a sound
// device, a host answering requests, a screen) are set again after it.
namespace engine {

void resetAll();

}  // namespace engine
