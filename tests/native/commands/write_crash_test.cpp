#include "commands/files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace marlune {
namespace {

using testing::TempFolder;
using testing::read_bytes;

// Two large documents of different lengths, so a cut or a mix of the two shows.
std::string document(char fill, std::size_t size) {
  std::string text = "{\"begin\":\"" + std::string(1, fill) + "\",\"body\":\"";
  text.append(size, fill);
  text += "\",\"end\":true}";
  return text;
}

// Kills a child in the middle of a large write, again and again: the file must hold
// the old or the new document, whole, after every kill.
TEST(WriteTextFileCrash, KilledWriterLeavesTheOldOrTheNewDocumentWhole) {
  TempFolder dir;
  const std::string path = dir / "big.wydoc";
  const std::string a = document('a', 12u << 20);
  const std::string b = document('b', 8u << 20);
  ASSERT_TRUE(write_text_file(path, a).is_ok());

  // How long a write takes here (the shorter of two), to spread the kills over it.
  long one_write = 0;
  for (const std::string* text : {&b, &a}) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(write_text_file(path, *text).is_ok());
    const long took = long(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start).count());
    one_write = one_write ? std::min(one_write, took) : took;
  }

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, std::max<long>(200, one_write * 4 / 5));
  int killed = 0;
  const int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    const std::string& next = round % 2 ? b : a;
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(started[0]);
      const char go = 1;
      if (::write(started[1], &go, 1) != 1) ::_exit(2);
      write_text_file(path, next);
      ::_exit(0);
    }
    ::close(started[1]);
    char go = 0;
    ASSERT_EQ(::read(started[0], &go, 1), 1);
    ::close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;

    const auto now = read_bytes(path);
    ASSERT_TRUE(now.has_value());
    const bool whole = *now == a || *now == b;
    ASSERT_TRUE(whole) << "round " << round << ": the file holds " << now->size() << " bytes";
  }
  // The kills must have landed during writes for the test to mean anything.
  EXPECT_GE(killed, rounds / 2);
}

}  // namespace
}  // namespace marlune
