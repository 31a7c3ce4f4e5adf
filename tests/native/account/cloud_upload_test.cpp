#include "account/cloud_upload.h"
#include "stand_in.h"

#include "../commands/temp_folder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marlune::account {
namespace {

using marlune::testing::TempFolder;
using marlune::testing::WithStandIn;
using marlune::testing::write_bytes;

struct IdCase {
  std::string name, id;
};
void PrintTo(const IdCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }
class FileIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(FileIds, AreMadeFromTheNameAlone) { EXPECT_EQ(make_file_id(GetParam().name), GetParam().id); }

INSTANTIATE_TEST_SUITE_P(
    Names, FileIds,
    ::testing::Values(IdCase{"Report 2024.wydoc", "Report-2024.wydoc"},
                      IdCase{"Q3 budget (final).wysheet", "Q3-budget--final-.wysheet"},
                      IdCase{"_budget.txt", "budget.txt"}, IdCase{"..hidden", "hidden"},
                      IdCase{"r\u00e9sum\u00e9.pdf", "r-sum-.pdf"}, IdCase{"\u4e2d\u6587.txt", "txt"},
                      IdCase{"\U0001F600.png", "png"}, IdCase{"___", "f"}, IdCase{"", "f"},
                      IdCase{std::string(40, 'a') + ".txt", std::string(36, 'a')},
                      IdCase{"Plan-B_v2.wynote", "Plan-B_v2.wynote"},
                      IdCase{"bad\xff\xfe.txt", "bad--.txt"}));

struct NameCase {
  std::string path, name;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.path); }
class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, AreTheLastComponent) { EXPECT_EQ(upload_file_name(GetParam().path), GetParam().name); }

INSTANTIATE_TEST_SUITE_P(Paths, FileNames,
                         ::testing::Values(NameCase{"/home/a/Report.wydoc", "Report.wydoc"},
                                           NameCase{"/a/back\\slash.txt", "back\\slash.txt"}, NameCase{"/a/b/", "b"},
                                           NameCase{"/a/b/.", "b"}, NameCase{"/", "file"}, NameCase{"/a/..", "file"},
                                           NameCase{"plain", "plain"}, NameCase{"/x/na\xffme", "na\ufffdme"}));

class CloudUpload : public WithStandIn {
 protected:
  TempFolder folder_;
};

TEST_F(CloudUpload, SendsTheFormAndAnswersTheStoredId) {
  const std::string path = folder_ / "Report 2024.wydoc";
  write_bytes(path, std::string("line one\r\n--not a boundary\r\n\0bytes", 36));
  const CommandResult result = cloud_upload_file(backend_->settings(), " good-token\n", " u-1001 ", path);
  ASSERT_TRUE(result.is_ok()) << result.error();
  EXPECT_EQ(result.value(), "Report-2024.wydoc");

  const auto requests = backend_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "/v1/storage/buckets/hollin/files");
  std::vector<std::string> names;
  for (const auto& h : requests[0]["headers"]) names.push_back(h[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept", "X-Appwrite-Project", "X-Appwrite-JWT", "Content-Type",
                                             "Content-Length"}));
  EXPECT_EQ(requests[0]["headers"][3][1], "good-token");
  EXPECT_EQ(requests[0]["form"], nlohmann::json::parse(R"J([
    ["fileId", "Report-2024.wydoc"],
    ["file", {"filename": "Report 2024.wydoc", "size": 36}],
    ["permissions[]", "read(\"user: u-1001 \")"],
    ["permissions[]", "update(\"user: u-1001 \")"],
    ["permissions[]", "delete(\"user: u-1001 \")"]])J"));
  // One Content-Disposition line per part and no Content-Type.
  EXPECT_EQ(requests[0]["partHeads"], nlohmann::json::parse(R"J([
    "Content-Disposition: form-data; name=\"fileId\"",
    "Content-Disposition: form-data; name=\"file\"; filename=\"Report 2024.wydoc\"",
    "Content-Disposition: form-data; name=\"permissions[]\"",
    "Content-Disposition: form-data; name=\"permissions[]\"",
    "Content-Disposition: form-data; name=\"permissions[]\""])J"));
  const auto files = backend_->files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["text"], std::string("line one\r\n--not a boundary\r\n\0bytes", 36));
}

TEST_F(CloudUpload, ALargeFileIsSentWithoutBeingHeldInMemory) {
  constexpr long kFileBytes = 128l << 20;
  const std::string path = folder_ / "large.bin";
  {
    // Sparse: it reads as zeros and takes no room on the disk.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kFileBytes), 0);
    ::close(fd);
  }
  // The upload runs in a child process, so its peak memory is its own to measure.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const bool ok = cloud_upload_file(backend_->settings(), "good-token", "u-1001", path).is_ok();
    ::getrusage(RUSAGE_SELF, &after);
    const long grown_kb = ok ? after.ru_maxrss - before.ru_maxrss : -1;
    (void)!::write(report[1], &grown_kb, sizeof grown_kb);
    ::_exit(0);
  }
  ::close(report[1]);
  long grown_kb = -2;
  ASSERT_EQ(::read(report[0], &grown_kb, sizeof grown_kb), ssize_t(sizeof grown_kb));
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  ASSERT_GE(grown_kb, 0) << "the upload failed";
  EXPECT_LT(grown_kb, 16 * 1024) << "the upload's peak memory grew by " << grown_kb / 1024 << " MB";
  const auto files = backend_->files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["size"], kFileBytes);
  // sha256 of 128 MiB of zeros
  EXPECT_EQ(files[0]["sha256"], "254bcc3fc4f27172636df4bf32de9f107f620d559b20d760197e452b97453917");
}

TEST_F(CloudUpload, ReplacesAnEarlierCopyOnlyAfterTheBackendSaysTheIdIsTaken) {
  TempFolder other;
  write_bytes(other / "notes.txt", "old");
  write_bytes(folder_ / "notes.txt", "new");
  ASSERT_TRUE(cloud_upload_file(backend_->settings(), "good-token", "u-1001", other / "notes.txt").is_ok());
  const CommandResult result = cloud_upload_file(backend_->settings(), "good-token", "u-1001", folder_ / "notes.txt");
  ASSERT_TRUE(result.is_ok()) << result.error();
  EXPECT_EQ(result.value(), "notes.txt");
  std::vector<std::string> seen;
  for (const auto& r : backend_->requests()) seen.push_back(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
  const std::string files = "/v1/storage/buckets/hollin/files";
  EXPECT_EQ(seen, (std::vector<std::string>{"POST " + files, "POST " + files, "DELETE " + files + "/notes.txt",
                                            "POST " + files}));
  EXPECT_EQ(backend_->files()[0]["text"], "new");
}

TEST_F(CloudUpload, ARefusalDeletesNothing) {
  write_bytes(folder_ / "a.txt", "kept");
  ASSERT_TRUE(cloud_upload_file(backend_->settings(), "good-token", "u-1001", folder_ / "a.txt").is_ok());
  const CommandResult result = cloud_upload_file(backend_->settings(), "expired-token", "u-1001", folder_ / "a.txt");
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.error(), "401 \u2014 upload rejected");
  for (const auto& r : backend_->requests()) EXPECT_NE(r["method"], "DELETE");
  EXPECT_EQ(backend_->files()[0]["text"], "kept");
}

struct StoredNameCase {
  std::string name;         // the local file's name
  std::string stored;       // the name the backend's multipart reader takes from the form
  std::string disposition;  // the file part's header line as sent
};
void PrintTo(const StoredNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }
class CloudUploadNames : public CloudUpload, public ::testing::WithParamInterface<StoredNameCase> {};

TEST_P(CloudUploadNames, AreStoredAsTheFileIsNamed) {
  const auto& c = GetParam();
  write_bytes(folder_ / c.name, "x");
  const CommandResult result = cloud_upload_file(backend_->settings(), "good-token", "u-1001", folder_ / c.name);
  ASSERT_TRUE(result.is_ok()) << result.error();
  EXPECT_EQ(result.value(), make_file_id(c.name));
  const auto request = backend_->requests()[0];
  ASSERT_EQ(request["form"].size(), 5u);
  EXPECT_EQ(request["form"][1][1]["filename"], c.stored);
  EXPECT_EQ(request["partHeads"][1], c.disposition);
  const auto files = backend_->files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["name"], c.stored);
}

std::string disposition(std::string_view quoted) {
  return "Content-Disposition: form-data; name=\"file\"; filename=\"" + std::string(quoted) + "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CloudUploadNames,
    ::testing::Values(
        StoredNameCase{"quote\"d.txt", "quote\"d.txt", disposition(R"(quote\"d.txt)")},
        StoredNameCase{"back\\slash.txt", "back\\slash.txt", disposition(R"(back\\slash.txt)")},
        StoredNameCase{"ends in \\", "ends in \\", disposition(R"(ends in \\)")},
        StoredNameCase{"say \"hi\" \\ r\u00e9sum\u00e9\u4e2d.txt", "say \"hi\" \\ r\u00e9sum\u00e9\u4e2d.txt",
                       disposition(R"(say \"hi\" \\ r)" "\u00e9sum\u00e9\u4e2d.txt")},
        StoredNameCase{"r\u00e9sum\u00e9 \u4e2d\u6587 \U0001F600.pdf", "r\u00e9sum\u00e9 \u4e2d\u6587 \U0001F600.pdf",
                       disposition("r\u00e9sum\u00e9 \u4e2d\u6587 \U0001F600.pdf")},
        StoredNameCase{" two  spaces .txt", " two  spaces .txt", disposition(" two  spaces .txt")},
        StoredNameCase{"semi;colon; filename=x.txt", "semi;colon; filename=x.txt",
                       disposition("semi;colon; filename=x.txt")},
        StoredNameCase{"100%22.txt", "100%22.txt", disposition("100%22.txt")},
        // A header line cannot carry CR or LF: they are sent encoded and cannot end the line.
        StoredNameCase{"two\r\nContent-Type: text-html\r\n.txt", "two%0D%0AContent-Type: text-html%0D%0A.txt",
                       disposition("two%0D%0AContent-Type: text-html%0D%0A.txt")}));

TEST_F(CloudUpload, AFileThatCannotBeReadSendsNothing) {
  const std::string missing = folder_ / "missing.txt";
  EXPECT_EQ(cloud_upload_file(backend_->settings(), "good-token", "u", missing).error(),
            "Can't read " + missing + ": No such file or directory (os error 2)");
  EXPECT_EQ(cloud_upload_file(backend_->settings(), "good-token", "u", folder_.str()).error(),
            "Can't read " + folder_.str() + ": Is a directory (os error 21)");
  const std::string fifo = folder_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(cloud_upload_file(backend_->settings(), "good-token", "u", fifo).error(),
            "Can't read " + fifo + ": not a regular file");
  EXPECT_TRUE(backend_->requests().empty());
}

TEST_F(CloudUpload, ALinkInTheFolderIsNotFollowed) {
  TempFolder outside;
  write_bytes(outside / "id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----");
  const std::string to_file = folder_ / "notes.txt", to_folder = folder_ / "keys";
  ASSERT_EQ(::symlink((outside / "id_ed25519").c_str(), to_file.c_str()), 0);
  ASSERT_EQ(::symlink(outside.str().c_str(), to_folder.c_str()), 0);
  for (const std::string& link : {to_file, to_folder})
    EXPECT_EQ(cloud_upload_file(backend_->settings(), "good-token", "u", link).error(),
              "Can't read " + link + ": a symbolic link is not uploaded");
  EXPECT_TRUE(backend_->requests().empty());
  EXPECT_TRUE(backend_->files().empty());
}

TEST_F(CloudUpload, ATokenWithAControlCharacterSendsNothing) {
  write_bytes(folder_ / "a.txt", "x");
  EXPECT_EQ(cloud_upload_file(backend_->settings(), "good\n-token", "u", folder_ / "a.txt").error(),
            "Upload failed: builder error");
  EXPECT_TRUE(backend_->requests().empty());
}

TEST_F(CloudUpload, NoAnswerIsAFailedUpload) {
  write_bytes(folder_ / "a.txt", "x");
  auto settings = backend_->settings();
  settings.api_url = backend_->elsewhere + "/closed/v1";
  settings.allow_http = false;  // refused before anything is sent
  EXPECT_EQ(cloud_upload_file(settings, "good-token", "u", folder_ / "a.txt").error(),
            "Upload failed: error sending request for url (" + settings.api_url + "/storage/buckets/hollin/files)");
  EXPECT_TRUE(backend_->strays().empty());
}

}  // namespace
}  // namespace marlune::account
