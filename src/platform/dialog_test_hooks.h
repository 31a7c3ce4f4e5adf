// Test builds answer file dialogs from the test instead of showing them.
#pragma once

#include "platform/dialog_options.h"

#include <string>
#include <string_view>
#include <vector>

namespace marlune::platform {

#ifdef MARLUNE_TESTING
// Test builds: "plugin:test|answer_dialogs" {answers: [answer, ...]} queues answers
// that the next dialogs take, in order, instead of showing a window. An answer is
// null (the user cancels), a path, or a list of paths (several files picked). A
// relative path is a name typed into the dialog's folder; a save dialog's answer gets
// the default extension as a typed name would. "plugin:test|shown_dialogs" answers
// the options (options_json) of every dialog so far, oldest first, and forgets them.
CommandResult run_dialog_test_command(std::string_view command, const Json& args);

// Records a dialog about to show; when the test queued an answer, takes it into `paths`
// and answers true: the dialog is then not shown.
bool take_test_answer(const DialogOptions& options, std::vector<std::string>& paths);
#endif

}  // namespace marlune::platform
