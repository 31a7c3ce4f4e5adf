/*
 * Checks how the user's folders are worked out from HOME, XDG_CONFIG_HOME, the text of
 * user-dirs.dirs and what exists on disk. The fixture gives each of its tests a private home, and
 * a test then writes the folder file and calls user_directories() for the whole answer or
 * default_documents_dir() for the product folder alone. The two treat failure differently: the
 * first leaves an unresolved folder as an empty string, while the second falls back to the home
 * folder and fails when that is missing too. The environment belongs to the whole process, so the
 * old values must be saved before they are changed.
 */
#include "commands/folders.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace marlune {
namespace {

using testing::TempFolder;
using testing::write_bytes;

// Points HOME and XDG_CONFIG_HOME into the test's own folder and puts them back.
class UserFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_home_ = saved("HOME");
    saved_config_ = saved("XDG_CONFIG_HOME");
    home_ = dir_ / "home";
    // The home has to exist on disk, since a missing one is answered as an empty string. The
    // config folder is left for user_dirs() to make, so a test that skips that call runs without a
    // folder file.
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override {
    restore("HOME", saved_home_);
    restore("XDG_CONFIG_HOME", saved_config_);
  }

  // Copies the value into a string, because the pointer from getenv may no longer hold once setenv
  // changes the variable. An unset variable becomes nullopt, which keeps it apart from one set to
  // empty text.
  static std::optional<std::string> saved(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  // Unsets the variable when it was not set before; putting back an empty string would leave it
  // defined.
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }

  // An empty config means the folder that SetUp named in XDG_CONFIG_HOME; a test passes another
  // folder to try a different lookup place.
  void user_dirs(const std::string& text, const std::string& config = "") {
    const std::string folder = config.empty() ? dir_ / "config" : config;
    std::filesystem::create_directories(folder);
    write_bytes(folder + "/user-dirs.dirs", text);
  }

  std::string in_home(const std::string& name) const { return home_ + "/" + name; }

  // The Templates entry is written without a folder on disk, and the answer has no key for it, so
  // it also shows that unrelated entries do no harm.
  void make_standard_folders() {
    for (const char* name : {"Desktop", "Documents", "Downloads", "Pictures", "Videos"})
      std::filesystem::create_directories(in_home(name));
    user_dirs(
        "# written by the desktop's folder tool\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
        "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
  }

  TempFolder dir_;
  std::string home_;
  std::optional<std::string> saved_home_, saved_config_;
};

TEST_F(UserFolders, NormalProfileAnswersEveryFolderInKeyOrder) {
  make_standard_folders();
  const CommandResult r = user_directories();
  ASSERT_TRUE(r.is_ok());
  // The setup makes Documents but not this folder inside it, so finding it at the end shows that
  // user_directories() created it.
  const std::string marlune = in_home("Documents/Pelmora Marlune");
  const std::string expected = R"({"desktop":")" + in_home("Desktop") + R"(","documents":")" + in_home("Documents") +
                               R"(","downloads":")" + in_home("Downloads") + R"(","home":")" + home_ +
                               R"(","marlune":")" + marlune + R"(","pictures":")" + in_home("Pictures") +
                               R"(","videos":")" + in_home("Videos") + R"("})";
  EXPECT_EQ(r.value().dump(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(marlune));
}

TEST_F(UserFolders, FileFormat) {
  const std::string elsewhere = dir_ / "Other Drive/My \"Docs\"";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(in_home("Bilder"));
  // Both picture folders exist, so the answer "Bilder" can come only from the order of the lines
  // and not from "Old" being missing.
  std::filesystem::create_directories(in_home("Old"));
  user_dirs(
      "  # comment\n"
      "\n"
      "XDG_PICTURES_DIR=\"$HOME/Old\"\n"
      "XDG_PICTURES_DIR = \"$HOME/Bilder\"\n"            // a later line wins; blanks around "="
      "XDG_DOCUMENTS_DIR=\"" + (dir_ / "Other Drive/My \\\"Docs\\\"") + "\"\n"  // absolute, escaped quotes
      "XDG_DESKTOP_DIR=\"$HOME/\"\n"                      // the home folder itself
      "XDG_VIDEOS_DIR=\"Videos\"\n"                       // relative: not allowed
      "XDG_DOWNLOAD_DIR=\"$HOMEDownloads\"\n");           // not an expansion
  const Json answer = user_directories().value();
  EXPECT_EQ(answer["pictures"], in_home("Bilder"));
  EXPECT_EQ(answer["documents"], elsewhere);
  EXPECT_EQ(answer["marlune"], elsewhere + "/Pelmora Marlune");
  // The entry "$HOME/" is answered without its trailing slash.
  EXPECT_EQ(answer["desktop"], home_);
  EXPECT_EQ(answer["videos"], "");
  EXPECT_EQ(answer["downloads"], "");
}

TEST_F(UserFolders, ConfigFolderDefaultsToDotConfig) {
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(in_home("Docs"));
  // With XDG_CONFIG_HOME unset, the file is looked for in .config under HOME.
  user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", in_home(".config"));
  EXPECT_EQ(user_directories().value()["documents"], in_home("Docs"));
  EXPECT_EQ(default_documents_dir().value(), in_home("Docs/Pelmora Marlune"));
}

TEST_F(UserFolders, ReadAfreshOnEachCall) {
  make_standard_folders();
  EXPECT_EQ(user_directories().value()["documents"], in_home("Documents"));
  // The old Documents folder stays on disk, so an answer remembered from the first call would
  // still name a real folder and be caught only by this comparison.
  std::filesystem::create_directories(in_home("Moved"));
  user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Moved\"\n");
  EXPECT_EQ(user_directories().value()["documents"], in_home("Moved"));
  EXPECT_EQ(default_documents_dir().value(), in_home("Moved/Pelmora Marlune"));
}

TEST_F(UserFolders, DocumentsMissingOnDisk) {
  user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  const Json answer = user_directories().value();
  EXPECT_EQ(answer["documents"], "");
  EXPECT_EQ(answer["marlune"], "");
  EXPECT_EQ(answer["pictures"], "");
  EXPECT_EQ(answer["home"], home_);
  // These two checks must come before default_documents_dir(), which makes the product folder in
  // the home. They show that user_directories() makes neither the missing Documents folder nor a
  // product folder elsewhere.
  EXPECT_FALSE(std::filesystem::exists(in_home("Documents")));
  EXPECT_FALSE(std::filesystem::exists(in_home("Pelmora Marlune")));

  // The product folder falls back to the home folder, and is made there.
  const CommandResult r = default_documents_dir();
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value(), in_home("Pelmora Marlune"));
  EXPECT_TRUE(std::filesystem::is_directory(in_home("Pelmora Marlune")));
}

TEST_F(UserFolders, NoUserDirsFile) {
  const Json answer = user_directories().value();
  for (const char* key : {"desktop", "documents", "downloads", "marlune", "pictures", "videos"})
    EXPECT_EQ(answer[key], "") << key;
  EXPECT_EQ(answer["home"], home_);
  // Unresolved folders keep their keys: six empty strings plus "home" make seven members.
  EXPECT_EQ(answer.size(), 7u);
}

TEST_F(UserFolders, FileInTheWayOfTheProductFolder) {
  make_standard_folders();
  write_bytes(in_home("Documents/Pelmora Marlune"), "not a folder");
  // The path is answered even though a plain file holds that name, and the file is neither
  // replaced nor reported as an error.
  EXPECT_EQ(user_directories().value()["marlune"], in_home("Documents/Pelmora Marlune"));
  EXPECT_EQ(default_documents_dir().value(), in_home("Documents/Pelmora Marlune"));
  EXPECT_TRUE(std::filesystem::is_regular_file(in_home("Documents/Pelmora Marlune")));
}

TEST_F(UserFolders, DefaultDocumentsDirTwiceIsTheSame) {
  make_standard_folders();
  const Json first = default_documents_dir().value();
  // The file put in between the calls shows that a second call keeps an existing folder along with
  // its contents.
  write_bytes(in_home("Documents/Pelmora Marlune/keep.wydoc"), "{}");
  EXPECT_EQ(default_documents_dir().value(), first);
  EXPECT_EQ(first, in_home("Documents/Pelmora Marlune"));
  EXPECT_TRUE(std::filesystem::exists(in_home("Documents/Pelmora Marlune/keep.wydoc")));
}

TEST_F(UserFolders, AFolderNameThatIsNotUtf8IsAnsweredAsText) {
  // A Latin-1 "é" (0xE9) in the folder's name on disk.
  std::filesystem::create_directories(in_home("Dokumente-\xE9"));
  user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente-\xE9\"\n");
  const CommandResult dirs = user_directories();
  ASSERT_TRUE(dirs.is_ok());
  // The answer becomes the bridge's JSON text; the strict form throws on a raw byte.
  EXPECT_NO_THROW((void)dirs.value().dump());
  // The byte 0xE9 is answered as U+FFFD, whose UTF-8 bytes are EF BF BD. The text can be shown,
  // but it is not the name on disk.
  EXPECT_EQ(dirs.value()["documents"], in_home("Dokumente-\xEF\xBF\xBD"));
  const CommandResult documents = default_documents_dir();
  ASSERT_TRUE(documents.is_ok());
  EXPECT_EQ(documents.value(), in_home("Dokumente-\xEF\xBF\xBD/Pelmora Marlune"));
  // The product folder is still made beside the real name.
  EXPECT_TRUE(std::filesystem::is_directory(in_home("Dokumente-\xE9/Pelmora Marlune")));
}

// No folder file is written and HOME names a missing folder, so neither Documents nor the fallback
// is there. user_directories() still succeeds, with an empty "home".
TEST_F(UserFolders, NothingResolvesIsUnknownPath) {
  ::setenv("HOME", (dir_ / "no-such-home").c_str(), 1);
  const CommandResult r = default_documents_dir();
  ASSERT_FALSE(r.is_ok());
  EXPECT_EQ(r.error(), "unknown path");
  EXPECT_EQ(user_directories().value()["home"], "");
}

TEST(QuickSearchIndex, AnswersAnEmptyArray) {
  const CommandResult r = quick_search_index();
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value().dump(), "[]");
}

}  // namespace
}  // namespace marlune
