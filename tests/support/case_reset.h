// Resets run after every case of a test program, so that its cases also pass one after another in one
// process, in any order. A helper that sets up process-wide state a case does not take down itself (the file
// system's start-up, say) registers the reset once, from a namespace-scope inline variable in its header:
//
//     inline const bool kFileSystemReset = casereset::AfterEachCase(&ShutDownFileSystem);
//
// The test main runs the registered resets at the end of every case, the last registered first.
#pragma once

namespace casereset {

using Reset = void (*)();

// Adds `reset` (once, however often it is registered); answers true, for the inline variable.
bool AfterEachCase(Reset reset);
// Runs every registered reset.
void RunAll();

} // namespace casereset
