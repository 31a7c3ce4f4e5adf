#pragma once
// Hands the engine's web processes the library that keeps its allocator from standing
// them still (src/page_shim/dump_marks.cpp), from memory.

#include <optional>
#include <string>

namespace marlune::platform {

/** A sealed, read-only in-memory file holding the library; -1 when one can't be made. */
int make_page_shim_file();

/** LD_PRELOAD naming `file` of process `pid` first, then what `earlier` named. */
std::string preload_with_shim(int pid, int file, const std::optional<std::string>& earlier);

/**
 * Before the first web process starts: puts the library first in LD_PRELOAD, which the
 * engine's processes start with. False when it could not (they then start as before).
 */
bool load_page_shim();

/** What LD_PRELOAD held before load_page_shim changed it, for programs the app opens; nullopt if unchanged. */
struct PreloadBefore {
  std::optional<std::string> value;
};
std::optional<PreloadBefore> preload_before_shim();

}  // namespace marlune::platform
