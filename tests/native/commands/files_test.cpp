/*
 * Tests the file commands against real files in temporary folders: reading and writing whole
 * texts, asking whether a path exists, and deleting. Each command answers with a CommandResult,
 * and the tests compare its exact error text as well as what is left on disk afterwards. Reading
 * is strict about UTF-8, size and file type. Writing must leave either the old or the new text,
 * keep modes and links, and clear away only its own leftovers. Paths with a NUL byte are tried on
 * each command, since a C call would cut them short.
 */
#include "commands/files.h"
#include "commands/envelope.h"
#include "commands/pickers.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace marlune {
namespace {

using testing::TempFolder;
using testing::mode_of;
using testing::read_bytes;
using testing::run_unprivileged;
using testing::write_bytes;

const std::string kNotUtf8 = "stream did not contain valid UTF-8";
// The number in parentheses is the Linux errno value, here ENOENT.
const std::string kNoEntry = "No such file or directory (os error 2)";
const std::string kNotDir = "Not a directory (os error 20)";
const std::string kIsDir = "Is a directory (os error 21)";
const std::string kDenied = "Permission denied (os error 13)";
const std::string kNul = "path contains a NUL byte";

// Lists hidden files too, so a forgotten temporary file shows up. The names are sorted because the
// file system returns them in no fixed order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct ReadCase {
  const char* label;
  std::string bytes;
  bool ok;  // else fails with "stream did not contain valid UTF-8"
};

// A text is either returned byte for byte or refused as a whole; nothing is replaced or trimmed.
// The boundary cases come in pairs, such as F4 8F BF BF for U+10FFFF, which is accepted, and F4 90
// 80 80 just above it, which is not.
TEST(ReadTextFile, ContentAsStoredOrUtf8Error) {
  const std::vector<ReadCase> cases = {
      {"ascii", "hello", true},
      {"empty", "", true},
      {"byte-order mark kept", "\xEF\xBB\xBFhi", true},
      {"line endings kept", "a\r\nb\rc\n", true},
      {"NUL byte inside", std::string("a\0b", 3), true},
      {"two, three and four byte forms", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"largest code point", "\xF4\x8F\xBF\xBF", true},
      {"UTF-16 with its mark", std::string("\xFF\xFEh\0i\0", 6), false},
      {"single-byte code page", "caf\xE9", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lone continuation", "abc\x80", false},
      {"cut short at the end", "ab\xE2\x82", false},
      {"bad byte after a long ASCII run", std::string(19, 'x') + "\xFF" + std::string(9, 'y'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    write_bytes(dir / "f.txt", c.bytes);
    const CommandResult r = read_text_file(dir / "f.txt");
    if (c.ok) {
      ASSERT_TRUE(r.is_ok()) << r.error();
      EXPECT_EQ(r.value().get<std::string>(), c.bytes);
    } else {
      ASSERT_FALSE(r.is_ok());
      EXPECT_EQ(r.error(), kNotUtf8);
    }
  }
}

TEST(ReadTextFile, BomIsTheFirstCharacter) {
  TempFolder dir;
  write_bytes(dir / "bom.txt", "\xEF\xBB\xBFtext");
  const CommandResult r = read_text_file(dir / "bom.txt");
  ASSERT_TRUE(r.is_ok());
  // Serialised for the page, the text starts with U+FEFF.
  EXPECT_EQ(r.value().dump(), "\"\xEF\xBB\xBFtext\"");
}

TEST(ReadTextFile, LargeFileWhole) {
  TempFolder dir;
  std::string big;
  // Each line holds a two-byte character and the numbers grow in width, so the characters fall at
  // many different offsets in the file.
  for (int i = 0; big.size() < 3'000'000; ++i) big += "line " + std::to_string(i) + " \xC3\xA9\n";
  write_bytes(dir / "big.txt", big);
  const CommandResult r = read_text_file(dir / "big.txt");
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value().get<std::string>(), big);
}

// Beyond what any document can be, a file is refused before it is read: a read of
// hundreds of megabytes and its answer would hold the page (and the memory) for long.
TEST(ReadTextFile, AFileBeyondTheBoundIsRefusedUnread) {
  TempFolder dir;
  const std::string path = dir / "huge.txt";
  // The file is made just one byte longer than the bound, the smallest size that must be refused.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // Sparse: no disk space is used.
  ASSERT_EQ(::ftruncate(fd, off_t(kMostTextFileBytes) + 1), 0);
  ::close(fd);
  const CommandResult r = read_text_file(path);
  ASSERT_FALSE(r.is_ok());
  EXPECT_EQ(r.error(), "file too large to open as text: more than 576 MiB");
}

// A file within the bound can still make an answer several times its size: each control
// character travels as six bytes. The answer is held to the same bound as the file.
TEST(ReadTextFile, AnAnswerBeyondTheBoundOnceEscapedIsRefused) {
  const struct {
    const char* label;
    char byte;
    std::size_t spelled;  // bytes in the answer's JSON text
  } cases[] = {{"NUL", '\0', 6}, {"quote", '"', 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    // The largest number of characters whose escaped form still fits. With a bound of 576 MiB, or
    // 603,979,776 bytes, that is 100,663,296 NULs; one more would need 603,979,782 bytes.
    const std::size_t fits = kMostTextFileBytes / c.spelled;
    for (const std::size_t count : {fits, fits + 1}) {
      write_bytes(dir / "f.txt", std::string(count, c.byte));
      const CommandResult r = read_text_file(dir / "f.txt");
      if (count == fits) {
        ASSERT_TRUE(r.is_ok()) << r.error();
        // The envelope around the text: {"ok":true,"value":"..."}
        EXPECT_EQ(envelope_text(r).size() - std::string(R"({"ok":true,"value":""})").size(), count * c.spelled);
      } else {
        ASSERT_FALSE(r.is_ok());
        EXPECT_EQ(r.error(), "file too large to open as text: more than 576 MiB once its control characters are escaped");
      }
    }
  }
}

// Each case must give the system's own text for the failure. The empty path is reported as a
// missing file, and a path that goes on below a regular file as "Not a directory".
TEST(ReadTextFile, Errors) {
  TempFolder dir;
  write_bytes(dir / "file.txt", "x");
  std::filesystem::create_directory(dir / "folder");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "missing.txt", kNoEntry},
      {dir / "folder", kIsDir},
      {dir / "file.txt/inner", kNotDir},
      {"", kNoEntry},
      // The part before the NUL names a real file: the path is refused, not cut short.
      {dir / std::string("file.txt\0.bak", 13), kNul},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandResult r = read_text_file(c.path);
    ASSERT_FALSE(r.is_ok());
    EXPECT_EQ(r.error(), c.error);
  }
}

// Both whole-file readers, on what is not a regular file. A pipe with no writer would
// block the caller (the main thread, for read_text_file) until one came.
using WholeFileRead = CommandResult (*)(const std::string&);

// Pairs a name for the test with the reader to run, so both readers face the same files.
class NotARegularFile : public ::testing::TestWithParam<std::pair<const char*, WholeFileRead>> {};

TEST_P(NotARegularFile, IsRefusedAtOnceWithAClearText) {
  TempFolder dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    // Runs on a thread of its own so that this one can give up waiting. The future of std::async
    // waits for its thread when destroyed, so a read that stays blocked has to be freed before the
    // test can return.
    auto pending = std::async(std::launch::async, GetParam().second, path);
    if (pending.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      // Let the blocked open go on, so the test fails instead of hanging.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      pending.wait();
      // The open for writing fails if no reader has the pipe open, and then there is nothing to
      // close.
      if (writer >= 0) ::close(writer);
      FAIL() << "the read blocked";
    }
    const CommandResult r = pending.get();
    ASSERT_FALSE(r.is_ok());
    // The same text for a pipe and for a device, from either reader.
    EXPECT_EQ(r.error(), kNotRegularFileError);
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, NotARegularFile,
                         ::testing::Values(std::pair<const char*, WholeFileRead>{"read_text_file", &read_text_file},
                                           std::pair<const char*, WholeFileRead>{"image_data_url", &image_data_url}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(ReadTextFile, UnreadableFileIsAccessDenied) {
  TempFolder dir;
  write_bytes(dir / "secret.txt", "x");
  ::chmod((dir / "secret.txt").c_str(), 0600);
  // The file's owner may read it under mode 0600, so the read has to run as someone else to be
  // denied.
  EXPECT_EQ(run_unprivileged([&] { return read_text_file(dir / "secret.txt").error(); }), kDenied);
}

// The cases include an empty text, a byte-order mark, a NUL inside and five million bytes, and
// each is read back twice, straight from the disk and through read_text_file.
TEST(WriteTextFile, StoresExactlyTheUtf8Bytes) {
  const std::vector<std::string> contents = {
      "a\nb", "", "\xEF\xBB\xBF" "kept mark", "caf\xC3\xA9 \xF0\x9F\x98\x80", std::string("nul\0inside", 10),
      std::string(5'000'000, 'z')};
  for (const auto& text : contents) {
    SCOPED_TRACE(text.size());
    TempFolder dir;
    const CommandResult r = write_text_file(dir / "doc.wydoc", text);
    ASSERT_TRUE(r.is_ok()) << r.error();
    EXPECT_TRUE(r.value().is_null());
    EXPECT_EQ(read_bytes(dir / "doc.wydoc"), text);
    EXPECT_EQ(read_text_file(dir / "doc.wydoc").value(), text);
    // The folder must hold the document and nothing else, which also catches hidden temporary
    // files.
    EXPECT_EQ(names_in(dir.str()), std::vector<std::string>{"doc.wydoc"}) << "a temporary file was left";
  }
}

TEST(WriteTextFile, CreatesMissingFolders) {
  TempFolder dir;
  const std::string path = dir / "a/b/c/note.wynote";
  ASSERT_TRUE(write_text_file(path, "hi").is_ok());
  EXPECT_EQ(read_bytes(path), "hi");
}

TEST(WriteTextFile, ShorterTextReplacesLongerWhole) {
  TempFolder dir;
  write_bytes(dir / "doc", std::string(10'000, 'L'));
  ASSERT_TRUE(write_text_file(dir / "doc", "short").is_ok());
  // No tail of the 10,000 old bytes may remain behind the five new ones.
  EXPECT_EQ(read_bytes(dir / "doc"), "short");
}

TEST(WriteTextFile, KeepsTheModeOfAnExistingFile) {
  TempFolder dir;
  write_bytes(dir / "private.txt", "old");
  ::chmod((dir / "private.txt").c_str(), 0640);
  ASSERT_TRUE(write_text_file(dir / "private.txt", "new").is_ok());
  // A write that puts a new file in the old one's place has to carry the mode over, or a private
  // document would become readable to others.
  EXPECT_EQ(mode_of(dir / "private.txt"), 0640u);

  // A new file gets the usual mode under the process's umask.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_text_file(dir / "fresh.txt", "x").is_ok());
  ::umask(mask);
  EXPECT_EQ(mode_of(dir / "fresh.txt"), 0644u);
}

TEST(WriteTextFile, WritesThroughALinkAndKeepsTheLink) {
  TempFolder dir;
  write_bytes(dir / "real.txt", "old");
  // The target is relative, so it has to be resolved from the link's folder and not from the
  // working directory.
  std::filesystem::create_symlink("real.txt", dir / "link.txt");
  ASSERT_TRUE(write_text_file(dir / "link.txt", "new").is_ok());
  // A rename onto the link's own path would have put a regular file in its place and left real.txt
  // with the old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(read_bytes(dir / "real.txt"), "new");

  // A dangling link: writing through it creates its target.
  std::filesystem::create_symlink("later.txt", dir / "dangling.txt");
  ASSERT_TRUE(write_text_file(dir / "dangling.txt", "made").is_ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.txt"));
  EXPECT_EQ(read_bytes(dir / "later.txt"), "made");
}

// A temporary file is named after its target: a dot, the file name, a dot, sixteen lowercase
// hexadecimal digits and ".tmp". The names to be kept each miss one part of that, by another
// document's name, letters that are not hexadecimal, or capitals.
TEST(WriteTextFile, RemovesTheStaleTemporaryFilesOfItsTargetOnly) {
  TempFolder dir;
  const std::string stale = dir / ".Plan.wydoc.0123456789abcdef.tmp";  // a killed write's
  const std::string held = dir / ".Plan.wydoc.fedcba9876543210.tmp";   // a write still running
  const std::vector<std::string> kept = {
      dir / ".Other.wydoc.0123456789abcdef.tmp",  // another document's: swept by its own write
      dir / ".Plan.wydoc.notourstemporary.tmp",   // not a name we make
      dir / ".Plan.wydoc.0123456789ABCDEF.tmp",
  };
  for (const auto& path : kept) write_bytes(path, "x");
  write_bytes(stale, std::string(1 << 20, 'x'));
  write_bytes(held, "x");
  // A lock from flock belongs to this opening of the file, so it also stands against an attempt
  // made through another descriptor in the same process.
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // The lock is what tells a running write's file from an abandoned one, since their names have
  // the same form.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  ASSERT_TRUE(write_text_file(dir / "Plan.wydoc", "{}").is_ok());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(held));
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(read_bytes(dir / "Plan.wydoc"), "{}");
  ::close(writer);
}

// Every case fails with its own text, and the checks after the loop show that a failed write has
// no side effects, neither a changed file nor a temporary one.
TEST(WriteTextFile, Errors) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  write_bytes(dir / "folder/inside.txt", "kept");
  write_bytes(dir / "file.txt", "kept");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "folder", kIsDir},
      {dir / "file.txt/below.txt", kNotDir},
      {"", kNoEntry},
      {dir / std::string("file.txt\0x", 10), kNul},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandResult r = write_text_file(c.path, "new");
    ASSERT_FALSE(r.is_ok());
    EXPECT_EQ(r.error(), c.error);
  }
  // Nothing was replaced or created on the way.
  EXPECT_EQ(names_in(dir.str()), (std::vector<std::string>{"file.txt", "folder"}));
  // The folder named as a target must keep its contents as well.
  EXPECT_EQ(names_in(dir / "folder"), std::vector<std::string>{"inside.txt"});
  EXPECT_EQ(read_bytes(dir / "file.txt"), "kept");
}

// The folder is open to all, so the system itself would let another user replace the file. The
// refusal therefore has to come from a check of the file's own mode, 0444.
TEST(WriteTextFile, ReadOnlyFileIsRefusedAndKept) {
  TempFolder dir;
  ::chmod(dir.str().c_str(), 0777);
  write_bytes(dir / "locked.txt", "old");
  ::chmod((dir / "locked.txt").c_str(), 0444);
  // The folder would allow a rename over the file; the file's own mode still decides.
  EXPECT_EQ(run_unprivileged([&] { return write_text_file(dir / "locked.txt", "new").error(); }), kDenied);
  EXPECT_EQ(read_bytes(dir / "locked.txt"), "old");
}

// The reverse of the test above: mode 0666 lets anyone change the file, but 0755 lets only the
// owner add names to the folder.
TEST(WriteTextFile, WritableFileInAReadOnlyFolder) {
  TempFolder dir;
  write_bytes(dir / "shared.txt", "old");
  ::chmod((dir / "shared.txt").c_str(), 0666);
  ::chmod(dir.str().c_str(), 0755);
  // No temporary file can be made next to it, so the file is written in place.
  EXPECT_EQ(run_unprivileged([&] {
              // The result is turned into plain text inside the call, so that a failure shows its
              // error in the comparison.
              const CommandResult r = write_text_file(dir / "shared.txt", "new");
              return r.is_ok() ? std::string("ok") : r.error();
            }),
            "ok");
  EXPECT_EQ(read_bytes(dir / "shared.txt"), "new");
  // A new file there is refused.
  EXPECT_EQ(run_unprivileged([&] { return write_text_file(dir / "new.txt", "x").error(); }), kDenied);
}

// Links are followed, so a link counts as existing only if its target does. Whatever the path, the
// command succeeds and answers true or false; an empty path, a NUL byte or a file used as a folder
// simply gives false.
TEST(FileExists, AnswersForWhatThePathNames) {
  TempFolder dir;
  write_bytes(dir / "file.txt", "x");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("file.txt", dir / "link");
  std::filesystem::create_symlink("gone.txt", dir / "broken");
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {dir / "file.txt", true},
      {dir / "folder", true},
      {dir / "link", true},
      {dir / "broken", false},
      {dir / "missing", false},
      {dir / "file.txt/x", false},
      {"", false},
      {dir / std::string("file.txt\0", 9), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandResult r = file_exists(c.path);
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value(), c.exists);
  }
}

// Each call answers success with null, whether or not something was removed, so only the folder
// listing at the end shows the effect.
TEST(DeleteFile, RemovesFilesAndLinksToFilesOnly) {
  TempFolder dir;
  write_bytes(dir / "plain.txt", "x");
  write_bytes(dir / "readonly.txt", "x");
  ::chmod((dir / "readonly.txt").c_str(), 0444);
  write_bytes(dir / "target.txt", "x");
  std::filesystem::create_symlink("target.txt", dir / "file-link");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("folder", dir / "folder-link");
  std::filesystem::create_symlink("gone", dir / "broken-link");
  write_bytes(dir / "cut.txt", "x");

  for (const std::string& path :
       {dir / "plain.txt", dir / "readonly.txt", dir / "file-link", dir / "folder", dir / "folder-link",
        dir / "broken-link", dir / "missing", std::string(), dir / std::string("cut.txt\0more", 12)}) {
    SCOPED_TRACE(path);
    const CommandResult r = delete_file(path);
    ASSERT_TRUE(r.is_ok());
    EXPECT_TRUE(r.value().is_null());
  }
  // A link to a file and a broken link are removed as links, and target.txt stays. A folder and a
  // link to one are left alone, and so is cut.txt, which the path with the NUL would have hit if
  // cut short.
  EXPECT_EQ(names_in(dir.str()), (std::vector<std::string>{"cut.txt", "folder", "folder-link", "target.txt"}));
}

}  // namespace
}  // namespace marlune
