/*
 * Checks the steps between a page's dialog request and the native file dialog: arguments are
 * parsed into a request, the request becomes a folder, name, filters and default extension, a
 * chosen path is completed with that extension, and filters are rewritten as GTK patterns. Three
 * groups are tables run through parameterised fixtures, with folder lookups answered by a fixed
 * set. The last case closes the dialogs and checks the replies the picker bodies then give.
 */
#include "platform/file_dialogs.h"

#include <gtest/gtest.h>

#include <set>

namespace marlune::platform {

// googletest finds PrintTo by argument-dependent lookup, which would not see it inside the unnamed
// namespace below, as the type is declared outside it.
void PrintTo(const DialogFilter& filter, std::ostream* out) {
  // options_json takes whole options, so the filter is wrapped as their sole entry and read back
  // at index 0.
  DialogOptions options;
  options.filters = {filter};
  *out << options_json(options)["filters"][0].dump();
}

namespace {

// Folders that exist for these cases; nothing touches the disk.
const std::set<std::string> kFolders = {"/home/u/Documents", "/home/u/Documents/Pelmora Marlune", "/"};
// The match is exact: "/home/u/Documents" is a folder here, but the same path with a slash at its
// end is not in the set.
bool is_folder(const std::string& path) { return kFolders.contains(path); }

struct PathCase {
  const char* default_path;
  const char* folder;
  const char* name;
};

// The quotes keep the empty path visible in a failure report, where it prints as "".
void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.default_path << '"'; }

class DefaultPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DefaultPath, SplitsIntoFolderAndProposedName) {
  DialogRequest request{DialogKind::Save, false, false, {}, GetParam().default_path};
  DialogOptions options = dialog_options(request, is_folder);
  EXPECT_EQ(options.folder, GetParam().folder);
  EXPECT_EQ(options.name, GetParam().name);
}

// A known folder is taken whole and proposes no name; a slash at the end has the same effect even
// for Missing, which is_folder denies. Otherwise the part after the last slash is the name, so
// "/Top.txt" gives "/" and "Top.txt". Empty parts, "." and ".." are resolved as well:
// "/home/u//Documents/./Pelmora Marlune/../a.csv" splits as "/home/u/Documents/a.csv" would.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultPath,
    ::testing::Values(
        PathCase{"", "", ""},
        PathCase{"/home/u/Documents/Pelmora Marlune", "/home/u/Documents/Pelmora Marlune", ""},
        PathCase{"/home/u/Documents/Pelmora Marlune/", "/home/u/Documents/Pelmora Marlune", ""},
        PathCase{"/", "/", ""},
        PathCase{"/home/u/Documents/Pelmora Marlune/Untitled document.wydoc", "/home/u/Documents/Pelmora Marlune",
                 "Untitled document.wydoc"},
        PathCase{"Untitled document.wydoc", "", "Untitled document.wydoc"},
        // A title holding "/" names folders of the default path.
        PathCase{"/home/u/Documents/Q1/Q2.wydoc", "/home/u/Documents/Q1", "Q2.wydoc"},
        PathCase{"/home/u//Documents/./Pelmora Marlune/../a.csv", "/home/u/Documents", "a.csv"},
        PathCase{"/home/u/Documents/Missing/", "/home/u/Documents/Missing", ""},
        PathCase{"/Top.txt", "/", "Top.txt"}));

struct TypesCase {
  std::vector<FileType> types;
  std::vector<DialogFilter> filters;
  const char* default_extension;
};

void PrintTo(const TypesCase& c, std::ostream* out) {
  for (const FileType& type : c.types) *out << type.name << ";";
}

class FileTypes : public ::testing::TestWithParam<TypesCase> {};

TEST_P(FileTypes, BecomePatternsAndTheDefaultExtension) {
  DialogOptions options = dialog_options({DialogKind::Save, false, false, GetParam().types, {}}, is_folder);
  EXPECT_EQ(options.filters, GetParam().filters);
  EXPECT_EQ(options.default_extension, GetParam().default_extension);
}

// The default extension is the first extension of the first type: "wydoc" out of four, "txt" for
// the open list. A first type of "*" gives none, even when Text follows it. An empty list of types
// still yields one filter, "*.*", so the dialog has something to show.
INSTANTIATE_TEST_SUITE_P(
    Table, FileTypes,
    ::testing::Values(
        TypesCase{{}, {{"All Files", {"*.*"}}}, ""},
        TypesCase{{{"CSV", {"csv"}}}, {{"CSV", {"*.csv"}}}, "csv"},
        TypesCase{{{"Marlune files", {"wydoc", "wypres", "wysheet", "wynote"}}},
                  {{"Marlune files", {"*.wydoc", "*.wypres", "*.wysheet", "*.wynote"}}},
                  "wydoc"},
        TypesCase{{{"All files", {"*"}}, {"Text", {"txt"}}}, {{"All files", {"*.*"}}, {"Text", {"*.txt"}}}, ""},
        TypesCase{open_files_types(),
                  {{"Documents", {"*.txt", "*.md", "*.html", "*.docx", "*.pdf"}},
                   {"Spreadsheets", {"*.csv", "*.xlsx", "*.xls"}},
                   {"Presentations", {"*.pptx", "*.ppt"}},
                   {"Images", {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif"}},
                   {"All files", {"*.*"}}},
                  "txt"},
        TypesCase{image_types(), {{"Images", {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif", "*.svg"}}}, "png"}));

struct ExtensionCase {
  DialogKind kind;
  const char* default_extension;
  const char* chosen;
  const char* answer;
};

void PrintTo(const ExtensionCase& c, std::ostream* out) {
  *out << (c.kind == DialogKind::Save ? "save " : "open ") << c.default_extension << " \"" << c.chosen << '"';
}

class DefaultExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(DefaultExtension, IsAppendedToASavedNameWithoutOne) {
  DialogOptions options;
  options.kind = GetParam().kind;
  options.default_extension = GetParam().default_extension;
  EXPECT_EQ(with_default_extension(options, GetParam().chosen), GetParam().answer);
}

// Only the last part of the path is searched for an extension: the dot in "v1.2" does not count,
// so Plan still gets ".wydoc". An extension already typed stays, even when it differs from the
// default. An empty choice stays empty rather than becoming ".csv", and an Open answer is left
// alone.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultExtension,
    ::testing::Values(ExtensionCase{DialogKind::Save, "csv", "/d/report", "/d/report.csv"},
                      ExtensionCase{DialogKind::Save, "csv", "/d/report.csv", "/d/report.csv"},
                      ExtensionCase{DialogKind::Save, "csv", "/d/report.txt", "/d/report.txt"},
                      ExtensionCase{DialogKind::Save, "wydoc", "/d/v1.2/Plan", "/d/v1.2/Plan.wydoc"},
                      ExtensionCase{DialogKind::Save, "", "/d/report", "/d/report"},
                      ExtensionCase{DialogKind::Save, "csv", "", ""},
                      ExtensionCase{DialogKind::Open, "txt", "/d/README", "/d/README"}));

TEST(GtkPattern, MatchesEveryFileAndEitherCase) {
  // Read as a glob, "*.*" would demand a dot and miss a name such as README. Letters become pairs
  // that match both cases, while a digit stays as it is.
  EXPECT_EQ(gtk_pattern("*.*"), "*");
  EXPECT_EQ(gtk_pattern("*.jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(gtk_pattern("*.7Z"), "*.7[zZ]");
}

TEST(DialogArguments, TakeThePagesShapes) {
  auto parsed = request_from_args(
      DialogKind::Open, Json::parse(R"({"multiple":true,"directory":false,"defaultPath":"/home/u/a.wydoc",
                                        "filters":[{"name":"Marlune files","extensions":["wydoc","wynote"]}]})"));
  // The streamed message is evaluated only when the assertion fails, so std::get<std::string> is
  // not reached while parsed holds a request.
  ASSERT_TRUE(std::holds_alternative<DialogRequest>(parsed)) << std::get<std::string>(parsed);
  const auto& request = std::get<DialogRequest>(parsed);
  EXPECT_TRUE(request.multiple);
  EXPECT_FALSE(request.directory);
  EXPECT_EQ(request.default_path, "/home/u/a.wydoc");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "Marlune files");
  EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"wydoc", "wynote"}));

  // Absent and null options are the defaults.
  auto bare = request_from_args(DialogKind::Save, Json::parse(R"({"defaultPath":null,"filters":null})"));
  ASSERT_TRUE(std::holds_alternative<DialogRequest>(bare));
  EXPECT_EQ(std::get<DialogRequest>(bare).default_path, "");
  EXPECT_TRUE(std::get<DialogRequest>(bare).filters.empty());
}

TEST(DialogArguments, MistypedOptionsAreArgumentErrors) {
  // Answers "accepted" when parsing succeeds, so an argument let through by mistake shows up as a
  // plain text difference.
  auto error = [](const char* args) {
    auto parsed = request_from_args(DialogKind::Save, Json::parse(args));
    return std::holds_alternative<std::string>(parsed) ? std::get<std::string>(parsed) : std::string("accepted");
  };
  EXPECT_EQ(error(R"({"filters":"csv"})"),
            "invalid args `filters` for command `save`: invalid type: string, expected a sequence");
  EXPECT_EQ(error(R"({"defaultPath":3})"),
            "invalid args `defaultPath` for command `save`: invalid type: number, expected a string");
  // A missing "extensions" key is reported as null, unlike a missing or null "filters", which is
  // allowed.
  EXPECT_EQ(error(R"({"filters":[{"name":"CSV"}]})"),
            "invalid args `filters` for command `save`: invalid type: null, expected a sequence for `extensions`");
  EXPECT_EQ(error(R"({"filters":[{"name":"CSV","extensions":[1]}]})"),
            "invalid args `filters` for command `save`: invalid type: number, expected a string in `extensions`");
}

TEST(Pickers, AnswerChannelClosedOnceDialogsCanNoLongerAnswer) {
  close_file_dialogs();
  CommandBodies bodies;
  // The task runner calls each task at once on this thread, so any reply sent through it arrives
  // before the errors are compared.
  add_picker_bodies(bodies, [](std::function<void()> task) { task(); });
  std::vector<std::string> errors;
  Reply record = [&](CommandResult r) { errors.push_back(r.error()); };
  bodies.pick_open_files(Caller{"main"}, record);
  bodies.pick_save_destination(Caller{"main"}, "a.txt", record);
  bodies.pick_image_data_url(Caller{"main"}, record);
  EXPECT_EQ(errors, std::vector<std::string>(3, "channel closed"));
}

}  // namespace
}  // namespace marlune::platform
