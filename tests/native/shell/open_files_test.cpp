/*
 * Checks the record of which window and tab holds which file, so that one file is not open twice.
 * Paths are first reduced to one real path, whatever links or dots they were written with;
 * OpenFiles then maps that path to its holder. claim_open_file joins the two: it either takes the
 * file for the asking tab or brings the holder's window and tab forward. Cases on OpenFiles itself
 * use plain strings, and those on paths and claims use a temporary folder.
 */
#include "shell/open_files.h"

#include "../commands/temp_folder.h"
#include "fake_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace marlune::shell {
namespace {

using marlune::testing::TempFolder;
using marlune::testing::write_bytes;
using testing::FakeApp;

struct RealPathCase {
  const char* name;
  const char* given;   // below the folder
  const char* real;    // below the folder's own real path
};

class RealPath : public ::testing::TestWithParam<RealPathCase> {};

// sheets/Copy.wysheet, a link to it, a link to the folder, and a file not there yet.
TEST_P(RealPath, OneFileHasOnePath) {
  TempFolder folder;
  // The temporary folder may itself lie behind a link, so the expected paths start from its
  // canonical form.
  const std::string root = std::filesystem::canonical(folder.str()).string();
  std::filesystem::create_directories(folder / "sheets/deeper");
  write_bytes(folder / "sheets/Copy.wysheet", "{}");
  std::filesystem::create_symlink(folder / "sheets/Copy.wysheet", folder / "link.wysheet");
  // A relative link target is resolved from the folder that holds the link, so this points to the
  // sheets folder beside it.
  std::filesystem::create_symlink("sheets", folder / "folder-link");
  const auto& c = GetParam();
  EXPECT_EQ(real_path_of(folder / c.given), root + "/" + c.real);
}

// NotThereYet has neither "gone" nor New.wysheet on disk: the link still resolves to sheets,
// "gone/.." cancels out, and the missing file name is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealPath,
    ::testing::Values(RealPathCase{"AsWritten", "sheets/Copy.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"DotDot", "sheets/deeper/../Copy.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"Dots", "./sheets/./Copy.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"DoubleSlash", "sheets//Copy.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"LinkToTheFile", "link.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"ThroughALinkedFolder", "folder-link/Copy.wysheet", "sheets/Copy.wysheet"},
                      RealPathCase{"NotThereYet", "folder-link/gone/../New.wysheet", "sheets/New.wysheet"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealPath, ARelativePathIsTakenFromTheWorkingFolder) {
  TempFolder folder;
  write_bytes(folder / "a.wydoc", "{}");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.str());
  const std::string real = real_path_of("a.wydoc");
  // The working folder belongs to the whole process, so it is put back before the comparison and
  // before the temporary folder goes away.
  std::filesystem::current_path(before);
  EXPECT_EQ(real, std::filesystem::canonical(folder / "a.wydoc").string());
}

TEST(OpenFiles, TheFirstClaimHoldsTheFileForEveryWindow) {
  OpenFiles files;
  // An empty answer means the claim succeeded; otherwise the answer is the tab that already holds
  // the file, and the holder does not change.
  EXPECT_EQ(files.claim("wyr-hollin", "t1", "/d/Copy.wysheet"), std::nullopt);
  EXPECT_EQ(files.claim("wyr-tallix", "t9", "/d/Copy.wysheet"), (OpenTab{"wyr-hollin", "t1"}));
  // Another tab of the same window is no second copy either.
  EXPECT_EQ(files.claim("wyr-hollin", "t2", "/d/Copy.wysheet"), (OpenTab{"wyr-hollin", "t1"}));
  // Asking again for the tab that holds it is no conflict.
  EXPECT_EQ(files.claim("wyr-hollin", "t1", "/d/Copy.wysheet"), std::nullopt);
  EXPECT_EQ(files.claim("wyr-tallix", "t9", "/d/Other.wysheet"), std::nullopt);
}

TEST(OpenFiles, WhatAWindowSaysReplacesWhatItSaidBefore) {
  OpenFiles files;
  files.set("main", {{"t1", "/d/a.wydoc"}, {"t2", "/d/b.wysheet"}});
  files.set("wyr-tallix", {{"t5", "/d/c.wysheet"}});
  EXPECT_EQ(files.holder("/d/b.wysheet"), (OpenTab{"main", "t2"}));
  // The tab of b.wysheet closed, and a claim not yet in a tab is dropped with the rest.
  ASSERT_EQ(files.claim("main", "t3", "/d/new.wydoc"), std::nullopt);
  // set replaces the whole list of one window, so t2 and the claim by t3 both vanish, while the
  // entry of wyr-tallix stays.
  files.set("main", {{"t1", "/d/a.wydoc"}});
  EXPECT_EQ(files.holder("/d/b.wysheet"), std::nullopt);
  EXPECT_EQ(files.holder("/d/new.wydoc"), std::nullopt);
  EXPECT_EQ(files.holder("/d/a.wydoc"), (OpenTab{"main", "t1"}));
  EXPECT_EQ(files.holder("/d/c.wysheet"), (OpenTab{"wyr-tallix", "t5"}));
}

TEST(OpenFiles, AWindowWhosePageWentHoldsNothing) {
  OpenFiles files;
  files.set("wyr-hollin", {{"t1", "/d/a.wydoc"}});
  ASSERT_EQ(files.claim("wyr-hollin", "t2", "/d/b.wydoc"), std::nullopt);
  files.set("wyr-lettra", {{"t7", "/d/c.wydoc"}});
  files.forget("wyr-hollin");
  EXPECT_EQ(files.holder("/d/a.wydoc"), std::nullopt);
  EXPECT_EQ(files.holder("/d/b.wydoc"), std::nullopt);
  // Once the window is forgotten, its file is free for a different window to claim.
  EXPECT_EQ(files.claim("wyr-tallix", "t3", "/d/a.wydoc"), std::nullopt);
  EXPECT_EQ(files.holder("/d/c.wydoc"), (OpenTab{"wyr-lettra", "t7"}));
}

TEST(ClaimOpenFile, AFileShownElsewhereBringsThatWindowAndTabForward) {
  TempFolder folder;
  write_bytes(folder / "Copy.wysheet", "{}");
  std::filesystem::create_symlink(folder / "Copy.wysheet", folder / "link.wysheet");
  FakeApp app;
  app.windows = {{"wyr-hollin", false}, {"wyr-tallix", true}};
  OpenFiles files;
  // Tabs and paths are paired by position: t0 has the empty path and t1 has Copy.wysheet. The path
  // goes through "sub", which does not exist, and the claim below goes through a link, yet both
  // come down to the same real path.
  ASSERT_TRUE(set_open_files(files, "wyr-hollin", {"t0", "t1"}, {"", folder / "sub/../Copy.wysheet"}).is_ok());
  EXPECT_TRUE(app.ops.empty());

  auto answer = claim_open_file(app, files, "wyr-tallix", "t9", folder / "link.wysheet");
  ASSERT_TRUE(answer.is_ok());
  // The answer names the holder, not the asking tab, so the page can tell that its claim was not
  // granted.
  EXPECT_EQ(answer.value(), (Json{{"window", "wyr-hollin"}, {"tab", "t1"}}));
  EXPECT_EQ(app.ops, (std::vector<std::string>{"show wyr-hollin", "unminimise wyr-hollin", "focus wyr-hollin",
                                               R"(emit wyr://show-tab {"window":"wyr-hollin","tab":"t1"})"}));
  EXPECT_TRUE(app.windows["wyr-hollin"]) << "a hidden app window holding the file is shown again";
  // The tab without a path holds nothing.
  EXPECT_EQ(files.holder(""), std::nullopt);
}

TEST(ClaimOpenFile, AFileShownNowhereIsTakenQuietly) {
  TempFolder folder;
  FakeApp app;
  OpenFiles files;
  auto answer = claim_open_file(app, files, "wyr-tallix", "t9", folder / "New.wysheet");
  ASSERT_TRUE(answer.is_ok());
  // A null answer means the asking tab now holds the file. New.wysheet was never written, so a
  // file can be claimed before it exists.
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_TRUE(app.ops.empty());
  EXPECT_EQ(files.holder(real_path_of(folder / "New.wysheet")), (OpenTab{"wyr-tallix", "t9"}));
}

TEST(ClaimOpenFile, BadArgumentsAreRefused) {
  FakeApp app;
  OpenFiles files;
  EXPECT_EQ(claim_open_file(app, files, "main", "t1", "").error(), "the path is empty");
  EXPECT_EQ(set_open_files(files, "main", {"t1", "t2"}, {"/d/a.wydoc"}).error(), "tabs and paths differ in number");
  // The refusal comes before anything is recorded: even t1, which did have a path, holds nothing.
  EXPECT_EQ(files.holder("/d/a.wydoc"), std::nullopt);
}

}  // namespace
}  // namespace marlune::shell
