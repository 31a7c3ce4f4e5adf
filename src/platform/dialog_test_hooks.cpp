/*
 * Stands in for the user in test builds: answer_dialogs queues answers, take_test_answer hands one
 * to each dialog in order, and shown_dialogs returns the recorded options. The queue and the
 * record are globals without a lock, so both commands and the dialogs must run on the main thread.
 */
#ifdef MARLUNE_TESTING
#include "platform/dialog_test_hooks.h"

#include "commands/text.h"

#include <deque>
#include <filesystem>
#include <utility>

namespace marlune::platform {

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// Main thread only, like every dialog.
std::deque<Json> g_test_answers;
Json g_shown = Json::array();

Paths paths_of_test_answer(const DialogOptions& options, const Json& answer) {
  Paths paths;
  auto add = [&](const std::string& path) {
    // In the folder "/home/a", "new" becomes "/home/a/new"; the default extension is added after
    // that. With no folder the path stays relative.
    std::string full = !fs::path(path).is_absolute() && !options.folder.empty() ? options.folder + "/" + path : path;
    paths.push_back(with_default_extension(options, full));
  };
  if (answer.is_string()) add(answer.get<std::string>());
  if (answer.is_array())
    for (const Json& path : answer) add(path.get<std::string>());
  // A null answer matches neither branch and leaves the list empty, which means cancelled.
  return paths;
}

}  // namespace

bool take_test_answer(const DialogOptions& options, Paths& paths) {
  // Recorded before the queue is looked at, so a dialog without a queued answer is listed too.
  g_shown.push_back(options_json(options));
  if (g_test_answers.empty()) return false;
  Json answer = std::move(g_test_answers.front());
  g_test_answers.pop_front();
  paths = paths_of_test_answer(options, answer);
  return true;
}

CommandResult run_dialog_test_command(std::string_view command, const Json& args) {
  if (command == "answer_dialogs") {
    const Json* answers = args.is_object() && args.contains("answers") ? &args["answers"] : nullptr;
    if (!answers || !answers->is_array())
      return CommandResult::fail("invalid args `answers` for command `answer_dialogs`: expected a sequence");
    // The whole list is checked before anything is queued, so a bad entry leaves the queue as it
    // was. paths_of_test_answer relies on this when it reads list entries as strings.
    for (const Json& answer : *answers) {
      bool valid = answer.is_null() || answer.is_string() || answer.is_array();
      if (answer.is_array())
        for (const Json& path : answer) valid = valid && path.is_string();
      if (!valid)
        return CommandResult::fail("invalid args `answers` for command `answer_dialogs`: " + json_text(answer) +
                                   " is not null, a path or a list of paths");
    }
    for (const Json& answer : *answers) g_test_answers.push_back(answer);
    return CommandResult::ok();
  }
  if (command == "shown_dialogs") {
    Json shown = std::move(g_shown);
    // A moved-from Json is null; without this reset, a second call with no dialog in between would
    // answer null instead of [].
    g_shown = Json::array();
    return CommandResult::ok(std::move(shown));
  }
  return CommandResult::fail("Command plugin:test|" + std::string(command) + " not found");
}
}  // namespace marlune::platform
#endif
