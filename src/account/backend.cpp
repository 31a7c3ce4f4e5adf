/*
 * Sends requests to the backend through libcurl and sorts each outcome into an Answer, once a
 * final response head has arrived, or a NoAnswer. BackendClient::send sets up fresh headers and
 * transfer state for each hop, which the callbacks fill or read while curl_easy_perform runs. It
 * follows redirects itself, so that each target is compared with the origin of api_url before the
 * token goes out again. The requests of a client share one curl handle, so they must not overlap.
 */
#include "account/backend.h"

#include "commands/command.h"
#include "context/deployment.h"
#include "context/deployment_overrides.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

namespace marlune::account {

namespace {

static_assert(deployment::kBackendApiUrl.starts_with("https://"), "the deployed backend is reached over https only");

void global_init() {
  // curl_global_init is not thread-safe in every libcurl this may meet: once, first.
  static std::once_flag once;
  // Threads that arrive during the first call wait here until it has finished.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Decodes one character of valid UTF-8 at `i`; answers its length.
std::size_t next_char(std::string_view s, std::size_t i, std::uint32_t* cp) {
  // The lead byte alone gives the length. E2 80 89 has length 3 and decodes to 0x2009: 2, then 0,
  // then 9, joined six bits at a time.
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text counts as a single byte, so the loop below never
  // reads past it.
  if (i + len > s.size()) len = 1;
  std::uint32_t value = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *cp = value;
  return len;
}

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

// What HTTP allows in a header value: no control character but the tab.
bool header_value_allowed(std::string_view value) {
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test; the
    // cast keeps UTF-8 values allowed.
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Gives an empty string when the part is absent. libcurl allocates the value, so it is copied and
// then freed with curl_free.
std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value) return {};
  std::string out(value);
  curl_free(value);
  return out;
}

struct UrlHandle {
  CURLU* url = curl_url();
  ~UrlHandle() { curl_url_cleanup(url); }
};

std::optional<Origin> origin_of(const std::string& text) {
  UrlHandle h;
  if (!h.url || curl_url_set(h.url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return Origin{lower(url_part(h.url, CURLUPART_SCHEME)), lower(url_part(h.url, CURLUPART_HOST)),
                url_part(h.url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

// `location` resolved against `base`, or nothing when it is no URL.
std::optional<std::string> resolve(const std::string& base, const std::string& location) {
  UrlHandle h;
  if (!h.url || curl_url_set(h.url, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(h.url, CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return std::nullopt;
  std::string out = url_part(h.url, CURLUPART_URL);
  if (out.empty()) return std::nullopt;
  return out;
}

// What the callbacks gather during one hop. send() makes a new one each time, so no status,
// location or body carries over to the next.
struct Exchange {
  long status = 0;
  bool head_done = false;  // the final (non-1xx) head has arrived
  std::string location;
  std::string body;
};

// libcurl calls this once for each header line, and for interim 1xx heads as well as the final
// one.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A status line begins a new head, so a location from an earlier head of the same transfer is
    // dropped.
    x.location.clear();
    const auto space = line.find(' ');
    // Takes the three characters after the first space: "HTTP/1.1 404 Not Found" gives 404.
    // Without a space the status is 0.
    x.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
  } else if (line == "\r\n" || line == "\n") {
    // A blank line ends a head. After a 103 the flag stays false, and the 200 that follows sets
    // it.
    if (x.status >= 200 || x.status < 100) x.head_done = true;
  } else if (line.size() > 9 && lower(std::string(line.substr(0, 9))) == "location:") {
    // 9 is the length of "location:". The name is compared in lower case because header names
    // ignore case.
    std::string_view value = line.substr(9);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    x.location = std::string(value);
  }
  // Any other count would make libcurl fail the transfer.
  return size * count;
}

// An answer of the backend is a few hundred bytes; one past this is not read on, so a
// body without end cannot take the program's memory.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  // The stored body never exceeds the limit, so the subtraction cannot wrap, and exactly 1 MiB is
  // still accepted. The head is already in by then, so send() reports an incomplete Answer, not a
  // NoAnswer.
  if (size * count > kMaxAnswerBytes - x.body.size()) return 0;  // libcurl ends the transfer
  x.body.append(data, size * count);
  return size * count;
}

// The request body's read position; every request made from the body starts at 0.
struct Upload {
  // Borrowed from the caller of send(); null when there is no body, and then on_read and on_seek
  // are not installed.
  BodySource* source = nullptr;
  std::uint64_t offset = 0;
};

std::size_t on_read(char* out, std::size_t size, std::size_t count, void* user) {
  auto& upload = *static_cast<Upload*>(user);
  const std::uint64_t left = upload.source->size() - upload.offset;
  // Zero tells libcurl that the body is finished.
  if (left == 0) return 0;
  const std::size_t room = std::size_t(std::min<std::uint64_t>(left, size * count));
  const std::int64_t n = upload.source->read_at(upload.offset, out, room);
  // A zero from the source before the end would look like a finished body, shorter than the
  // announced length, so it aborts the transfer just as an error does.
  if (n <= 0) return CURL_READFUNC_ABORT;
  upload.offset += std::uint64_t(n);
  return std::size_t(n);
}

// libcurl rewinds the body when it has to send it again on a fresh connection.
int on_seek(void* user, curl_off_t offset, int origin) {
  auto& upload = *static_cast<Upload*>(user);
  // Positions from 0 up to and including the size are accepted; a larger one would make the
  // subtraction in on_read wrap.
  if (origin != SEEK_SET || offset < 0 || std::uint64_t(offset) > upload.source->size()) return CURL_SEEKFUNC_CANTSEEK;
  upload.offset = std::uint64_t(offset);
  return CURL_SEEKFUNC_OK;
}

// A nonzero result makes libcurl abort the transfer. A null flag means the call cannot be
// cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

// libcurl copies each line but not the finished list, so this object has to outlive the transfer
// that uses it.
struct HeaderList {
  curl_slist* list = nullptr;
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
  ~HeaderList() { curl_slist_free_all(list); }
};

// "Name: value", or "Name;" for an empty value (curl drops "Name:" altogether).
std::string header_line(std::string_view name, std::string_view value) {
  if (value.empty()) return std::string(name) + ";";
  return std::string(name) + ": " + std::string(value);
}

// Other 3xx statuses, such as 304, go back to the caller as plain answers.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

constexpr int kMaxRedirects = 10;

}  // namespace

BackendSettings BackendSettings::deployed() {
  BackendSettings settings;
  settings.api_url = deployment::backend_api_url();
  settings.project_id = std::string(deployment::kBackendProjectId);
#ifdef MARLUNE_TESTING
  settings.allow_http = true;
#endif
  return settings;
}

std::string trim_unicode_space(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    std::uint32_t cp;
    const std::size_t len = next_char(text, begin, &cp);
    if (!is_white_space(cp)) break;
    begin += len;
  }
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a character is removed
    // whole. For a trailing C2 A0, start moves from A0 to C2 and both bytes go.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::uint32_t cp;
    next_char(text, start, &cp);
    if (!is_white_space(cp)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string refusal_text(long status, std::string_view body, std::string_view fallback) {
  std::string message(fallback);
  const auto parsed = parse_bounded_json(body);
  // A body that does not parse to an object leaves the fallback in place.
  if (parsed.is_object()) {
    auto it = parsed.find("message");
    if (it != parsed.end() && it->is_string()) message = it->get<std::string>();
  }
  return std::to_string(status) + " \u2014 " + message;
}

BackendClient::BackendClient(BackendSettings settings) : settings_(std::move(settings)) {
  // Has to come before curl_easy_init, which would otherwise run the global setup itself,
  // unguarded. If no handle can be made, curl_ stays null and send() answers "builder error".
  global_init();
  curl_ = curl_easy_init();
}

BackendClient::~BackendClient() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

Outcome BackendClient::send(Method method, std::string_view path, std::string_view token,
                            const std::vector<std::string>& extra_headers, BodySource* body) {
  // A value HTTP does not allow would break the request head, or smuggle another
  // header: nothing is sent.
  if (!header_value_allowed(token) || !header_value_allowed(settings_.project_id)) return NoAnswer{"builder error"};
  for (const auto& line : extra_headers)
    if (!header_value_allowed(line)) return NoAnswer{"builder error"};
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl) return NoAnswer{"builder error"};

  // Taken once from the configured URL, not from the previous hop, so a chain of redirects cannot
  // drift to another origin step by step.
  const auto home = origin_of(settings_.api_url);
  std::string url = settings_.api_url + std::string(path);
  bool with_body = body != nullptr;
  for (int redirects = 0;; ++redirects) {
    HeaderList headers;
    headers.add(header_line("X-Appwrite-Project", settings_.project_id));
    headers.add(header_line("X-Appwrite-JWT", token));
    if (with_body)
      for (const auto& line : extra_headers) headers.add(line);
    // libcurl would otherwise wait for "100 Continue" before a large body.
    headers.add("Expect:");

    Exchange x;
    Upload upload{body, 0};
    // Clears the options of the previous request, such as a DELETE verb or pointers to an Exchange
    // that is gone, but keeps open connections for reuse. Each option must therefore be set again
    // below.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, settings_.allow_http ? "http,https" : "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which does not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings_.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings_.low_speed_time.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
    // libcurl calls the progress function, and with it the cancel check, only when this is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(settings_.cancel));
    switch (method) {
      case Method::Get: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
      // Replaces only the verb; the request otherwise runs like a GET, without a body.
      case Method::Delete: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
      case Method::Post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        if (with_body) {
          // Read as it is sent; the length is known, so it goes out with a Content-Length.
          curl_easy_setopt(curl, CURLOPT_READFUNCTION, &on_read);
          curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
          curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &on_seek);
          curl_easy_setopt(curl, CURLOPT_SEEKDATA, &upload);
          curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        } else {
          // Without explicit empty fields libcurl would take the body from its read callback,
          // which by default reads stdin.
          curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
          curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        }
        break;
    }

    const CURLcode code = curl_easy_perform(curl);
    // Tested before the curl code: a transfer that fails after its head still has a status to
    // report, one that fails earlier has none.
    if (!x.head_done) return NoAnswer{"error sending request for url (" + url + ")"};
    if (code != CURLE_OK) {
      // The head came, the body did not come whole: an answer nobody can read.
      return Answer{x.status, {}, false};
    }
    // A redirect without a Location cannot be followed and is returned as an ordinary answer.
    if (!is_redirect(x.status) || x.location.empty()) return Answer{x.status, std::move(x.body), true};

    // redirects counts the hops already followed. With 10 behind it, one more redirect gives 11 >
    // 10 and ends the call.
    if (redirects + 1 > kMaxRedirects) return NoAnswer{"error following redirect for url (" + url + ")"};
    const auto next = resolve(url, x.location);
    const auto next_origin = next ? origin_of(*next) : std::nullopt;
    // The token goes to the backend's own origin only.
    if (!next || !home || !next_origin || *next_origin != *home)
      return NoAnswer{"error following redirect to another origin for url (" + url + ")"};
    url = *next;
    // A 303 turns the next request into a GET, and so does a 301 or 302 after a POST or DELETE;
    // the body and the extra headers describing it are dropped together. A 307 or 308 keeps both,
    // and the body is sent again from offset 0.
    if (x.status == 303 || ((x.status == 301 || x.status == 302) && method != Method::Get)) {
      method = Method::Get;
      with_body = false;
    }
  }
}

}  // namespace marlune::account
