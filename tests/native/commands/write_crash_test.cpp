#include "commands/files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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

  // How long a write takes here, to spread the kills over it. The window shrinks
  // whenever a writer finished before its kill, so that load on the machine does
  // not push the kills past the writes.
  long window = 0;
  {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(write_text_file(path, b).is_ok());
    window = long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                      .count());
  }

  std::mt19937 random(12345);
  int cut_short = 0;  // kills that left the writer's temporary file behind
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
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, std::max(200L, window))(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) window = window * 3 / 4;

    const auto now = read_bytes(path);
    ASSERT_TRUE(now.has_value());
    const bool whole = *now == a || *now == b;
    ASSERT_TRUE(whole) << "round " << round << ": the file holds " << now->size() << " bytes";

    // Clear what a killed writer left, so each round starts alike.
    for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
      if (entry.path().filename() == "big.wydoc") continue;
      ++cut_short;
      std::filesystem::remove(entry.path());
    }
  }
  // The kills must have landed in the middle of writes for the test to mean anything.
  EXPECT_GE(cut_short, rounds / 4);
}

}  // namespace
}  // namespace marlune
