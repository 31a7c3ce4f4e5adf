// What the program's recvmsg (launch_guard.cpp) has seen, for test builds.
#pragma once

#ifdef MARLUNE_TESTING
namespace marlune {

struct LaunchGuardCounts {
  bool active = false;  // false: the engine has the fix and the guard stands down
  long pid_reads = 0;   // the engine's reads of a helper's pid that came through here
  long answered = 0;    // of those, the empty ones answered for a helper that had ended
};

// Defined in launch_guard.cpp, which the executable (and its test) links itself.
LaunchGuardCounts launch_guard_counts();

}  // namespace marlune
#endif
