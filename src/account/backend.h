// What every backend call shares: the two settings that name the backend, the two
// request headers, one libcurl client per command call, and how a refusal becomes an
// error text.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marlune::account {

struct BackendSettings {
  std::string api_url;     // ends in "/v1", no trailing "/"
  std::string project_id;  // sent as X-Appwrite-Project
  // A connection that cannot be made in this time, or a transfer slower than
  // `low_speed_bytes` per second for `low_speed_time`, fails as "no answer".
  std::chrono::milliseconds connect_timeout{30'000};
  long low_speed_bytes = 1;
  std::chrono::seconds low_speed_time{60};
  // Plain http is accepted only where a test points the backend at a loopback stand-in.
  bool allow_http = false;
  // Set while the program ends: a call under way stops at its next progress tick.
  const std::atomic<bool>* cancel = nullptr;

  // The deployed backend (a test build may point it elsewhere; see deployment_overrides.h).
  static BackendSettings deployed();
};

// The white space of Unicode (White_Space) removed from both ends of valid UTF-8.
std::string trim_unicode_space(std::string_view text);

// The text of a refusal: the status, " — ", then the answer's "message" text when the
// answer is an object holding one, else `fallback`.
std::string refusal_text(long status, std::string_view body_json_or_empty, std::string_view fallback);

struct Answer {
  long status = 0;
  std::string body;
  bool complete = true;  // false: the head came, the body broke off or passed 1 MiB
};

// The client's description of a request that got no answer, e.g. "error sending request
// for url (https://…)" or "builder error".
struct NoAnswer {
  std::string description;
};

using Outcome = std::variant<Answer, NoAnswer>;

enum class Method { Get, Post, Delete };

// A request body of a known length, produced piece by piece as it is sent, so a large
// upload is never held in memory whole.
class BodySource {
 public:
  virtual ~BodySource() = default;
  virtual std::uint64_t size() const = 0;
  // Copies up to `room` bytes of the body from `offset` into `out` and answers how
  // many; 0 before the end, or a negative number, abandons the request.
  virtual std::int64_t read_at(std::uint64_t offset, char* out, std::size_t room) = 0;
};

// One client per command call; its requests run one after the other on the calling thread.
class BackendClient {
 public:
  explicit BackendClient(BackendSettings settings);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // Sends `method` to api_url + `path` with the project header, then the token header,
  // then `extra_headers` ("Name: value"), and `body` when given. Redirects are followed
  // only within the backend's own origin, at most 10 in a row.
  Outcome send(Method method, std::string_view path, std::string_view token,
               const std::vector<std::string>& extra_headers = {}, BodySource* body = nullptr);

  const BackendSettings& settings() const { return settings_; }

 private:
  BackendSettings settings_;
  void* curl_ = nullptr;  // CURL*, kept out of this header
};

}  // namespace marlune::account
