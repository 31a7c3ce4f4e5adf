#include "account/link_listener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <mutex>
#include <thread>

namespace marlune::account {
namespace {

// The listener forgets itself on its own thread a moment after its port closes.
bool eventually_closed(const LinkListeners& listeners) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (listeners.open_count() != 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

constexpr const char* kOffice = "https://Office.Example.com";

// The events a listener sent, waited for by the tests.
struct Events {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<std::string, Json>> seen;

  EmitFn emit() {
    return [this](std::string_view name, const Json& payload) {
      std::lock_guard lock(mutex);
      seen.emplace_back(std::string(name), payload);
      changed.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

int connect_to(int port, int family = AF_INET) {
  const int s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int ok;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(std::uint16_t(port));
    a.sin6_addr = in6addr_loopback;
    ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (ok != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

void send_all(int s, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(s, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(std::size_t(n));
  }
}

// Everything until the listener closes the connection (bounded, for a broken listener).
std::string read_to_end(int s) {
  std::string out;
  char buffer[4096];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, std::size_t(n));
  }
  return out;
}

std::string converse(int port, std::string_view request) {
  const int s = connect_to(port);
  if (s < 0) return "<refused>";
  send_all(s, request);
  ::shutdown(s, SHUT_WR);
  std::string answer = read_to_end(s);
  ::close(s);
  return answer;
}

std::string post(std::string_view body, std::string_view origin = kOffice, std::string_view method = "POST") {
  std::string request = std::string(method) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!origin.empty()) request += "Origin: " + std::string(origin) + "\r\n";
  return request + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         std::string(body);
}

// Waits for the port to stop accepting connections.
bool closes(int port) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    const int s = connect_to(port);
    if (s < 0) return true;
    ::close(s);
    std::this_thread::yield();
  }
  return false;
}

const std::string kTaken = taken_head() + std::string(kTakenBody);
const std::string kRefused = refused_head() + std::string(kRefusedBody);

class LinkListener : public ::testing::Test {
 protected:
  int start(LinkListeners& listeners) {
    const CommandResult result = listeners.start();
    EXPECT_TRUE(result.is_ok()) << result.error();
    EXPECT_TRUE(result.value().is_number_integer());
    const int port = result.value().get<int>();
    EXPECT_GT(port, 0);
    EXPECT_LT(port, 65536);
    return port;
  }
  Events events_;
};

TEST_F(LinkListener, AnswersAreByteForByte) {
  EXPECT_EQ(kPreflightAnswer.size(), 196u);
  EXPECT_EQ(kTaken.size(), 133u);
  EXPECT_EQ(kRefused.size(), 165u);
  EXPECT_EQ(kTaken, "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
                    "Content-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}");
}

struct RefusedCase {
  const char* what;
  std::string request;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }
class LinkListenerRefuses : public LinkListener, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LinkListenerRefuses, AndKeepsListening) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  EXPECT_EQ(converse(port, GetParam().request), kRefused);
  EXPECT_EQ(events_.count(), 0u);
  EXPECT_EQ(converse(port, post(R"({"jwt":"after"})")), kTaken);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "after");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LinkListenerRefuses,
    ::testing::Values(RefusedCase{"another origin", post(R"({"jwt":"t"})", "https://evil.example.com")},
                      RefusedCase{"an origin with another port", post(R"({"jwt":"t"})", "https://office.example.com:8443")},
                      RefusedCase{"no origin", post(R"({"jwt":"t"})", "")},
                      RefusedCase{"no body", post("")},
                      RefusedCase{"a body that is not JSON", post("jwt=t")},
                      RefusedCase{"a number", post(R"({"jwt":42})")},
                      RefusedCase{"no member", post(R"({"token":"t"})")},
                      RefusedCase{"an array", post(R"([{"jwt":"t"}])")},
                      RefusedCase{"trailing text", post(R"({"jwt":"t"} x)")},
                      RefusedCase{"lower-case options", "options / HTTP/1.1\r\nOrigin: https://office.example.com\r\n\r\n"},
                      RefusedCase{"chunked", "POST / HTTP/1.1\r\nOrigin: https://office.example.com\r\nTransfer-Encoding: "
                                             "chunked\r\n\r\nf\r\n{\"jwt\":\"t\"}\r\n0\r\n\r\n"},
                      RefusedCase{"a closed connection", ""},
                      RefusedCase{"a 1 MB body", post("{\"jwt\":\"" + std::string(1'000'000, 'x') + "\"}")}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(LinkListener, AnswersThePreflightAndStillTakesAToken) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  EXPECT_EQ(converse(port, "OPTIONS /anything HTTP/1.1\r\nOrigin: https://elsewhere\r\nAccess-Control-Request-Method: "
                           "POST\r\n\r\n"),
            kPreflightAnswer);
  EXPECT_EQ(events_.count(), 0u);
  EXPECT_EQ(converse(port, post(R"({"jwt":"tok\u00e9n\n"})", "  https://OFFICE.example.COM\t", "GET")), kTaken);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].first, "wyr://link-received");
  EXPECT_EQ(events_.seen[0].second, "tok\u00e9n\n");  // decoded, not trimmed
}

TEST_F(LinkListener, TakesTheFirstTokenOnceAndCloses) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  EXPECT_EQ(converse(port, post(R"({"jwt":""})")), kTaken);
  EXPECT_TRUE(closes(port));
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "");
  EXPECT_TRUE(eventually_closed(listeners));
}

TEST_F(LinkListener, IsNotReachableOverIpv6) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  EXPECT_EQ(connect_to(port, AF_INET6), -1);
}

TEST_F(LinkListener, ReadsAHeadAndABodyThatArriveApart) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  const std::string request = post(R"({"jwt":"split"})");
  const auto cut = request.find("\r\n\r\n") + 4;
  const int s = connect_to(port);
  send_all(s, request.substr(0, cut));
  // The listener waits for the rest; the body follows later.
  pollfd p{s, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 200), 0);
  send_all(s, request.substr(cut));
  EXPECT_EQ(read_to_end(s), kTaken);
  ::close(s);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "split");
}

TEST_F(LinkListener, AnIdleClientDoesNotStopTheNext) {
  LinkListeners listeners(kOffice, events_.emit(), {.connection_timeout = std::chrono::milliseconds(300)});
  const int port = start(listeners);
  const int idle = connect_to(port);
  send_all(idle, "POST / HTTP/1.1\r\n");  // and nothing more
  EXPECT_EQ(converse(port, post(R"({"jwt":"next"})")), kTaken);
  EXPECT_EQ(events_.count(), 1u);
  EXPECT_EQ(read_to_end(idle), "");  // dropped without an answer
  ::close(idle);
}

TEST_F(LinkListener, IdleClientsDoNotHoldUpTheToken) {
  LinkListeners listeners(kOffice, events_.emit());
  const int port = start(listeners);
  // More than are served at once, each holding its connection open without a request.
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) {
    const int s = connect_to(port);
    ASSERT_GE(s, 0);
    send_all(s, "POST / HTTP/1.1\r\n");
    idle.push_back(s);
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(converse(port, post(R"({"jwt":"real"})")), kTaken);
  EXPECT_LT(std::chrono::steady_clock::now() - started, LinkListenerOptions{}.connection_timeout);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "real");
  for (const int s : idle) {
    EXPECT_EQ(read_to_end(s), "");  // dropped without an answer
    ::close(s);
  }
}

TEST_F(LinkListener, PastItsBoundDropsTheOldestConnection) {
  LinkListeners listeners(kOffice, events_.emit(), {.max_connections = 2});
  const int port = start(listeners);
  const std::string request = post(R"({"jwt":"second"})");
  const auto cut = request.find("\r\n\r\n");
  const auto started = std::chrono::steady_clock::now();
  const int first = connect_to(port);
  send_all(first, request.substr(0, cut));
  const int second = connect_to(port);
  send_all(second, request.substr(0, cut));
  // A client that has sent nothing waits in the system; this one has begun its request.
  const int third = connect_to(port);
  send_all(third, "POST");
  EXPECT_EQ(read_to_end(first), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, LinkListenerOptions{}.connection_timeout);
  send_all(second, request.substr(cut));
  EXPECT_EQ(read_to_end(second), kTaken);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "second");
  for (const int s : {first, second, third}) ::close(s);
}

// A connection begun without waiting for the listener; -1 when the port refuses it.
int connect_without_waiting(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EINPROGRESS) return s;
  ::close(s);
  return -1;
}

// Local programs connecting in a loop while the browser posts its token: some go at
// once, some hold their connection open with nothing sent, half a head or a request of
// no use. The browser connects before the flood and sends only once the listener has
// dropped connections to stay within its bound. The token is taken every time.
TEST_F(LinkListener, AFloodOfLocalClientsDoesNotKeepTheTokenOut) {
  enum Flood { Leaves, HoldsSilent, HoldsHalfAHead, SendsGarbage };
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    Events events;
    LinkListeners listeners(kOffice, events.emit());
    const int port = start(listeners);
    const int browser = connect_to(port);
    ASSERT_GE(browser, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> dropped{0};  // half heads the listener let go
    std::vector<std::thread> flooders;
    for (int i = 0; i < kThreads; ++i) {
      flooders.emplace_back([&, flood = Flood(i % 4)] {
        std::deque<int> held;
        // Whether the listener has closed the oldest half head held here.
        auto note_dropped = [&] {
          if (flood != HoldsHalfAHead || held.empty()) return;
          pollfd p{held.front(), POLLIN, 0};
          char byte;
          if (::poll(&p, 1, 0) == 1 && ::recv(held.front(), &byte, 1, MSG_DONTWAIT) <= 0) ++dropped;
        };
        while (!stop) {
          const int s = connect_without_waiting(port);
          if (s < 0) continue;  // the port closes once the token is taken
          // A flood faster than the listener takes connections has some wait in the system.
          pollfd p{s, POLLOUT, 0};
          while (!stop && ::poll(&p, 1, 10) == 0) note_dropped();
          int error = 0;
          socklen_t size = sizeof error;
          if (stop || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(s);
            continue;
          }
          if (flood == HoldsHalfAHead) send_all(s, "POST / HTTP/1.1\r\nOrigin: https://office.example.com\r\n");
          if (flood == SendsGarbage) send_all(s, "\x16\x03\x01 not http\r\n\r\n");
          if (flood == Leaves) ::close(s);
          else held.push_back(s);
          note_dropped();
          if (held.size() > 64) {
            ::close(held.front());
            held.pop_front();
          }
        }
        for (const int s : held) ::close(s);
      });
    }
    while (dropped == 0) std::this_thread::yield();
    send_all(browser, post(R"({"jwt":"real"})"));
    ::shutdown(browser, SHUT_WR);
    EXPECT_EQ(read_to_end(browser), kTaken) << "round " << round;
    ::close(browser);
    stop = true;
    for (auto& t : flooders) t.join();
    ASSERT_EQ(events.count(), 1u) << "round " << round;
    EXPECT_EQ(events.seen[0].second, "real");
  }
}

TEST_F(LinkListener, GivesUpSilentlyAtItsDeadline) {
  LinkListeners listeners(kOffice, events_.emit(), {.deadline = std::chrono::milliseconds(300)});
  const int port = start(listeners);
  const int idle = connect_to(port);
  send_all(idle, "POST / HTTP/1.1\r\n");  // and nothing more
  EXPECT_TRUE(closes(port));
  EXPECT_EQ(read_to_end(idle), "");
  ::close(idle);
  EXPECT_EQ(events_.count(), 0u);
  EXPECT_TRUE(eventually_closed(listeners));
}

TEST_F(LinkListener, EachCallHasItsOwnPortAndToken) {
  LinkListeners listeners(kOffice, events_.emit());
  const int first = start(listeners);
  const int second = start(listeners);
  EXPECT_NE(first, second);
  EXPECT_EQ(converse(second, post(R"({"jwt":"two"})")), kTaken);
  EXPECT_EQ(converse(first, post(R"({"jwt":"one"})")), kTaken);
  EXPECT_TRUE(closes(first));
  EXPECT_TRUE(closes(second));
  ASSERT_EQ(events_.count(), 2u);
  EXPECT_EQ(events_.seen[0].second, "two");
  EXPECT_EQ(events_.seen[1].second, "one");
}

TEST_F(LinkListener, ServesARealHttpClient) {
  LinkListeners listeners("http://127.0.0.1:5173/", events_.emit());
  const int port = start(listeners);
  const std::string command = "curl -s -i -X POST -H 'Origin: http://127.0.0.1:5173' -H 'Content-Type: "
                              "application/json' --data '{\"jwt\":\"from-curl\"}' http://127.0.0.1:" +
                              std::to_string(port) + "/ 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  EXPECT_EQ(output, kTaken);
  ASSERT_EQ(events_.count(), 1u);
  EXPECT_EQ(events_.seen[0].second, "from-curl");
}

struct OriginCase {
  std::string url, origin;
};
void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.url; }
class OfficeOrigins : public ::testing::TestWithParam<OriginCase> {};
TEST_P(OfficeOrigins, AreSchemeHostAndNamedPort) { EXPECT_EQ(origin_of_url(GetParam().url), GetParam().origin); }
INSTANTIATE_TEST_SUITE_P(Urls, OfficeOrigins,
                         ::testing::Values(OriginCase{"https://office.pelmora.com", "https://office.pelmora.com"},
                                           OriginCase{"https://office.pelmora.com/app/?x#y", "https://office.pelmora.com"},
                                           OriginCase{"http://127.0.0.1:5173/", "http://127.0.0.1:5173"},
                                           OriginCase{"https://user@host:8443/x", "https://host:8443"}));

}  // namespace
}  // namespace marlune::account
