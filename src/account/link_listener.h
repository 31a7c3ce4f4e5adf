// The loopback link listener: start_link_callback binds 127.0.0.1 on a port of the
// system's choosing; the web office's page posts the user's token there, and the
// listener sends it to every page as "wyr://link-received".
//
// Every listener runs on one I/O thread of its own, with asynchronous accepts and
// reads, so no worker of the command pool waits on a browser. Connections are served
// side by side, each read whole (the head, then a Content-Length body, within a cap)
// under its own time-out, so an idle or slow client holds up no other. A connection is
// accepted once it has sent something; at most `max_connections` are open at once, and
// past that one is dropped, but never one whose whole request has arrived: answered
// ones go first, then those that sent nothing, then the oldest.
#pragma once

#include "commands/command.h"
#include "commands/watchers.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace marlune::account {

inline constexpr const char* kLinkReceivedEvent = "wyr://link-received";

// The three answers, byte for byte.
inline constexpr std::string_view kPreflightAnswer =
    "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: POST, "
    "OPTIONS\r\nAccess-Control-Allow-Headers: content-type\r\nAccess-Control-Max-Age: 600\r\nConnection: "
    "close\r\n\r\n";
inline constexpr std::string_view kTakenBody = "{\"ok\":true}";
inline constexpr std::string_view kRefusedBody = "{\"ok\":false,\"error\":\"missing jwt\"}";
std::string taken_head();
std::string refused_head();

struct LinkListenerOptions {
  std::chrono::milliseconds deadline{300'000};           // the listener's whole life
  std::chrono::milliseconds connection_timeout{10'000};  // one connection's read and answer
  std::size_t request_cap = 16'384;                      // head and body together
  std::size_t max_connections = 16;                      // served at the same time
};

// "scheme://host[:port]" of a base URL, as a browser writes it in an Origin header.
std::string origin_of_url(std::string_view url);

class LinkListeners {
 public:
  // `web_office_url` names the only origin a token is taken from.
  LinkListeners(std::string web_office_url, EmitFn emit, LinkListenerOptions options = {});
  // Closes every listener still open and joins the I/O thread.
  ~LinkListeners();
  LinkListeners(const LinkListeners&) = delete;
  LinkListeners& operator=(const LinkListeners&) = delete;

  // Binds a new listener; answers its port as a JSON number, or the bind failure's text.
  CommandResult start();

  // Listeners still open (accepting or serving a connection).
  std::size_t open_count() const;

  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace marlune::account
