// The stand-in backend (e2e/stand-ins/backend.mjs) run as a child process for the
// account tests, and a small HTTP helper to read what it received.
#pragma once

#include "account/backend.h"
#include "context/deployment.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace marlune::testing {

// Sends one request to the url and returns the body as text. It is a GET unless post is set, the
// form reset() uses.
inline std::string http_text(const std::string& url, bool post = false) {
  std::string out;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Setting a body, even an empty one, makes libcurl send a POST in place of a GET.
  if (post) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  // The plus sign turns the captureless lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. It must return the full s * n, since libcurl aborts a transfer when
  // the callback reports another count.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return out;
}

class StandInBackend {
 public:
  StandInBackend() {
    // The out pipe carries the child's standard output to the parent, and the in pipe holds the
    // child's standard input open.
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      const std::string script = std::string(MARLUNE_SOURCE_DIR) + "/e2e/stand-ins/backend.mjs";
      ::execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Kept open for the object's whole life, because closing it is the signal that ends the child.
    stdin_ = in[1];
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object.
    // A child that never started node closes its output, so the line is empty and ends in the same
    // throw.
    const auto info = nlohmann::json::parse(line, nullptr, false);
    if (!info.is_object()) throw std::runtime_error("the stand-in backend did not start: " + line);
    url = info["url"];
    elsewhere = info["elsewhere"];
    control = info["control"];
  }
  ~StandInBackend() {
    ::close(stdin_);  // the stand-in ends with its input
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) ::kill(pid_, SIGKILL);
  }

  account::BackendSettings settings() const {
    account::BackendSettings s;
    s.api_url = url;
    s.project_id = std::string(deployment::kBackendProjectId);
    s.allow_http = true;
    return s;
  }

  nlohmann::json requests() const { return nlohmann::json::parse(http_text(control + "/requests")); }
  nlohmann::json strays() const { return nlohmann::json::parse(http_text(control + "/strays")); }
  nlohmann::json files() const { return nlohmann::json::parse(http_text(control + "/files")); }
  void reset() const { http_text(control + "/reset", true); }

  std::string url, elsewhere, control;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// One stand-in for a whole test suite; each test starts from reset().
class WithStandIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { backend_ = new StandInBackend(); }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }
  void SetUp() override { backend_->reset(); }
  // An inline static can be defined in this header even when several test sources include it.
  static inline StandInBackend* backend_ = nullptr;
};

}  // namespace marlune::testing
