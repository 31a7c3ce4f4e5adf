/*
 * Tests how a dispatcher turns a named request into one call of a command body and one reply. A
 * request carries a name, a payload of JSON or bytes, and a window label; the dispatcher checks
 * the name and the arguments, then runs the body at once or hands it to a task runner. Harness
 * keeps the tasks in a list so that a test decides when they run, while Threads gives each one a
 * real thread and Answers collects the replies under a lock. The later tests cover the order of
 * work on one path and exceptions thrown by bodies.
 */
#include "commands/atomic_file.h"
#include "commands/dispatcher.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>


namespace marlune {
namespace {

// Its lambdas capture this, so a Harness has to stay where it was built and must not be copied or
// moved.
struct Harness {
  // Tasks the dispatcher has handed over and that have not run yet; nothing runs them until a test
  // does.
  std::vector<std::function<void()>> tasks;
  // One line of text for each body that ran, in order, with the arguments it was given.
  std::vector<std::string> calls;
  // Declared last so that tasks and calls exist before the dispatcher that writes to them, and
  // outlive it.
  Dispatcher dispatcher{bodies(), [this](std::function<void()> task) { tasks.push_back(std::move(task)); }};

  // Sets only the bodies the tests need. A command whose body is left empty still belongs to the
  // dispatcher's table, which BodiesNotBuiltYetAnswerAnErrorText relies on.
  CommandBodies bodies() {
    CommandBodies b;
    b.ready = [this](const Caller& c) {
      calls.push_back("ready from " + c.window_label);
      return CommandResult::ok();
    };
    b.open_app_window = [this](const Caller&, const std::string& slug) {
      calls.push_back("open " + slug);
      return CommandResult::ok();
    };
    b.set_sync_folders = [this](const Caller&, const std::vector<std::string>& paths) {
      calls.push_back("sync " + std::to_string(paths.size()));
      return CommandResult::ok();
    };
    b.validate_jwt = [this](const std::string& jwt) {
      calls.push_back("validate " + jwt);
      return CommandResult::ok(Json::object());
    };
    b.cloud_upload_file = [this](const std::string& jwt, const std::string& user, const std::string& path) {
      calls.push_back("upload " + jwt + " " + user + " " + path);
      return CommandResult::ok("id");
    };
    // This body gets the reply itself instead of returning a result, so it decides when to answer;
    // here it does so at once.
    b.pick_save_destination = [this](const Caller&, const std::string& suggested, Reply reply) {
      calls.push_back("save " + suggested);
      reply(CommandResult::ok(nullptr));
    };
    return b;
  }

  // Dispatches and runs any task at once; answers the reply, or nothing if declined.
  std::optional<CommandResult> call(const std::string& name, std::variant<Json, Bytes> payload) {
    std::optional<CommandResult> answer;
    bool accepted = dispatcher.dispatch({name, std::move(payload), "wyr-tallix"},
                                        [&](CommandResult r) { answer.emplace(std::move(r)); });
    for (auto& task : tasks) task();
    tasks.clear();
    // An accepted command must have answered by the time its tasks have run, and a declined one
    // must not have answered at all. Each test that uses call() checks this along with its own
    // expectations.
    EXPECT_EQ(accepted, answer.has_value());
    return answer;
  }
};

// One faulty payload for a command, with the exact error text expected for it.
struct ArgCase {
  std::string name;
  Json args;
  std::string error;
};

class ArgumentErrors : public ::testing::TestWithParam<ArgCase> {};

// The empty call list shows that arguments are checked before the body runs, so a body never sees
// a partly valid request.
TEST_P(ArgumentErrors, AnswerTheBridgeText) {
  Harness h;
  auto answer = h.call(GetParam().name, GetParam().args);
  ASSERT_TRUE(answer);
  ASSERT_FALSE(answer->is_ok());
  EXPECT_EQ(answer->error(), GetParam().error);
  EXPECT_TRUE(h.calls.empty());
}

// The text names both the key and the command twice. For example, missing("path",
// "read_text_file") gives "invalid args `path` for command `read_text_file`: command
// read_text_file missing required key path".
std::string missing(const std::string& key, const std::string& name) {
  return "invalid args `" + key + "` for command `" + name + "`: command " + name + " missing required key " + key;
}
// Has the same beginning as missing(), but ends in a description of the wrong type that the caller
// supplies.
std::string mismatch(const std::string& key, const std::string& name, const std::string& detail) {
  return "invalid args `" + key + "` for command `" + name + "`: " + detail;
}

// An array or a string in place of the arguments counts as an object without keys. Keys match
// exactly, so "Path" and "user_id" do not stand for "path" and "userId". When several keys are
// absent the first one in the command's own order is named: without jwt and userId, the error is
// about jwt. A bad element of a list is reported under the list's key, as with the 1 in {"/x", 1}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentErrors,
    ::testing::Values(
        ArgCase{"read_text_file", Json::object(), missing("path", "read_text_file")},
        ArgCase{"read_text_file", Json::array(), missing("path", "read_text_file")},
        ArgCase{"read_text_file", "a string", missing("path", "read_text_file")},
        ArgCase{"read_text_file", {{"Path", "/x"}}, missing("path", "read_text_file")},
        ArgCase{"write_text_file", Json::object(), missing("path", "write_text_file")},
        ArgCase{"write_text_file", {{"path", "/x"}}, missing("contents", "write_text_file")},
        ArgCase{"write_text_file", {{"contents", "x"}}, missing("path", "write_text_file")},
        ArgCase{"cloud_upload_file", {{"jwt", "t"}, {"user_id", "u"}, {"path", "/x"}},
                missing("userId", "cloud_upload_file")},
        ArgCase{"cloud_upload_file", {{"user_id", "u"}, {"path", "/x"}}, missing("jwt", "cloud_upload_file")},
        ArgCase{"file_exists", {{"path", nullptr}}, mismatch("path", "file_exists", "invalid type: null, expected a string")},
        ArgCase{"delete_file", {{"path", 5}}, mismatch("path", "delete_file", "invalid type: integer `5`, expected a string")},
        ArgCase{"list_directory", {{"path", true}},
                mismatch("path", "list_directory", "invalid type: boolean `true`, expected a string")},
        ArgCase{"open_app_window", {{"slug", Json::array()}},
                mismatch("slug", "open_app_window", "invalid type: sequence, expected a string")},
        ArgCase{"set_sync_folders", {{"paths", "/x"}},
                mismatch("paths", "set_sync_folders", "invalid type: string \"/x\", expected a sequence")},
        ArgCase{"set_sync_folders", {{"paths", {"/x", 1}}},
                mismatch("paths", "set_sync_folders", "invalid type: integer `1`, expected a string")},
        ArgCase{"validate_jwt", {{"jwt", 1.5}}, mismatch("jwt", "validate_jwt", "invalid type: floating point `1.5`, expected a string")},
        ArgCase{"pick_save_destination", Json::object(), missing("suggested", "pick_save_destination")},
        ArgCase{"claim_open_file", {{"tab", "t1"}}, missing("path", "claim_open_file")},
        ArgCase{"claim_open_file", {{"path", "/x"}, {"tab", 3}},
                mismatch("tab", "claim_open_file", "invalid type: integer `3`, expected a string")},
        ArgCase{"set_open_files", {{"tabs", {"t1"}}}, missing("paths", "set_open_files")},
        ArgCase{"set_open_files", {{"tabs", {"t1"}}, {"paths", {nullptr}}},
                mismatch("paths", "set_open_files", "invalid type: null, expected a string")},
        ArgCase{"saves_pending", Json::object(), missing("pending", "saves_pending")},
        ArgCase{"saves_pending", {{"pending", "yes"}},
                mismatch("pending", "saves_pending", "invalid type: string \"yes\", expected a boolean")}));

// Each request comes from a different window, and the label recorded by the body must be the one
// sent with that request.
TEST(Dispatcher, TheWindowCommandsKnowTheirWindow) {
  CommandBodies b;
  std::vector<std::string> calls;
  b.claim_open_file = [&](const Caller& c, const std::string& path, const std::string& tab) {
    calls.push_back("claim " + path + " for " + c.window_label + " " + tab);
    return CommandResult::ok();
  };
  b.set_open_files = [&](const Caller& c, const std::vector<std::string>& tabs, const std::vector<std::string>& paths) {
    // at() throws on an empty list, where an index would read past the end.
    calls.push_back("set " + c.window_label + " " + tabs.at(0) + "=" + paths.at(0));
    return CommandResult::ok();
  };
  b.saves_pending = [&](const Caller& c, bool pending) {
    calls.push_back("pending " + c.window_label + (pending ? " yes" : " no"));
    return CommandResult::ok();
  };
  // The runner fails the test when it is called, which proves that these three commands run
  // inline.
  Dispatcher dispatcher(std::move(b), [](std::function<void()>) { FAIL() << "no task: they run at once"; });
  auto ok = [](CommandResult r) { EXPECT_TRUE(r.is_ok()) << r.error(); };
  EXPECT_TRUE(dispatcher.dispatch({"claim_open_file", Json{{"path", "/d/a.wydoc"}, {"tab", "t1"}}, "wyr-hollin"}, ok));
  EXPECT_TRUE(dispatcher.dispatch({"set_open_files", Json{{"tabs", {"t2"}}, {"paths", {"/d/b.wydoc"}}}, "main"}, ok));
  EXPECT_TRUE(dispatcher.dispatch({"saves_pending", Json{{"pending", true}}, "wyr-lettra"}, ok));
  EXPECT_EQ(calls, (std::vector<std::string>{"claim /d/a.wydoc for wyr-hollin t1", "set main t2=/d/b.wydoc",
                                             "pending wyr-lettra yes"}));
}

// Names are compared whole and with their case: a capital, a trailing space, a missing last
// letter, a plugin command and the empty name are all declined. For a declined name dispatch
// returns false and leaves the reply uncalled, so that the caller can answer it.
TEST(Dispatcher, DeclinesNamesOutsideTheTable) {
  Harness h;
  for (std::string name : {"Ready", "ready ", "read_text_fil", "plugin:window|close", ""}) {
    EXPECT_FALSE(h.call(name, Json::object())) << name;
  }
  // The name is put in unchanged, so its own trailing space makes two spaces before "not".
  EXPECT_EQ(command_not_found("ready "), "Command ready  not found");
}

// A bytes payload has no keys at all, so the error names the first key the command asks for, here
// jwt.
TEST(Dispatcher, BytesPayloadIsReportedForTheFirstKey) {
  Harness h;
  auto answer = h.call("cloud_upload_file", Bytes{1, 2});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(), "invalid args `jwt` for command `cloud_upload_file`: command cloud_upload_file expected a "
                             "value for key jwt but the IPC call used a bytes payload");
  // A command without JSON inputs takes no notice of the payload.
  EXPECT_TRUE(h.call("ready", Bytes{1})->is_ok());
}

// The window label comes from the request that call() builds, and an "app" argument, even one of
// the wrong type, changes nothing.
TEST(Dispatcher, TakesTheAppFromTheCallerNeverFromTheArguments) {
  Harness h;
  EXPECT_TRUE(h.call("ready", Json{{"app", 5}})->is_ok());
  EXPECT_EQ(h.calls, std::vector<std::string>{"ready from wyr-tallix"});
}

// The JSON gives path, userId and jwt in another order than the body takes them, so the recorded
// "upload t u /p" shows that they are matched by name.
TEST(Dispatcher, PassesTheNamedArgumentsAndIgnoresOthers) {
  Harness h;
  h.call("cloud_upload_file", Json{{"path", "/p"}, {"userId", "u"}, {"jwt", "t"}, {"extra", 1}});
  h.call("set_sync_folders", Json{{"paths", {"/a", "/b"}}});
  h.call("open_app_window", Json{{"slug", "jotta"}});
  EXPECT_EQ(h.calls, (std::vector<std::string>{"upload t u /p", "sync 2", "open jotta"}));
}

// The arguments are an empty object, so commands that need a key answer with an error and
// start_link_callback answers that it has no body. Even those replies must wait for the task, so a
// caller can count on one path for success and failure.
TEST(Dispatcher, TaskCommandsAnswerOnlyWhenTheTaskRuns) {
  Harness h;
  for (std::string name : {"validate_jwt", "cloud_upload_file", "start_link_callback", "pick_image_data_url",
                           "pick_save_destination", "pick_open_files"}) {
    bool answered = false;
    EXPECT_TRUE(h.dispatcher.dispatch({name, Json::object(), "main"}, [&](CommandResult) { answered = true; }));
    EXPECT_FALSE(answered) << name;
    // Exactly one task per command; the list is emptied after each name so that the next one
    // starts from zero.
    ASSERT_EQ(h.tasks.size(), 1u) << name;
    h.tasks.front()();  // argument errors too arrive from the task
    h.tasks.clear();
    EXPECT_TRUE(answered) << name;
  }
}

// The counterpart of the test above: the reply has come when dispatch returns, and no task was
// queued.
TEST(Dispatcher, InlineCommandsAnswerBeforeReturning) {
  Harness h;
  bool answered = false;
  EXPECT_TRUE(h.dispatcher.dispatch({"ready", Json::object(), "main"}, [&](CommandResult) { answered = true; }));
  EXPECT_TRUE(answered);
  EXPECT_TRUE(h.tasks.empty());
}

// The pool of the tests below: each task on a thread of its own, joined at the end.
struct Threads {
  std::vector<std::thread> threads;
  TaskRunner runner() {
    // The runner keeps a pointer to this object, so a Threads must be declared before the
    // dispatcher or queue that uses it.
    return [this](std::function<void()> task) { threads.emplace_back(std::move(task)); };
  }
  ~Threads() {
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // first.
    for (auto& thread : threads) thread.join();
  }
};

// Answers as they arrive, from any thread; waits for a count of them.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, CommandResult>> got;
  // Makes a reply that files its result under the label. The label is copied, but the Answers
  // object is only pointed to and must outlive the reply.
  Reply to(std::string label) {
    return [this, label](CommandResult r) {
      std::lock_guard lock(mutex);
      got.emplace_back(label, std::move(r));
      changed.notify_all();
    };
  }
  bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    // The condition is tested before the first wait, so answers that came earlier count too. The
    // result is false if fewer than n have come after 60 seconds, which fails the test instead of
    // hanging it.
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return got.size() >= n; });
  }
};

// Two saves of one document that overlap (the first one slow to reach the disk) land in
// the order they were made, and so do their answers and a read behind them; no flush to
// disk runs on the thread that dispatches them, the main thread of the program.
TEST(Dispatcher, FileCommandsOfOnePathRunInOrderOffTheDispatchingThread) {
  testing::TempFolder dir;
  const std::string path = dir / "doc.wydoc";
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::thread::id> flushed_on;
  // Guarded by mutex, like flushed_on; the hook and the test thread share both.
  bool release = false;
  // The hook runs on the thread that is about to flush, so the ids it stores show where the disk
  // work happened. Waiting on changed lets go of the mutex, so the test thread can go on while the
  // first write is held.
  set_before_sync_hook([&](const std::string&) {
    std::unique_lock lock(mutex);
    flushed_on.push_back(std::this_thread::get_id());
    changed.notify_all();
    // The first write waits here until the later calls have all been dispatched.
    if (flushed_on.size() == 1) changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
  });

  Answers answers;
  {
    Threads pool;
    Dispatcher dispatcher(CommandBodies{}, pool.runner());
    // ASSERT macros return from the enclosing function without a value, so this lambda returns
    // nothing.
    auto dispatch = [&](std::string name, Json args, std::string label) {
      ASSERT_TRUE(dispatcher.dispatch({std::move(name), std::move(args), "main"}, answers.to(std::move(label))));
    };
    dispatch("write_text_file", {{"path", path}, {"contents", "first"}}, "first write");
    {
      std::unique_lock lock(mutex);
      // Waits until the first write has reached the hook. Without this the other commands might be
      // dispatched before it was under way, and the test would not show an overlap.
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !flushed_on.empty(); }));
    }
    // Another spelling of the same file. It has to join the same queue as the plain path, or this
    // write could overtake the one that is held.
    dispatch("write_text_file", {{"path", dir / "./doc.wydoc"}, {"contents", "second"}}, "second write");
    dispatch("read_text_file", {{"path", path}}, "read");
    dispatch("file_exists", {{"path", path}}, "exists");
    {
      std::lock_guard lock(mutex);
      release = true;
      changed.notify_all();
    }
    ASSERT_TRUE(answers.wait_for(4));
  }
  // The hook refers to local variables of this test, so it is removed before they go. The pool has
  // been joined by then, so no task is still inside the hook.
  set_before_sync_hook({});

  std::vector<std::string> order;
  for (const auto& [label, result] : answers.got) {
    EXPECT_TRUE(result.is_ok()) << label << ": " << result.error();
    order.push_back(label);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"first write", "second write", "read", "exists"}));
  // Index 2 is the read, third in the order checked above; it must see the second write's text and
  // not the first's.
  EXPECT_EQ(answers.got[2].second.value(), "second");
  EXPECT_EQ(testing::read_bytes(path), "second");
  // Only the two writes flush; the read and the existence check add no entry.
  ASSERT_EQ(flushed_on.size(), 2u);
  for (const auto& id : flushed_on) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(PathQueue, APathWaitsOnlyForItsOwnWorkAndIsForgottenWhenIdle) {
  Answers done;
  std::promise<void> release;
  // A std::function needs a callable that can be copied, and a shared_future can be copied where a
  // plain future cannot.
  std::shared_future<void> released = release.get_future().share();
  {
    Threads pool;
    PathQueue queue(pool.runner());
    queue.post("/a", [&, released] {
      released.wait_for(std::chrono::seconds(60));
      done.to("a")(CommandResult::ok());
    });
    queue.post("/b", [&] { done.to("b")(CommandResult::ok()); });
    ASSERT_TRUE(done.wait_for(1));  // /b is not held behind /a
    EXPECT_EQ(done.got[0].first, "b");
    release.set_value();
    ASSERT_TRUE(done.wait_for(2));
    // The second answer is given from inside the work, so its thread may not have finished yet.
    // Joining makes sure the queue is done with both paths before they are counted.
    for (auto& thread : pool.threads) thread.join();
    // Emptied because the destructor joins whatever is left, and joining a thread twice throws.
    pool.threads.clear();
    EXPECT_EQ(queue.paths_in_use(), 0u);
    // Nothing queued for a path: its work runs at once, on the calling thread.
    std::thread::id ran_on;
    queue.run_or_post("/c", [&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_EQ(queue.paths_in_use(), 0u);
  }
}

TEST(Dispatcher, BodiesNotBuiltYetAnswerAnErrorText) {
  Harness h;
  auto answer = h.call("start_link_callback", Json::object());
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->is_ok());
  EXPECT_EQ(answer->error(), "start_link_callback is not available in this build");
}

TEST(Dispatcher, WhatABodyThrowsBecomesItsErrorText) {
  // Inline bodies run on the main thread, task bodies on the pool: neither may let an
  // exception past the bridge.
  std::vector<std::function<void()>> tasks;
  CommandBodies b;
  b.ready = [](const Caller&) -> CommandResult { throw std::bad_alloc(); };
  // An int is no std::exception and has no what(), so the expected text is the fixed
  // kUnknownFailure.
  b.open_app_window = [](const Caller&, const std::string&) -> CommandResult { throw 42; };
  b.validate_jwt = [](const std::string&) -> CommandResult {
    // The path holds the byte 0xFF, which is not valid UTF-8, so that the error text carries a raw
    // byte into the JSON check below.
    throw std::filesystem::filesystem_error("cannot look", "/x\xff", std::make_error_code(std::errc::too_many_symbolic_link_levels));
  };
  b.pick_open_files = [](const Caller&, Reply) { throw std::runtime_error("dialog gone"); };
  b.pick_save_destination = [](const Caller&, const std::string&, Reply reply) {
    reply(CommandResult::ok("/first"));
    throw std::runtime_error("after the answer");
  };
  Dispatcher dispatcher(std::move(b), [&](std::function<void()> task) { tasks.push_back(std::move(task)); });

  // The wording of what() is up to the standard library, so an equal exception is built here to
  // compare with.
  const std::filesystem::filesystem_error sample("cannot look", "/x\xff",
                                                 std::make_error_code(std::errc::too_many_symbolic_link_levels));
  const std::vector<std::pair<CommandRequest, std::string>> cases = {
      {{"ready", Json::object(), "main"}, std::bad_alloc().what()},
      {{"open_app_window", Json{{"slug", "jotta"}}, "main"}, kUnknownFailure},
      {{"validate_jwt", Json{{"jwt", "t"}}, "main"}, sample.what()},
      {{"pick_open_files", Json::object(), "main"}, "dialog gone"},
  };
  for (const auto& [request, error] : cases) {
    // A list instead of a single value, so that a second reply would be noticed.
    std::vector<CommandResult> answers;
    ASSERT_TRUE(dispatcher.dispatch(request, [&](CommandResult r) { answers.push_back(std::move(r)); }));
    // Empty for the commands that run inline; for the others the exception must be caught inside
    // the task, before it reaches the thread that runs it.
    for (auto& task : tasks) EXPECT_NO_THROW(task());
    tasks.clear();
    ASSERT_EQ(answers.size(), 1u) << request.name;
    EXPECT_FALSE(answers[0].is_ok()) << request.name;
    EXPECT_EQ(answers[0].error(), error) << request.name;
    // The text goes to the page as JSON, raw bytes and all.
    EXPECT_NO_THROW((void)json_text(Json{{"error", answers[0].error()}}));
  }

  // A body that has answered and then throws keeps its first answer, the only one.
  std::vector<CommandResult> answers;
  ASSERT_TRUE(dispatcher.dispatch({"pick_save_destination", Json{{"suggested", "a"}}, "main"},
                                  [&](CommandResult r) { answers.push_back(std::move(r)); }));
  for (auto& task : tasks) EXPECT_NO_THROW(task());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value(), "/first");
}

// The single byte FF comes out as EF BF BD, the UTF-8 form of U+FFFD, and the text before it is
// unchanged.
TEST(JsonText, AByteThatIsNotUtf8BecomesTheReplacementCharacter) {
  EXPECT_EQ(json_text(Json{{"path", "/home/u/bad\xff"}}), "{\"path\":\"/home/u/bad\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace marlune
