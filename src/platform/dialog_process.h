// The system file dialog in a process of its own: `marlune --file-dialog`.
//
// GTK's dialog lists a folder on the thread that shows it; a folder of tens of
// thousands of files held our main thread, and with it every window, for most of a
// minute. The helper is this same executable: it reads the request (the options and
// the parent window's X11 id) on stdin, shows the dialog over the parent and writes
// the chosen files on stdout. The program reads the answer without waiting for it.
#pragma once

#include "platform/file_dialogs.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlune::platform {

struct HelperRequest {
  DialogOptions options;
  std::uint64_t parent = 0;  // the parent's X11 window id; 0: none
  std::string program;       // the program's name, which the dialog's windows carry as ours do
  bool operator==(const HelperRequest&) const = default;
};

// What the program writes to the helper, and what the helper makes of it: nullopt
// for text that is not a request, or nests deeper than any JSON the program reads.
std::string encode_request(const HelperRequest& request);
std::optional<HelperRequest> decode_request(std::string_view text);

// What the helper writes back: the chosen files, none when cancelled. Each file goes
// as a file URI, so that a name that is not UTF-8 comes back byte for byte. nullopt
// for text that is not a whole answer (a helper that ended half-way, or one nested
// too deep), which the program takes as a cancel.
std::string encode_answer(const std::vector<std::string>& paths);
std::optional<std::vector<std::string>> decode_answer(std::string_view text);

// The program's side, main thread: starts the helper for a dialog over `parent`
// (may be null) and calls `done` once with the chosen files, none when cancelled,
// when the helper failed or ended without a whole answer, when the parent was hidden
// or went, or
// when end_dialog_processes ended it. The parent takes no input meanwhile. False
// when no helper could be started (then `done` is not called).
bool start_dialog_process(GtkWindow* parent, const DialogOptions& options,
                          std::function<void(std::vector<std::string>)> done);

// Ends every helper still showing a dialog, answering each as cancelled.
void end_dialog_processes();

// The helper's side: `marlune --file-dialog`. Answers the process's exit code.
int run_dialog_helper(int argc, char** argv);

}  // namespace marlune::platform
