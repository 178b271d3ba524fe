// The signals the platform handles for the whole process.
//
// A file-size limit (SIGXFSZ) is ignored from the start, so a write beyond it fails
// with an error (reported as a full disk) instead of ending the program. SIGTERM and
// SIGHUP, how a desktop session ends its programs, first write the settings changes
// collected since the last flush point and then end the process as the signal's
// default action does. That write may wait for another process's lock of a settings
// file, so it is bounded: a second ending signal, or 3 s without the write finishing,
// ends the process at once by the signal, the files left as the last whole write made
// them. Hooks registered for them (helper processes and their temporary files) run
// first.
#pragma once

namespace plat::signals {

// Makes SIGTERM and SIGHUP write the collected settings changes before the process
// ends. The handler only wakes a thread of ours (a flush takes locks, which a handler
// may not); that thread flushes, then raises the signal again with its default
// action; a timer of the process bounds the wait (above). A signal the process ignores
// or handles itself is left alone. Cheap after the first call in a process.
void flush_before_termination();

// Tests: how long the flush an ending signal starts may take before the process ends
// without it (3 s unless set). Set before the signal comes.
void set_flush_limit(int ms);

// Registers `hook` to run on that same thread when SIGTERM or SIGHUP ends the process,
// before the settings are written, and sets up the handling as flush_before_termination
// does: for what must not outlive the program, such as helper processes and their
// temporary files. Hooks run on an ordinary thread (they may lock and wait), in the
// order registered; registering one again changes nothing.
void at_ending_signal(void (*hook)());

}  // namespace plat::signals
