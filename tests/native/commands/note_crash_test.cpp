#include "commands/files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

constexpr int kNotes = 5;

// One note as the notes screen writes it: compact, with a body of about 2 KB
// whose text repeats the save's number, so a record mixed from two saves shows.
std::string note_record(int note, long save) {
  const std::string stamp = std::to_string(save) + " ";
  std::string body = "<p>";
  while (body.size() < 2048) body += stamp;
  body += "</p>";
  return nlohmann::json{{"id", "dn" + std::to_string(note)},
                        {"title", "Note " + std::to_string(note)},
                        {"body", body},
                        {"updated", save}}
      .dump();
}

// A writer that saves every note over and over is killed at a random moment,
// 200 times: each note file must afterwards be one whole record, old or new.
TEST(NoteFileCrash, KilledNoteEditorLeavesEveryNoteOneWholeRecord) {
  TempFolder dir;
  const auto file_of = [&](int note) { return dir / ("Notes/dn" + std::to_string(note) + ".wynote"); };
  for (int note = 0; note < kNotes; ++note) ASSERT_TRUE(write_text_file(file_of(note), note_record(note, 0)).is_ok());

  std::mt19937 random(2026);
  long next_save = 1;
  for (int round = 0; round < 200; ++round) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const long first = next_save;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(started[0]);
      const char go = 1;
      if (::write(started[1], &go, 1) != 1) ::_exit(2);
      for (long save = first;; ++save) write_text_file(file_of(int(save % kNotes)), note_record(int(save % kNotes), save));
    }
    ::close(started[1]);
    char go = 0;
    ASSERT_EQ(::read(started[0], &go, 1), 1);
    ::close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    for (int note = 0; note < kNotes; ++note) {
      const auto text = read_bytes(file_of(note));
      ASSERT_TRUE(text.has_value()) << "round " << round << ", note " << note;
      const auto parsed = nlohmann::json::parse(*text, nullptr, false);
      ASSERT_FALSE(parsed.is_discarded()) << "round " << round << ": note " << note << " holds " << text->size() << " bytes";
      const long save = parsed.value("updated", -1L);
      ASSERT_EQ(*text, note_record(note, save)) << "round " << round << ", note " << note;
      if (save >= next_save) next_save = save + 1;
    }
    next_save += kNotes;
  }
}

}  // namespace
}  // namespace marlune
