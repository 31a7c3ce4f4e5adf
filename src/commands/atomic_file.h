// Replacing a file's whole content atomically, for every writer of the program: the
// documents' write_text_file and the settings store.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlune {

// What a write that accepts no bytes answers.
inline constexpr const char* kShortWriteError = "failed to write whole buffer";

// Writes every byte, going on after partial writes and interrupted calls. Answers the
// error text, or nothing when all was written.
std::optional<std::string> write_all(int fd, std::string_view data);

enum class ReplaceStep { create_temp, write, sync, rename };

struct ReplaceError {
  ReplaceStep step;
  int code;          // the errno; 0 for a failed write, whose text tells it
  std::string text;  // the error text the caller answers
};

// Writes a temporary file next to `target` (".<name>.<16 hex digits>.tmp", held by an
// flock while it is written), flushes it to disk and renames it over the target, so that
// a crash at any moment leaves either the old or the new content whole; then flushes the
// folder. `old`, the target's own status when it exists, gives the new file its owner
// and mode; a new file is created with `create_mode` under the umask. The temporary
// files of the same target that a killed write left behind are removed first. `target`
// names the file itself (links already resolved) and has a file name.
std::optional<ReplaceError> replace_file(const std::string& target, std::string_view contents,
                                         const struct stat* old, mode_t create_mode = 0666);

// Removes the temporary files of `file_name` in `folder` that no writer holds: what a
// killed replace_file left behind.
void remove_stale_temps(const std::string& folder, std::string_view file_name);

// Called with the target just before each replacement's flush to disk, on the thread
// that writes; tests hold a write there or see which thread made it. None in the program.
void set_before_sync_hook(std::function<void(const std::string& target)> hook);

}  // namespace marlune
