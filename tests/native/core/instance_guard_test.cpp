/*
 * Checks that of several starts sharing one address a single one becomes the holder, while later
 * ones hand it their text and end. The fixture gives each test a fresh folder and address, and its
 * tests are set up for both a socket file and an abstract name. Forked children play killed
 * holders, competing starts and other users, and report through pipes so that the parent goes on
 * only when they are ready. Received texts are collected under a mutex. A last test covers how
 * GuardAddress chooses between the two kinds of address.
 */
#include "core/instance_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <mutex>
#include <vector>

namespace marlune {
namespace {

namespace fs = std::filesystem;
using Outcome = InstanceGuard::Outcome;
using std::chrono::milliseconds;

enum class Mode { Socket, Abstract };

class InstanceGuardTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/marlune-guard-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    folder_ = pattern;
    // Abstract names lie outside the file system, where the fresh folder cannot keep tests apart.
    // The process id and a hash of the test's name, cut to at most six digits, do that instead.
    address_ = GetParam() == Mode::Socket
                   ? GuardAddress::in_folder(folder_, "app.pelmora.marlune")
                   : GuardAddress::abstract(
                         // Short: the holder adds 33 characters of its own within the 107 of a name.
                         "marlune.test." + std::to_string(getpid()) + "." +
                             std::to_string(std::hash<std::string>{}(
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()) % 1000000),
                         folder_ / "instance.lock");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A receiver that records each text and reports it handled at once.
  HandoverReceiver recording() {
    // The text is stored before handled() is called, so once a later start returns acknowledged,
    // texts() already contains it. The mutex is released first, so handled() does not run under
    // it. The receiver captures the fixture, so a guard must not outlive it.
    return [this](std::string text, std::function<void()> handled) {
      {
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
      }
      handled();
    };
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

  fs::path folder_;
  GuardAddress address_;
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

TEST_P(InstanceGuardTest, TheFirstStartHoldsAndALaterOneHandsItsTextOver) {
  // The holder's own text does not go to its receiver: the list compared at the end has only the
  // texts of the two later starts.
  auto first = InstanceGuard::start(address_, "unused", recording());
  ASSERT_EQ(first.outcome, Outcome::Holder);
  ASSERT_TRUE(first.guard);

  auto second = InstanceGuard::start(address_, "/home/u|marlune|--app=jotta", recording());
  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_TRUE(second.acknowledged);
  EXPECT_FALSE(second.guard);

  // A text of 200,000 bytes must arrive whole, however many reads that takes.
  std::string big(200'000, 'a');
  auto third = InstanceGuard::start(address_, big, recording());
  EXPECT_EQ(third.outcome, Outcome::HandedOver);
  EXPECT_EQ(texts(), (std::vector<std::string>{"/home/u|marlune|--app=jotta", big}));
}

// The inner braces destroy the first guard before the next start, so destruction alone has to free
// the address.
TEST_P(InstanceGuardTest, TheNextStartHoldsOnceTheHolderHasGone) {
  { auto first = InstanceGuard::start(address_, "", recording()); ASSERT_EQ(first.outcome, Outcome::Holder); }
  auto next = InstanceGuard::start(address_, "", recording());
  EXPECT_EQ(next.outcome, Outcome::Holder);
}

TEST_P(InstanceGuardTest, AKilledHolderLeavesNothingThatStopsTheNextStart) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit: if it returned from the test body, it would run TearDown
  // as well and remove the folder the parent still uses. It reports by pipe because a failed
  // assertion in the child would not reach the parent's results.
  if (child == 0) {
    auto held = InstanceGuard::start(address_, "", [](std::string, std::function<void()>) {});
    char c = held.outcome == Outcome::Holder ? 'h' : 'x';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'h');
  // SIGKILL leaves the child no chance to clean up, so whatever is freed is freed by the kernel.
  // waitpid returns only once the child has ended, so the next start does not race with it.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  if (GetParam() == Mode::Socket) {
    EXPECT_TRUE(fs::exists(address_.socket_path));  // stale, and harmless
  }

  auto next = InstanceGuard::start(address_, "", recording(), {.receiver_search = milliseconds(300)});
  EXPECT_EQ(next.outcome, Outcome::Holder);
  auto later = InstanceGuard::start(address_, "after", recording());
  EXPECT_EQ(later.outcome, Outcome::HandedOver);
  EXPECT_EQ(texts(), std::vector<std::string>{"after"});
}

TEST_P(InstanceGuardTest, StartsAtTheSameMomentLeaveExactlyOneHolder) {
  constexpr int kStarts = 8;
  int go[2], report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kStarts; ++i) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A read reports end of file only when every copy of the write end is closed. A child that
      // kept its own copy would leave itself and the others waiting after the parent closes the
      // pipe.
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start when the parent closes the pipe
      // Atomic because the receiver and the waiting loop can run on different threads. The holder
      // waits for 7 texts from the 8 starts, but no more than 10,000 sleeps of 1 ms, about ten
      // seconds.
      std::atomic<int> received{0};
      auto started = InstanceGuard::start(address_, "start " + std::to_string(i),
                                          [&](std::string, std::function<void()> handled) {
                                            ++received;
                                            handled();
                                          });
      // One letter per start: h for the holder, s for handed over, u for any other outcome. The
      // parent counts letters, so the order in which they arrive does not matter.
      char outcome = started.outcome == Outcome::Holder ? 'h' : started.outcome == Outcome::HandedOver ? 's' : 'u';
      (void)!write(report[1], &outcome, 1);
      // The holder stays until every other start has handed over.
      for (int waited = 0; started.guard && received < kStarts - 1 && waited < 10'000; ++waited) usleep(1000);
      _exit(0);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  std::string outcomes;
  for (int i = 0; i < kStarts; ++i) {
    char c;
    ASSERT_EQ(read(report[0], &c, 1), 1);
    outcomes += c;
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(report[0]);
  close(report[1]);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'h'), 1) << outcomes;
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 's'), kStarts - 1) << outcomes;
}

// The receiver never calls its second argument, so the later start gives up waiting after 200 ms.
// It still counts as handed over, with acknowledged false: delivery and handling are told apart.
TEST_P(InstanceGuardTest, ALaterStartWaitsBoundedWhenTheTextIsNeverHandled) {
  std::promise<void> got;
  auto first = InstanceGuard::start(address_, "", [&](std::string, std::function<void()>) { got.set_value(); },
                                    {.handover_wait = milliseconds(200)});
  ASSERT_EQ(first.outcome, Outcome::Holder);
  auto second = InstanceGuard::start(address_, "x", recording(), {.handover_wait = milliseconds(200)});
  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_FALSE(second.acknowledged);
  // Proves that the text did reach the receiver, and keeps the promise alive until it has been
  // set. A second text would make set_value() throw, so only one start may follow here.
  got.get_future().get();
}

TEST_P(InstanceGuardTest, ASilentClientDoesNotKeepOthersOut) {
  auto first = InstanceGuard::start(address_, "", recording(), {.read_timeout = milliseconds(200)});
  ASSERT_EQ(first.outcome, Outcome::Holder);

  // Connects and sends nothing, never closing its side.
  int silent = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socklen_t length;
  if (address_.is_abstract()) {
    // The holder's name, as the lock file tells it.
    std::ifstream lock(address_.lock_path);
    std::string name((std::istreambuf_iterator<char>(lock)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(name.starts_with(address_.abstract_name + ".")) << name;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // An abstract name begins with a zero byte, which the initialiser of addr has already put in
    // place, and has no terminator. The length must therefore end exactly with the name: with
    // sizeof addr the trailing zeros would become part of it and name another socket.
    length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
  } else {
    std::strcpy(addr.sun_path, address_.socket_path.c_str());
    // A path ends at its terminating zero, so the full size of the structure can be given here.
    length = sizeof addr;
  }
  ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&addr), length), 0);

  auto second = InstanceGuard::start(address_, "after the silent one", recording());
  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_TRUE(second.acknowledged);
  EXPECT_EQ(texts(), std::vector<std::string>{"after the silent one"});
  close(silent);
}

TEST_P(InstanceGuardTest, AnotherUsersStartIsNotHeard) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start as another user";
  auto first = InstanceGuard::start(address_, "", recording());
  ASSERT_EQ(first.outcome, Outcome::Holder);
  // The runtime folder of a socket guard is closed to others; an abstract name is not.
  fs::permissions(folder_, fs::perms::owner_all);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    auto other = InstanceGuard::start(address_, "from another user", [](std::string, std::function<void()> h) { h(); },
                                      {.receiver_search = milliseconds(200)});
    // Exit code 1 means that the text was accepted and 3 that the change of user failed, so only 0
    // passes. The empty list checked by the parent confirms the result from the holder's side.
    _exit(other.outcome == Outcome::HandedOver ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(texts().empty());
}

TEST_P(InstanceGuardTest, AnotherUserHoldingThePredictableNameCannotUnguardNorDoubleTheApp) {
  if (GetParam() != Mode::Abstract) GTEST_SKIP() << "a socket file in a private folder cannot be taken";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  // Another user binds the name derived from the identifier and the uid before we start.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t squatter = fork();
  ASSERT_GE(squatter, 0);
  if (squatter == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& name = address_.abstract_name;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    // The child listens but never accepts. The kernel still completes connections to it, so a
    // start that relied on this name alone would connect and get no answer.
    char c = bind(s, reinterpret_cast<sockaddr*>(&addr), offsetof(sockaddr_un, sun_path) + 1 + name.size()) == 0 &&
                     listen(s, 16) == 0
                 ? 'b'
                 : 'x';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'b');

  // The lock file in the test's folder decides who holds, and it also tells the name the holder
  // really listens on. So the first start can hold although the plain name is taken, and the
  // second one still finds it.
  auto first = InstanceGuard::start(address_, "", recording(), {.receiver_search = milliseconds(500)});
  EXPECT_EQ(first.outcome, Outcome::Holder);
  auto second = InstanceGuard::start(address_, "second launch", recording(), {.receiver_search = milliseconds(500)});
  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_EQ(texts(), std::vector<std::string>{"second launch"});

  kill(squatter, SIGKILL);
  waitpid(squatter, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_P(InstanceGuardTest, AHolderThatTakesNoTextStillKeepsALaterStartOut) {
  // Holding the lock is what counts: a later start that finds no receiver in time ends
  // instead of running as a second instance on the same profile.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Takes the lock directly and opens no socket, which leaves a later start with a held lock and
    // nobody to hand its text to. After searching for 200 ms it must report HeldElsewhere and get
    // no guard.
    int lock = ::open(address_.lock_path.c_str(), O_RDWR | O_CREAT, 0600);
    char c = lock >= 0 && flock(lock, LOCK_EX) == 0 ? 'l' : 'x';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'l');
  auto later = InstanceGuard::start(address_, "x", recording(), {.receiver_search = milliseconds(200)});
  EXPECT_EQ(later.outcome, Outcome::HeldElsewhere);
  EXPECT_FALSE(later.guard);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// The lambda makes the test names end in Socket or Abstract instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, InstanceGuardTest, ::testing::Values(Mode::Socket, Mode::Abstract),
                         [](const auto& info) { return info.param == Mode::Socket ? "Socket" : "Abstract"; });

TEST(GuardAddress, UsesTheRuntimeFolderOnlyWhenItIsPrivate) {
  char pattern[] = "/tmp/marlune-runtime-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const fs::path runtime = pattern;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string restore = saved ? saved : "";

  // Replaces the mode with exactly 0700, the private case, in which socket and lock both lie in
  // the runtime folder.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const fs::path config = runtime / "config/app.pelmora.marlune";
  auto address = GuardAddress::for_identifier("app.pelmora.marlune", config);
  EXPECT_EQ(address.socket_path, runtime / "app.pelmora.marlune.sock");
  EXPECT_EQ(address.lock_path, runtime / "app.pelmora.marlune.lock");

  // Mode 0701: a single permission bit for others is enough to make the address abstract.
  fs::permissions(runtime, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  address = GuardAddress::for_identifier("app.pelmora.marlune", config);
  EXPECT_TRUE(address.is_abstract());
  EXPECT_EQ(address.abstract_name, "app.pelmora.marlune." + std::to_string(geteuid()));
  // The lock lives in the user's own folder, made closed to others.
  EXPECT_EQ(address.lock_path, config / "instance.lock");
  EXPECT_EQ(fs::status(config).permissions(), fs::perms::owner_all);

  unsetenv("XDG_RUNTIME_DIR");
  // Without the variable there is no runtime folder to use, and the choice is the same as for one
  // that is open to others.
  EXPECT_TRUE(GuardAddress::for_identifier("app.pelmora.marlune", config).is_abstract());

  // If the variable was not set before, the unsetenv above has already restored that state.
  if (saved) setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  fs::remove_all(runtime);
}

}  // namespace
}  // namespace marlune
