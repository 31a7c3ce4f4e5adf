/*
 * Checks the rows that list_directory() gives for a folder: their members, order, paths and file
 * kinds, and which entries are left out. Each test builds real files in its own temporary folder,
 * lists it and compares the JSON or just the names. A folder that cannot be opened must give an
 * error, whereas a single entry that cannot be described or named in UTF-8 is dropped and the rest
 * still listed. Times are set after the contents are written, since writing would change them
 * again.
 */
#include "commands/listing.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace marlune {
namespace {

using testing::TempFolder;
using testing::run_unprivileged;
using testing::write_bytes;

// Sets access and modification time alike. With AT_SYMLINK_NOFOLLOW in flags the time goes to a
// link itself and not to its target. A failed ASSERT here returns from this helper only, and the
// calling test goes on.
void set_mtime(const std::string& path, time_t seconds, long nanoseconds = 0, int flags = 0) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, flags), 0) << path;
}

std::vector<std::string> names_of(const Json& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row["name"].get<std::string>());
  return names;
}

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
Json listing(const std::string& path) {
  const CommandResult r = list_directory(path);
  EXPECT_TRUE(r.is_ok()) << r.error();
  return r.value();
}

TEST(ListDirectory, RowsCarryTheirMembersInDeclarationOrder) {
  TempFolder dir;
  write_bytes(dir / "Report.wydoc", "12345");
  set_mtime(dir / "Report.wydoc", 1'700'000'000, 999'999'999);
  // A folder with a document's extension must still be of kind "folder", with size 0.
  std::filesystem::create_directory(dir / "Plans.wydoc");
  set_mtime(dir / "Plans.wydoc", 1'600'000'000);

  const std::string expected =
      R"([{"name":"Plans.wydoc","path":")" + (dir / "Plans.wydoc") +
      R"(","is_dir":true,"size":0,"modified":1600000000,"kind":"folder"},)"
      R"({"name":"Report.wydoc","path":")" + (dir / "Report.wydoc") +
      R"(","is_dir":false,"size":5,"modified":1700000000,"kind":"lettra"}])";
  EXPECT_EQ(listing(dir.str()).dump(), expected);
}

TEST(ListDirectory, KindByExactExtension) {
  TempFolder dir;
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {
      {"Report.wydoc", "lettra"},    {"Report.WYDOC", "other"},      {"Report.wydoc.bak", "other"},
      {"wydoc", "other"},            {"old.report.wysheet", "tallix"}, {"deck.wypres", "ravelle"},
      {"todo.wynote", "note"},       {"trailing.", "other"},         {"photo.png", "other"},
  };
  // The files all hold the same single byte, so the kind can come only from the name. The text
  // after the last dot decides: "old.report.wysheet" is "tallix", while "Report.wydoc.bak" is
  // "other".
  for (const auto& c : cases) write_bytes(dir / c.name, "x");
  const Json rows = listing(dir.str());
  ASSERT_EQ(rows.size(), std::size(cases));
  for (const auto& c : cases) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Json& r) { return r["name"] == c.name; });
    ASSERT_NE(row, rows.end()) << c.name;
    EXPECT_EQ((*row)["kind"], c.kind) << c.name;
  }
}

TEST(ListDirectory, EmptyAndDotNamesOnly) {
  TempFolder dir;
  EXPECT_EQ(listing(dir.str()).dump(), "[]");
  write_bytes(dir / ".wyrnotes", "");
  std::filesystem::create_directory(dir / ".hidden-folder");
  // Names that begin with a dot are left out, files and folders alike.
  EXPECT_EQ(listing(dir.str()).dump(), "[]");
}

// The expected order was worked out apart from this code (lower-cased names compared
// as UTF-8 bytes, folders first); the folder delivers the names in its own order.
TEST(ListDirectory, SortMatchesAnIndependentOrdering) {
  TempFolder dir;
  const std::vector<std::string> folders = {"Alpha Folder", "Plans.wydoc", "zeta", "\xC3\xA9t\xC3\xA9"};
  // Some literals are split because a hex escape takes in all hex digits that follow: "\x9F" "e"
  // written as one piece would read the e as part of the number.
  const std::vector<std::string> files = {
      "10", "9", "_x", "alpha", "d\xC7\x85", "eclair", "istanbul2", "\xC4\xB0stanbul", "Plan", "Plans",
      "strasse", "Stra\xC3\x9F" "e", "Zebra", "~y", "\xC3\x89" "clair", "\xC7\x85" "emal",
      "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x83", "\xCE\xA9"};
  // The list above is already in the expected order, so the files are made from its end to keep
  // creation order from matching the result by chance.
  for (auto it = files.rbegin(); it != files.rend(); ++it) write_bytes(dir / *it, "");
  for (const auto& f : folders) std::filesystem::create_directory(dir / f);

  // Bytes decide, not numbers or language rules: "10" comes before "9" because '1' is below '9',
  // "_x" (0x5F) comes before the lower-case letters, and "~y" (0x7E) after them. Names starting
  // with é (first byte 0xC3) follow all the ASCII ones.
  const std::vector<std::string> expected = {
      "Alpha Folder", "Plans.wydoc", "zeta", "\xC3\xA9t\xC3\xA9",
      "10", "9", "_x", "alpha", "d\xC7\x85", "eclair",
      "istanbul2",                    // i, s ...
      "\xC4\xB0stanbul",              // i, U+0307 ...
      "Plan", "Plans", "strasse",
      "Stra\xC3\x9F" "e",             // ß sorts after s
      "Zebra", "~y", "\xC3\x89" "clair", "\xC7\x85" "emal",
      "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3",  // ΣΟΦΟΣ ends in a final sigma, before σ
      "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x83",
      "\xCE\xA9"};
  EXPECT_EQ(names_of(listing(dir.str())), expected);
}

TEST(ListDirectory, NamesThatLowerCaseAlikeKeepTheFolderOrder) {
  TempFolder dir;
  for (const char* name : {"b", "A", "a", "B", "c"}) write_bytes(dir / name, "");
  std::vector<std::string> delivered;
  // Reads the raw order after the last file is made, because adding a name could change it. This
  // is the order that equal names must keep.
  DIR* d = ::opendir(dir.str().c_str());
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') delivered.push_back(e->d_name);
  ::closedir(d);
  // Builds what a stable sort would give. If the folder delivers B, a, b, A, c, the groups yield
  // a, A, B, b, c.
  std::vector<std::string> expected;
  for (const char* group : {"a", "b", "c"})
    for (const auto& name : delivered)
      if (std::tolower(name[0]) == group[0]) expected.push_back(name);
  EXPECT_EQ(names_of(listing(dir.str())), expected);
}

TEST(ListDirectory, FolderFirstWhateverTheName) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "zeta");
  write_bytes(dir / "alpha", "");
  EXPECT_EQ(names_of(listing(dir.str())), (std::vector<std::string>{"zeta", "alpha"}));
}

TEST(ListDirectory, LinkToAFolderIsDescribedByItself) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "real");
  write_bytes(dir / "real/inside.wynote", "abc");
  // The target is relative, so it is resolved from the folder that holds the link, and its four
  // letters are the link's size.
  std::filesystem::create_symlink("real", dir / "shortcut");
  set_mtime(dir / "shortcut", 1234, 0, AT_SYMLINK_NOFOLLOW);

  const Json rows = listing(dir.str());
  ASSERT_EQ(names_of(rows), (std::vector<std::string>{"real", "shortcut"}));
  EXPECT_EQ(rows[1]["is_dir"], false);
  EXPECT_EQ(rows[1]["kind"], "other");
  EXPECT_EQ(rows[1]["size"], 4);  // the link's own size: the length of "real"
  EXPECT_EQ(rows[1]["modified"], 1234);

  // Listing through the link lists its target.
  const Json through = listing(dir / "shortcut");
  ASSERT_EQ(through.size(), 1u);
  // The path keeps the link's name and is not resolved to "real".
  EXPECT_EQ(through[0]["path"], dir / "shortcut/inside.wynote");
  EXPECT_EQ(through[0]["size"], 3);
}

TEST(ListDirectory, ModifiedInWholeSecondsNeverBeforeTheEpoch) {
  TempFolder dir;
  // The second case is one nanosecond before the epoch: -1 second plus 999,999,999 nanoseconds.
  // Times before the epoch become 0 instead of wrapping to a huge unsigned number, fractions are
  // cut off, and the last case is beyond a signed 32-bit count of seconds.
  const struct {
    const char* name;
    time_t seconds;
    long nanoseconds;
    std::uint64_t modified;
  } cases[] = {
      {"before", -86'400, 0, 0}, {"just-before", -1, 999'999'999, 0}, {"epoch-fraction", 0, 999'999'900, 0},
      {"one-second", 1, 0, 1},   {"late", 4'102'444'800, 500, 4'102'444'800}};
  for (const auto& c : cases) {
    write_bytes(dir / c.name, "");
    set_mtime(dir / c.name, c.seconds, c.nanoseconds);
  }
  for (const auto& row : listing(dir.str())) {
    // Rows arrive sorted by name and not in the order of the table, so each is matched to its case
    // by name.
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& k) { return row["name"] == k.name; });
    EXPECT_EQ(row["modified"], c->modified) << c->name;
  }
}

TEST(ListDirectory, PathJoinsTheFolderAsGiven) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "sub");
  write_bytes(dir / "sub/file", "");
  // A slash is added only when the folder text does not already end in one. Doubled slashes and
  // ".." stay as given, so the path begins with exactly what the caller passed.
  const struct {
    std::string folder;
    std::string path;
  } cases[] = {
      {dir / "sub", dir / "sub/file"},
      {dir / "sub/", dir / "sub/file"},
      {dir.str() + "//sub//", dir.str() + "//sub//file"},
      {dir / "sub/../sub", dir / "sub/../sub/file"},
  };
  for (const auto& c : cases) {
    const Json rows = listing(c.folder);
    ASSERT_EQ(rows.size(), 1u) << c.folder;
    EXPECT_EQ(rows[0]["path"], c.path);
  }
}

TEST(ListDirectory, NameThatIsNotUtf8IsLeftOutOfTheRowsThatCanBeOpened) {
  TempFolder dir;
  // The byte 0xFF cannot occur in UTF-8, and the folder made next ends in a lead byte with nothing
  // after it. Both entries must be missing from the rows.
  write_bytes(dir / "bad\xFFname.wydoc", "");
  ::mkdir((dir / "sub\xC3").c_str(), 0755);
  // The name a repair would give: a row pointing here would open the wrong file.
  write_bytes(dir / "bad\xEF\xBF\xBDname.wydoc", "");
  const Json rows = listing(dir.str());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "bad\xEF\xBF\xBDname.wydoc");
  EXPECT_EQ(rows[0]["path"], dir / "bad\xEF\xBF\xBDname.wydoc");
  EXPECT_NO_THROW(rows.dump());
}

TEST(ListDirectory, FolderThatCannotBeListedIsAnError) {
  TempFolder dir;
  write_bytes(dir / "file.txt", "");
  std::filesystem::create_symlink("nowhere", dir / "broken");
  // The last path needs its explicit length of 11, or the string would end at the NUL. Passed on
  // as a C string, it would name the existing temporary folder and list that one instead of
  // failing.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "missing", "No such file or directory (os error 2)"},
      {dir / "file.txt", "Not a directory (os error 20)"},
      {dir / "broken", "No such file or directory (os error 2)"},
      {"", "No such file or directory (os error 2)"},
      {dir.str() + std::string("\0/elsewhere", 11), "path contains a NUL byte"},
  };
  for (const auto& c : cases) {
    const CommandResult r = list_directory(c.path);
    ASSERT_FALSE(r.is_ok()) << c.path;
    EXPECT_EQ(r.error(), c.error) << c.path;
  }
}

TEST(ListDirectory, UnreadableFolderIsAccessDenied) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "closed");
  write_bytes(dir / "closed/x", "");
  ::chmod((dir / "closed").c_str(), 0700);
  // Mode 0700 still lets the owner in, so the call has to run without the test's own rights for
  // the denial to show.
  EXPECT_EQ(run_unprivileged([&] { return list_directory(dir / "closed").error(); }),
            "Permission denied (os error 13)");
}

TEST(ListDirectory, EntriesWhoseDataCannotBeReadAreLeftOut) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "names-only");
  write_bytes(dir / "names-only/x", "");
  // Readable names but no search right: nothing about the entries can be read.
  ::chmod((dir / "names-only").c_str(), 0744);
  // The folder opens and its names can be read, so the result is a successful empty list and not
  // an error. The lambda returns the error text on failure, which would then appear in the
  // comparison.
  EXPECT_EQ(run_unprivileged([&] {
              const CommandResult r = list_directory(dir / "names-only");
              return r.is_ok() ? r.value().dump() : r.error();
            }),
            "[]");
}

}  // namespace
}  // namespace marlune
