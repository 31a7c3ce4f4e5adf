/*
 * Checks file watching end to end: set_sync_folders starts watches on real temporary folders, the
 * tests change files there, and the emit function records what arrives. Events come from other
 * threads, so a test waits for an expected event with a time limit before it goes on. That an
 * event did not happen can be judged just after a later, expected one was seen. Each call of
 * set_sync_folders replaces what the same Watchers object watched before, and thread counts show
 * that old watches really end.
 */
#include "commands/watchers.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace marlune {
namespace {

using testing::TempFolder;
using testing::write_bytes;

struct Event {
  std::string kind;
  std::string path;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.kind << " " << e.path; }

// The application handle's emit, recording every event from any thread.
class Recorder {
 public:
  // The returned function keeps a pointer to this Recorder, so the Recorder must outlive each
  // Watchers object it is given to. The lock is needed because watcher threads call it while the
  // test thread reads.
  EmitFn emit() {
    return [this](std::string_view event, const Json& payload) {
      std::lock_guard lock(mutex_);
      raw_.push_back({std::string(event), payload});
    };
  }

  // Decodes the log afresh on each call and checks the payload's shape as it goes, so any test
  // that looks at events also checks the event name and the single path per event.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    for (const auto& [name, payload] : raw_) {
      EXPECT_EQ(name, "wyr://fs-change");
      EXPECT_EQ(payload.dump().rfind("{\"kind\":", 0), 0u) << payload.dump();  // kind first, then paths
      EXPECT_EQ(payload.size(), 2u);
      EXPECT_EQ(payload["paths"].size(), 1u);
      out.push_back({payload["kind"].get<std::string>(), payload["paths"][0].get<std::string>()});
    }
    return out;
  }

  bool has(const Event& e) {
    for (const auto& got : events())
      if (got == e) return true;
    return false;
  }

  // Polls until `e` arrived; bounded so that a missing event fails instead of hanging.
  bool wait_for(const Event& e) {
    // 1000 rounds of 5 ms give at least five seconds before the wait fails.
    for (int i = 0; i < 1000; ++i) {
      if (has(e)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Compares plain text from the start of the path, so a folder's prefix also counts everything
  // below it. The comparison adds 0 or 1.
  std::size_t count_path_prefix(const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& e : events()) n += e.path.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> raw_;
};

// On Linux /proc/self/task has one entry for each thread of this process.
std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

class WatchersTest : public ::testing::Test {
 protected:
  // The order of these members matters: they are destroyed from the last to the first, so the
  // watchers end before the recorder they write to and before the folder is removed.
  TempFolder dir;
  Recorder rec;
  Watchers watchers;

  CommandResult sync(const std::vector<std::string>& paths) { return set_sync_folders(rec.emit(), watchers, paths); }
};

TEST_F(WatchersTest, ReportsCreateModifyRenameRemoveInTheFolder) {
  ASSERT_TRUE(sync({dir.str()}).is_ok());
  const std::string a = dir / "a.txt", b = dir / "b.txt";
  write_bytes(a, "x");
  // Waiting after each step keeps the steps apart, so the file is not renamed or removed before
  // its earlier events were seen.
  ASSERT_TRUE(rec.wait_for({"Create(Any)", a}));
  ASSERT_TRUE(rec.wait_for({"Modify(Any)", a}));
  ASSERT_EQ(std::rename(a.c_str(), b.c_str()), 0);
  ASSERT_TRUE(rec.wait_for({"Modify(Name(To))", b}));
  ASSERT_EQ(std::remove(b.c_str()), 0);
  ASSERT_TRUE(rec.wait_for({"Remove(Any)", b}));

  // The old name comes directly before the new one.
  const auto events = rec.events();
  // The wait above has already seen this event, so the search finds it. The next assertion makes
  // sure there is an element before it to look at.
  auto to = std::find(events.begin(), events.end(), Event{"Modify(Name(To))", b});
  ASSERT_NE(to, events.begin());
  EXPECT_EQ(*(to - 1), (Event{"Modify(Name(From))", a}));
}

TEST_F(WatchersTest, FollowsFoldersCreatedAfterTheWatchStarted) {
  ASSERT_TRUE(sync({dir.str()}).is_ok());
  const std::string sub = dir / "sub", deep = dir / "sub/deep";
  // Both levels are made in one call, so deep may exist before sub itself is being watched. It
  // must be reported all the same.
  std::filesystem::create_directories(deep);
  ASSERT_TRUE(rec.wait_for({"Create(Any)", sub}));
  ASSERT_TRUE(rec.wait_for({"Create(Any)", deep}));
  const std::string file = deep + "/f.txt";
  write_bytes(file, "data");
  ASSERT_TRUE(rec.wait_for({"Create(Any)", file}));
  ASSERT_TRUE(rec.wait_for({"Modify(Any)", file}));
  ASSERT_EQ(std::rename(file.c_str(), (sub + "/g.txt").c_str()), 0);
  ASSERT_TRUE(rec.wait_for({"Modify(Name(From))", file}));
  ASSERT_TRUE(rec.wait_for({"Modify(Name(To))", sub + "/g.txt"}));
  ASSERT_EQ(std::remove((sub + "/g.txt").c_str()), 0);
  ASSERT_TRUE(rec.wait_for({"Remove(Any)", sub + "/g.txt"}));
}

TEST_F(WatchersTest, RenamedSubfolderReportsUnderItsNewName) {
  // The folder exists before the watch starts and is first known as "old". Later events inside it
  // must carry the new name.
  std::filesystem::create_directories(dir / "old");
  ASSERT_TRUE(sync({dir.str()}).is_ok());
  ASSERT_EQ(std::rename((dir / "old").c_str(), (dir / "new").c_str()), 0);
  // Without this wait the file could be written before the rename was handled.
  ASSERT_TRUE(rec.wait_for({"Modify(Name(To))", dir / "new"}));
  write_bytes(dir / "new/f", "x");
  ASSERT_TRUE(rec.wait_for({"Create(Any)", dir / "new/f"}));
}

TEST_F(WatchersTest, DeliversEveryEventOfOneRead) {
  ASSERT_TRUE(sync({dir.str()}).is_ok());
  constexpr int kFiles = 100;
  for (int i = 0; i < kFiles; ++i) write_bytes(dir / ("f" + std::to_string(i)), "");
  // Each wait searches the whole log, so the order in which the events arrive does not matter.
  for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(rec.wait_for({"Create(Any)", dir / ("f" + std::to_string(i))})) << i;
}

TEST_F(WatchersTest, AFileIsWatchedAloneThroughItsFolder) {
  const std::string file = dir / "one.txt", other = dir / "other.txt";
  write_bytes(file, "");
  std::filesystem::create_directories(dir / "sub");
  ASSERT_TRUE(sync({file}).is_ok());
  write_bytes(other, "x");
  write_bytes(dir / "sub/x", "x");
  // The watched file is changed last, so that when its event shows up the two earlier writes have
  // had their turn to be reported wrongly.
  write_bytes(file, "changed");
  ASSERT_TRUE(rec.wait_for({"Modify(Any)", file}));
  EXPECT_EQ(rec.count_path_prefix(other), 0u);
  EXPECT_EQ(rec.count_path_prefix(dir / "sub"), 0u);
}

// A path listed twice is not merged into one watch: a single new file must give two equal create
// events.
TEST_F(WatchersTest, TheSameFolderTwiceReportsTwice) {
  ASSERT_TRUE(sync({dir.str(), dir.str()}).is_ok());
  write_bytes(dir / "f", "");
  for (int i = 0; i < 1000 && rec.count_path_prefix(dir / "f") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::size_t creates = 0;
  for (const auto& e : rec.events()) creates += e == Event{"Create(Any)", dir / "f"};
  EXPECT_EQ(creates, 2u);
}

// Each case: the paths given, then which of the folders a and b are watched afterwards.
struct SyncCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  std::vector<std::string> paths;  // "a" and "b" stand for the two folders
  bool ok;
  bool a_watched;
  bool b_watched;
};

void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.name; }

// Uses WithParamInterface because WatchersTest already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class SyncAnswerTest : public WatchersTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncAnswerTest, AnswersAndWatchesAsGiven) {
  const SyncCase& c = GetParam();
  TempFolder a, b, previous;
  // Starts a watch that the second call has to end, whatever the case's own paths are.
  ASSERT_TRUE(sync({previous.str()}).is_ok());
  std::vector<std::string> paths;
  // Text other than "a" and "b" goes through unchanged, such as "/dev/null" or the empty path.
  for (const auto& p : c.paths) paths.push_back(p == "a" ? a.str() : p == "b" ? b.str() : p);
  const CommandResult result = sync(paths);
  EXPECT_EQ(result.is_ok(), c.ok) << result.error();
  if (result.is_ok()) {
    EXPECT_TRUE(result.value().is_null());
  }

  // A change in each folder; a sentinel watch started last proves the others had their chance.
  write_bytes(previous / "p", "");
  write_bytes(a / "f", "");
  write_bytes(b / "f", "");
  // Has its own recorder, folder and Watchers, since another call on the fixture's watchers would
  // replace the watches under test.
  Recorder sentinel_rec;
  TempFolder sentinel_dir;
  Watchers sentinel;
  ASSERT_TRUE(set_sync_folders(sentinel_rec.emit(), sentinel, {sentinel_dir.str()}).is_ok());
  // Expected events are waited for first; the checks for absent events come after the sentinel's,
  // as they cannot wait for anything themselves.
  if (c.a_watched) {
    EXPECT_TRUE(rec.wait_for({"Create(Any)", a / "f"}));
  }
  if (c.b_watched) {
    EXPECT_TRUE(rec.wait_for({"Create(Any)", b / "f"}));
  }
  write_bytes(sentinel_dir / "s", "");
  ASSERT_TRUE(sentinel_rec.wait_for({"Create(Any)", sentinel_dir / "s"}));
  // This holds for the failing case too: a call that answers an error has still ended the earlier
  // watches.
  EXPECT_EQ(rec.count_path_prefix(previous.str()), 0u) << "the previous watch is over";
  if (!c.a_watched) {
    EXPECT_EQ(rec.count_path_prefix(a.str()), 0u);
  }
  if (!c.b_watched) {
    EXPECT_EQ(rec.count_path_prefix(b.str()), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncAnswerTest,
    ::testing::Values(SyncCase{"EmptyListEndsEveryWatch", {}, true, false, false},
                      SyncCase{"MissingPathsAreSkipped", {"/nonexistent/x", "", "a"}, true, true, false},
                      SyncCase{"AllPathsMissing", {"/nonexistent/x", "/nonexistent/y"}, true, false, false},
                      SyncCase{"BothFolders", {"a", "b"}, true, true, true},
                      // A character device is neither a file nor a folder: earlier paths stay, later ones never start.
                      SyncCase{"FailureKeepsEarlierPaths", {"a", "/dev/null", "b"}, false, true, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatchersTest, FailureAnswersTheNotifierText) {
  const CommandResult result = sync({"/dev/null"});
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.error(), "cannot watch /dev/null: neither a file nor a folder");
}

TEST_F(WatchersTest, NotifierThreadsEndWithTheirWatchers) {
  // Taken after the fixture is built, so the differences below come from watches alone: one thread
  // per watched folder.
  const std::size_t before = thread_count();
  TempFolder other;
  ASSERT_TRUE(sync({dir.str(), other.str()}).is_ok());
  EXPECT_EQ(thread_count(), before + 2);
  ASSERT_TRUE(sync({dir.str()}).is_ok());
  // Counted right after the call with no waiting, so the old threads must be finished when
  // set_sync_folders returns, not merely told to stop.
  EXPECT_EQ(thread_count(), before + 1);
  ASSERT_TRUE(sync({}).is_ok());
  EXPECT_EQ(thread_count(), before);
  {
    // Leaving this block destroys the Watchers object, which must end its thread without a closing
    // call.
    Watchers scoped;
    ASSERT_TRUE(set_sync_folders(rec.emit(), scoped, {dir.str()}).is_ok());
    EXPECT_EQ(thread_count(), before + 1);
  }
  EXPECT_EQ(thread_count(), before);
}

TEST(HandleFsEvent, ANameThatIsNotUtf8ComesAsTextThePageCanHold) {
  // The app turns each payload into script text on the watcher's own thread, as here:
  // a raw byte 0xFF in the event would throw there and end the program.
  TempFolder dir;
  Recorder rec;
  Watchers watchers;
  // dump() throws on text that is not UTF-8, so calling it here makes the watcher thread fail just
  // where the app would.
  EmitFn emit = [&rec, record = rec.emit()](std::string_view event, const Json& payload) {
    (void)payload.dump();
    record(event, payload);
  };
  ASSERT_TRUE(set_sync_folders(emit, watchers, {dir.str()}).is_ok());
  write_bytes(dir / "bad\xff", "x");
  // The single byte FF in the file name arrives as U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_TRUE(rec.wait_for({"Create(Any)", dir / "bad\xEF\xBF\xBD"}));
}

TEST(HandleFsEvent, DropsFailureReports) {
  int calls = 0;
  // Calls the handler directly, with no watcher or thread, so the counter needs no lock.
  handle_fs_event([&](std::string_view, const Json&) { ++calls; }, FsFailure{"overflow"});
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace marlune
