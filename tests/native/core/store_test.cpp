/*
 * Drives StoreService through its get, set, delete and load commands and compares the answers with
 * the bytes that land in settings.json. A set or delete changes the copy in memory; the write
 * follows after a delay without further changes, on flush() or on destruction, and writes_done()
 * counts the writes that succeeded. Tests therefore pass a long delay when flush() or the
 * destructor must be the one that writes, and use wait_for_writes() when the delayed write itself
 * is under test. The store tests each work in a temporary folder of their own, while the last test
 * changes environment variables of the process and puts them back.
 */
#include "core/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using marlune::Json;
using Reader = nlohmann::json;  // order-blind, as readers of the file must be
using marlune::StoreService;
using namespace std::chrono_literals;

namespace {

// SetUp makes root_ but not folder_, so a store starts without a settings folder unless the test
// calls put() or creates something at that path first.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and tmpl
    // holds the real folder name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "store-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    folder_ = root_ / "app.pelmora.marlune";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file() const { return folder_ / "settings.json"; }

  // Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
  // empty string, which a later Reader::parse reports by throwing.
  static std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  void put(const std::string& text) {
    fs::create_directories(folder_);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a test goes on to open a store. An existing file is overwritten in place.
    std::ofstream(file(), std::ios::binary) << text;
  }

  // A failed ASSERT returns only from this helper, so the calling test records the failure and
  // carries on.
  static void ok(const marlune::CommandResult& result) { ASSERT_TRUE(result.is_ok()) << result.error(); }

  // The answer is an object with "present" and "value"; an absent key is a successful call, not an
  // error.
  static Json get(StoreService& store, const std::string& key) {
    auto result = store.call("get", {{"key", key}});
    EXPECT_TRUE(result.is_ok()) << result.error();
    return result.value();
  }

  // Needs folder_ to exist, since directory_iterator throws otherwise. Comparing rfind from
  // position 0 with 0 is a prefix test, so whatever follows the prefix in the name is accepted.
  std::vector<fs::path> corrupt_copies() const {
    std::vector<fs::path> out;
    for (auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) out.push_back(entry.path());
    }
    return out;
  }

  // Waits for the delayed write without depending on exact timing.
  static bool wait_for_writes(const StoreService& store, std::size_t n, std::chrono::milliseconds limit = 60s) {
    // The limit is reached only when the write never comes; a passing test returns within about
    // one 5ms poll of the write.
    auto until = std::chrono::steady_clock::now() + limit;
    while (store.writes_done() < n) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  fs::path root_;
  fs::path folder_;
};

TEST_F(StoreTest, BurstOfChangesIsWrittenOnceAfterTheDelay) {
  StoreService store(folder_);
  // The last round has i = 49, which is odd, so "dark" is the value that must reach the file.
  for (int i = 0; i < 50; ++i) ok(store.call("set", {{"key", "theme"}, {"value", i % 2 ? "dark" : "light"}}));
  EXPECT_FALSE(fs::exists(file())) << "nothing is written before the delay";
  ASSERT_TRUE(wait_for_writes(store, 1));
  // Leaves time for a wrong second write to show up before the count is checked.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(store.writes_done(), 1u);
  EXPECT_EQ(Reader::parse(slurp(file()))["theme"], "dark");
}

TEST_F(StoreTest, EachChangeRestartsTheWait) {
  StoreService store(folder_, 400ms);
  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  std::this_thread::sleep_for(250ms);
  ok(store.call("set", {{"key", "onboarded"}, {"value", true}}));
  // The changes come at about 0 and 250ms and the check at 500ms. A wait counted from the first
  // change would have written at 400ms; restarted by the second, it ends at about 650ms.
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(store.writes_done(), 0u) << "the second change moved the write later";
  ASSERT_TRUE(wait_for_writes(store, 1));
  EXPECT_EQ(Reader::parse(slurp(file())), (Reader{{"theme", "dark"}, {"onboarded", true}}));
}

TEST_F(StoreTest, FlushWritesAtOnceAndThenNothingIsPending) {
  // The delay is far longer than the test, so a write counted here can only come from flush().
  StoreService store(folder_, 10s);
  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  store.flush();
  EXPECT_EQ(store.writes_done(), 1u);
  EXPECT_EQ(Reader::parse(slurp(file()))["theme"], "dark");
  store.flush();
  EXPECT_EQ(store.writes_done(), 1u) << "an unchanged store is not written again";
}

TEST_F(StoreTest, DestroyingTheServiceWritesPendingChanges) {
  {
    // The inner scope destroys the store long before its 10s are over, so the value can reach the
    // next store only through a write made on destruction.
    StoreService store(folder_, 10s);
    ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  }
  StoreService next(folder_);
  EXPECT_EQ(get(next, "theme"), (Json{{"present", true}, {"value", "dark"}}));
}

TEST_F(StoreTest, FileFormatIsTwoSpaceIndentSortedNestedMembersNoTrailingNewline) {
  StoreService store(folder_);
  // Page JSON arrives with its members in creation order.
  Json entry = Json::parse(R"({"id":"d1","kind":"lettra","title":"Brief – ü","updated":1765000000000,"path":"/home/a/B.wydoc","cloud":false})");
  // The keys are set out of alphabetical order, and the members of entry are too, so the expected
  // text shows sorting at both levels.
  ok(store.call("set", {{"key", "recents"}, {"value", Json::array({entry})}}));
  ok(store.call("set", {{"key", "hollin_sync_roots"}, {"value", Json::object()}}));
  ok(store.call("set", {{"key", "onboarded"}, {"value", true}}));
  store.flush();
  const char* expected =
      "{\n"
      "  \"hollin_sync_roots\": {},\n"
      "  \"onboarded\": true,\n"
      "  \"recents\": [\n"
      "    {\n"
      "      \"cloud\": false,\n"
      "      \"id\": \"d1\",\n"
      "      \"kind\": \"lettra\",\n"
      "      \"path\": \"/home/a/B.wydoc\",\n"
      "      \"title\": \"Brief \xE2\x80\x93 \xC3\xBC\",\n"
      "      \"updated\": 1765000000000\n"
      "    }\n"
      "  ]\n"
      "}";
  EXPECT_EQ(slurp(file()), expected);
}

TEST_F(StoreTest, AbsentAndNullAreToldApart) {
  {
    StoreService store(folder_);
    ok(store.call("set", {{"key", "account"}, {"value", nullptr}}));
    // Both answers carry a null value, so "present" alone tells a stored null from a missing key.
    // The file has to keep the null member for the next run to see the difference.
    EXPECT_EQ(get(store, "account"), (Json{{"present", true}, {"value", nullptr}}));
    EXPECT_EQ(get(store, "recents"), (Json{{"present", false}, {"value", nullptr}}));
    store.flush();
  }
  EXPECT_EQ(Reader::parse(slurp(file())), Reader::parse(R"({"account":null})"));
  StoreService reopened(folder_);
  EXPECT_EQ(get(reopened, "account")["present"], true);
}

TEST_F(StoreTest, DeleteAnswersWhetherTheKeyWasThereAndOnlyARemovalIsAChange) {
  StoreService store(folder_, 10s);
  auto missing = store.call("delete", {{"key", "theme"}});
  ASSERT_TRUE(missing.is_ok());
  EXPECT_EQ(missing.value(), false);
  store.flush();
  EXPECT_FALSE(fs::exists(file())) << "deleting nothing writes nothing";

  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  store.flush();
  auto removed = store.call("delete", {{"key", "theme"}});
  EXPECT_EQ(removed.value(), true);
  store.flush();
  // Removing the last key leaves a file with an empty object; the file itself is not deleted.
  EXPECT_EQ(slurp(file()), "{}");
  // One write for the set and one for the removal; the delete that found nothing adds none.
  EXPECT_EQ(store.writes_done(), 2u);
}

TEST_F(StoreTest, TheFileIsReadOncePerRun) {
  put(R"({"theme":"dark"})");
  StoreService store(folder_);
  // Makes the store read the file now, before the next put() changes it behind its back.
  ok(store.call("load", Json::object()));
  put(R"({"theme":"light","onboarded":true})");
  EXPECT_EQ(get(store, "theme")["value"], "dark");
  EXPECT_EQ(get(store, "onboarded")["present"], false);
}

// The parameter is the whole text of the settings file that the store finds.
class MalformedStoreTest : public StoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MalformedStoreTest, ReadsAsEmptyAndKeepsTheOriginalBeforeReplacingIt) {
  const std::string original = GetParam();
  put(original);
  StoreService store(folder_);
  ok(store.call("load", Json::object()));
  EXPECT_EQ(get(store, "theme")["present"], false);
  // Reading a malformed file must not count as a change, otherwise this flush would replace the
  // user's text with an empty object.
  store.flush();
  EXPECT_EQ(slurp(file()), original) << "an unchanged store leaves the file alone";

  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  store.flush();
  EXPECT_EQ(slurp(file()), "{\n  \"theme\": \"dark\"\n}");
  auto copies = corrupt_copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(slurp(copies[0]), original);

  // By now the file on disk is the store's own valid output, so replacing it calls for no second
  // copy.
  ok(store.call("set", {{"key", "theme"}, {"value", "light"}}));
  store.flush();
  EXPECT_EQ(corrupt_copies().size(), 1u) << "the copy is made once";
}

// A cut-off object, three valid JSON texts whose top level is not an object, and an object whose
// string holds bytes that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(Contents, MalformedStoreTest,
                         ::testing::Values("{\"theme\": \"dark\",", "[1, 2]", "\"dark\"", "null",
                                           "{\"theme\":\"da\xff\xfe\"}"));

// Nested so deep that writing it back (or copying it) would exhaust the stack or the
// memory: malformed, kept aside like any other, and the store starts empty.
TEST_F(StoreTest, AFileNestedTooDeepIsMalformed) {
  for (std::size_t depth : {std::size_t(513), std::size_t(100'000)}) {
    SCOPED_TRACE(depth);
    // Clears the copy of the previous round, so that exactly one is expected each time.
    fs::remove_all(folder_);
    // The outer object is one level itself, so depth - 1 arrays inside it give the depth named:
    // 512 arrays make 513.
    const std::string original = "{\"theme\": \"dark\", \"deep\": " + std::string(depth - 1, '[') +
                                 std::string(depth - 1, ']') + "}";
    put(original);
    StoreService store(folder_);
    EXPECT_EQ(get(store, "theme")["present"], false);
    ok(store.call("set", {{"key", "onboarded"}, {"value", true}}));
    store.flush();
    EXPECT_EQ(slurp(file()), "{\n  \"onboarded\": true\n}");
    auto copies = corrupt_copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(slurp(copies[0]), original);
  }
  // As deep as the bound allows still reads, brackets inside texts not counted.
  fs::remove_all(folder_);
  // 511 arrays plus the object make 512 levels. Counting the six opening brackets in the text
  // would give 518 and refuse the file, as could taking the escaped quote for the end of the text.
  put("{\"theme\": \"[[[{{{\\\"\", \"deep\": " + std::string(511, '[') + std::string(511, ']') + "}");
  StoreService store(folder_);
  EXPECT_EQ(get(store, "theme")["value"], "[[[{{{\"");
}

TEST_F(StoreTest, EmptyFileReadsAsEmptyWithoutACopy) {
  // A file of no bytes holds nothing worth keeping, so unlike other unparsable content it is
  // replaced without a copy.
  put("");
  StoreService store(folder_);
  ok(store.call("set", {{"key", "onboarded"}, {"value", true}}));
  store.flush();
  EXPECT_TRUE(corrupt_copies().empty());
  EXPECT_EQ(Reader::parse(slurp(file()))["onboarded"], true);
}

TEST_F(StoreTest, ReplacesTheFileInsteadOfRewritingItInPlace) {
  put(R"({"theme":"light"})");
  ::chmod(file().c_str(), 0600);
  // The link shares the old file's inode and would show a write in place, while a rename over
  // settings.json leaves it untouched. It lies outside folder_ so that the listing at the end
  // doesn't meet it.
  fs::path old_view = root_ / "old-view";
  fs::create_hard_link(file(), old_view);  // sees whatever happens to the old file's bytes

  StoreService store(folder_);
  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  store.flush();

  EXPECT_EQ(slurp(old_view), R"({"theme":"light"})") << "the old file was never truncated";
  EXPECT_EQ(Reader::parse(slurp(file()))["theme"], "dark");
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file keeps its mode";
  // Finds any temporary file or corrupt copy left beside the settings.
  for (auto& entry : fs::directory_iterator(folder_)) EXPECT_EQ(entry.path().filename(), "settings.json");
}

// A write killed in an earlier run left its temporary file; the next run removes it,
// without a change to write, and leaves one that a live writer holds.
TEST_F(StoreTest, StartingRemovesTheTemporaryFilesOfKilledWrites) {
  fs::create_directories(folder_);
  put(R"({"theme":"dark"})");
  const fs::path stale = folder_ / ".settings.json.0123456789abcdef.tmp";
  const fs::path held = folder_ / ".settings.json.fedcba9876543210.tmp";
  // Not locked, but it belongs to another file name, so it has to stay.
  const fs::path other = folder_ / ".other.json.0123456789abcdef.tmp";
  for (const auto& path : {stale, held, other}) std::ofstream(path) << "{\"theme\":";
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to the open file description, not to the process, so this one can stand
  // for another live writer although the store runs in the same process.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  {
    StoreService store(folder_);
    // The removal is polled for, so the test doesn't depend on it being done when the constructor
    // returns.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (fs::exists(stale) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(get(store, "theme")["value"], "dark");
  }
  // Looked at after the store is destroyed, so neither its start nor its end may remove these two.
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(other));
  ::close(writer);
}

TEST_F(StoreTest, KillingTheProcessMidWriteLeavesAReadableFile) {
  // The fixed seed repeats the same kill delays in each run, though not the same scheduling.
  std::mt19937 random(7);
  // 256 KiB gives the kill a better chance of landing inside a write.
  const std::string big(256 << 10, 'x');
  for (int round = 0; round < 20; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block: it loops until killed or calls _exit. Returning would run
    // the fixture's TearDown in the child and delete the folder the parent is using.
    if (child == 0) {
      StoreService store(folder_, 0ms);
      for (long i = 0;; ++i) {
        store.call("set", {{"key", "recents"}, {"value", Json::array({i, big})}});
        store.flush();
        // Tells the parent after the first flush, so that a complete file exists before any kill.
        if (i == 0 && ::write(ready[1], "1", 1) != 1) _exit(1);
      }
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child wrote once";
    ::close(ready[0]);
    ::close(ready[1]);
    // Waits 0 to 4999 microseconds, so that the kills fall at different points of the write loop.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // With exceptions off, broken text gives a discarded value, which fails the is_object check
    // with its round number instead of throwing.
    Reader stored = Reader::parse(slurp(file()), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << "round " << round;
    EXPECT_EQ(stored["recents"][1], big);
  }
}

TEST_F(StoreTest, FailedWriteKeepsTheCopy) {
  fs::create_directories(root_);
  // With a plain file at the folder's path, neither the folder nor anything in it can be created,
  // so writes fail.
  std::ofstream(folder_) << "a file where the folder should be";
  StoreService store(folder_);
  auto result = store.call("set", {{"key", "theme"}, {"value", "dark"}});
  // The set succeeds because it only changes memory; no write has failed yet.
  ASSERT_TRUE(result.is_ok());
  store.flush();
  EXPECT_EQ(store.writes_done(), 0u);
  EXPECT_EQ(get(store, "theme")["value"], "dark");
}

TEST_F(StoreTest, FailedWriteIsToldToLaterChangesAndRetriedUntilTheDiskTakesIt) {
  fs::create_directories(root_);
  std::ofstream(folder_) << "a file where the folder should be";
  StoreService store(folder_, 1ms, 10ms);
  ok(store.call("set", {{"key", "theme"}, {"value", "dark"}}));
  store.flush();
  ASSERT_EQ(store.writes_done(), 0u);

  // Once a write has failed, changes are refused with that error, even a delete of a key that
  // isn't there. Reads still answer from memory.
  auto later = store.call("set", {{"key", "onboarded"}, {"value", true}});
  ASSERT_FALSE(later.is_ok());
  EXPECT_EQ(later.error(), "settings could not be saved: Not a directory (os error 20)");
  auto removed = store.call("delete", {{"key", "onboarded"}});
  ASSERT_FALSE(removed.is_ok());
  EXPECT_EQ(removed.error(), later.error());
  EXPECT_EQ(get(store, "theme")["value"], "dark");

  // No further change is needed: the store tries again by itself once the disk takes it.
  fs::remove(folder_);
  ASSERT_TRUE(wait_for_writes(store, 1));
  // The refused "onboarded" is missing here: a refused change is not kept in memory to be written
  // later.
  EXPECT_EQ(Reader::parse(slurp(file())), Reader({{"theme", "dark"}}));
  // The successful write clears the error, so changes are taken again.
  ok(store.call("set", {{"key", "onboarded"}, {"value", true}}));
}

TEST_F(StoreTest, ArgumentErrorsNameTheKey) {
  StoreService store(folder_);
  auto missing = store.call("get", Json::object());
  ASSERT_FALSE(missing.is_ok());
  EXPECT_EQ(missing.error(), "invalid args `key` for command `get`: command get missing required key key");
  auto mistyped = store.call("set", {{"key", 5}, {"value", 1}});
  EXPECT_EQ(mistyped.error(), "invalid args `key` for command `set`: invalid type: integer `5`, expected a string");
  // A missing value is an error, unlike an explicit null, which is stored.
  auto no_value = store.call("set", {{"key", "theme"}});
  EXPECT_EQ(no_value.error(), "invalid args `value` for command `set`: command set missing required key value");
  EXPECT_FALSE(store.call("clear", Json::object()).is_ok());
}

TEST_F(StoreTest, ConcurrentCallsAndWritesStayConsistent) {
  // The short delay lets delayed writes overlap with the sets and with the flushes of the other
  // thread.
  StoreService store(folder_, 1ms);
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) store.flush();
  });
  for (int i = 0; i < 200; ++i) ok(store.call("set", {{"key", "recents"}, {"value", Json::array({i})}}));
  other.join();
  // Writes whatever is still pending after both loops, so the file must hold the last value set,
  // 199.
  store.flush();
  EXPECT_EQ(Reader::parse(slurp(file()))["recents"], Reader::array({199}));
}

TEST(SettingsFolder, FollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the text that getenv points to; afterwards saved serves
  // only as a null test, telling unset from empty.
  std::string restore = saved ? saved : "";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(marlune::settings_folder(), fs::path("/tmp/cfg/app.pelmora.marlune"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ::setenv("HOME", "/home/u", 1);
  // An empty XDG_CONFIG_HOME counts as unset, so the folder falls back to .config under HOME.
  EXPECT_EQ(marlune::settings_folder(), fs::path("/home/u/.config/app.pelmora.marlune"));
  ::setenv("HOME", home.c_str(), 1);
  if (saved) ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
