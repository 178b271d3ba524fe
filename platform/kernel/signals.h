// The signals the platform handles for the whole process.
//
// A file-size limit (SIGXFSZ) is ignored from the start, so a write beyond it fails
// with an error (reported as a full disk) instead of ending the program. SIGTERM and
// SIGHUP, how a desktop session ends its programs, first write the settings changes
// collected since the last flush point and then end the process as the signal's
// default action does.
#pragma once

namespace plat::signals {

// Makes SIGTERM and SIGHUP write the collected settings changes before the process
// ends. The handler only wakes a thread of ours (a flush takes locks, which a handler
// may not); that thread flushes, then raises the signal again with its default
// action. A signal the process ignores or handles itself is left alone. Cheap after
// the first call in a process.
void flush_before_termination();

}  // namespace plat::signals
