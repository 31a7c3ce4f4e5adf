#include "account/link_listener.h"

#include "commands/text.h"

#include <asio/ip/tcp.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace marlune::account {

using asio::ip::tcp;

std::string taken_head() {
  return "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(kTakenBody.size()) + "\r\nConnection: close\r\n\r\n";
}

std::string refused_head() {
  return "HTTP/1.1 400 Bad Request\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(kRefusedBody.size()) + "\r\nConnection: close\r\n\r\n";
}

std::string origin_of_url(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  std::string_view authority = url.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(url.substr(0, scheme_end)) + "://" + std::string(authority);
}

namespace {

constexpr std::size_t kDrainCap = 8u << 20;  // what is read and dropped after an answer

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Calls `each(name, value)` for every header line of a head (the request line skipped).
template <typename F>
void for_each_header(std::string_view head, F&& each) {
  bool first = true;
  while (!head.empty()) {
    const auto eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    if (first) {
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    each(trim_blanks(line.substr(0, colon)), trim_blanks(line.substr(colon + 1)));
  }
}

// The body's length as the head announces it: 0 without a Content-Length, nothing when
// the framing is one we do not read (chunked, a bad or doubled length).
std::optional<std::size_t> body_length(std::string_view head) {
  std::optional<std::size_t> length;
  bool bad = false;
  for_each_header(head, [&](std::string_view name, std::string_view value) {
    if (equals_ignoring_case(name, "transfer-encoding")) bad = true;
    if (!equals_ignoring_case(name, "content-length")) return;
    if (value.empty() || value.size() > 12 || !std::all_of(value.begin(), value.end(), [](char c) {
          return c >= '0' && c <= '9';
        })) {
      bad = true;
      return;
    }
    const std::size_t n = std::stoull(std::string(value));
    if (length && *length != n) bad = true;
    length = n;
  });
  if (bad) return std::nullopt;
  return length.value_or(0);
}

std::optional<std::string> token_of(std::string_view body) {
  const Json parsed = parse_bounded_json(body);
  if (!parsed.is_object()) return std::nullopt;
  auto it = parsed.find("jwt");
  if (it == parsed.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Declared so that the listeners still held by pending handlers, destroyed with the
// I/O context, find the counter and the options still alive.
struct LinkListeners::Shared {
  std::atomic<std::size_t> open{0};
  std::string origin;
  EmitFn emit;
  LinkListenerOptions options;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
};

namespace {

class Listener;

// One accepted connection: read whole under its own time-out, answered once, then
// drained until the client closes. Its bytes are read only when they have arrived, never
// waited for inside a read, so the listener can take in what a connection was sent at
// any moment (see Listener::serve).
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Listener> listener, tcp::socket socket);

  void start();
  // Drops the connection without an answer; its pending handlers find it closed.
  void close();
  // Reads what has arrived so far, without waiting; answers once the request is whole or
  // cannot be, else waits for more.
  void take_in();

  bool closed() const { return closed_; }
  bool answered() const { return answered_; }
  // Whether the client has sent anything yet.
  bool heard() const { return answered_ || !request_.empty(); }

 private:
  enum class Progress { More, Whole, Bad };
  void wait_for_bytes();
  Progress progress();
  void answer(bool whole);
  void write(std::array<std::string, 2> answer);
  void drain();

  std::shared_ptr<Listener> listener_;
  LinkListeners::Shared* shared_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  bool closed_ = false;
  bool answered_ = false;
  bool waiting_ = false;  // a wait for bytes is pending
  std::string request_;
  std::size_t head_end_ = std::string::npos;
  std::size_t body_length_ = 0;
  std::size_t drained_ = 0;
  std::array<std::string, 2> answer_;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(LinkListeners::Shared* shared, tcp::acceptor acceptor)
      : shared_(shared), acceptor_(std::move(acceptor)), deadline_(shared_->io) {
    ++shared_->open;
  }
  ~Listener() { --shared_->open; }

  void run() {
    deadline_.expires_after(shared_->options.deadline);
    deadline_.async_wait([self = shared_from_this()](const std::error_code& error) {
      if (!error) self->end(nullptr);
    });
    accept();
  }

  LinkListeners::Shared* shared() const { return shared_; }

  // The first token ends the listener: no further connection is accepted, and the
  // others still open are dropped.
  bool take(const Connection* taker) {
    if (ended_) return false;
    end(taker);
    return true;
  }

 private:
  // Closes the port and every connection but `keep`.
  void end(const Connection* keep) {
    ended_ = true;
    std::error_code ignored;
    acceptor_.close(ignored);
    deadline_.cancel();
    for (auto& weak : connections_)
      if (auto c = weak.lock(); c && c.get() != keep) c->close();
    connections_.clear();
  }

  void accept() {
    if (ended_) return;
    auto socket = std::make_shared<tcp::socket>(shared_->io);
    acceptor_.async_accept(*socket, [self = shared_from_this(), socket](const std::error_code& error) {
      if (self->ended_) return;
      if (error) {
        self->end(nullptr);  // a failed accept ends the listener
        return;
      }
      self->serve(std::move(*socket));
      self->accept();
    });
  }

  // Connections are served side by side, so one that sends nothing holds up no other
  // (and one that has sent nothing is not handed over yet, see start()). Past the bound
  // one is dropped, but never one whose request has come whole: the oldest already
  // answered goes; when none is, each first takes in what it has been sent (a whole
  // request is answered there), then the oldest answered goes, else the oldest that has
  // sent nothing, else the oldest.
  void serve(tcp::socket socket) {
    forget_gone();
    bool taken_in = false;
    while (connections_.size() >= shared_->options.max_connections && !connections_.empty()) {
      auto first = [&](auto pick) {
        return std::find_if(connections_.begin(), connections_.end(), [&](const std::weak_ptr<Connection>& weak) {
          const auto c = weak.lock();
          return !c || pick(*c);
        });
      };
      auto victim = first([](const Connection& c) { return c.answered(); });
      if (victim == connections_.end() && !std::exchange(taken_in, true)) {
        std::vector<std::shared_ptr<Connection>> open;
        for (const auto& weak : connections_)
          if (auto c = weak.lock()) open.push_back(std::move(c));
        for (const auto& c : open) c->take_in();
        if (ended_) return;  // a token came in: the new connection goes with the port
        forget_gone();
        continue;
      }
      if (victim == connections_.end()) victim = first([](const Connection& c) { return !c.heard(); });
      if (victim == connections_.end()) victim = connections_.begin();
      if (auto c = victim->lock()) c->close();
      connections_.erase(victim);
    }
    auto connection = std::make_shared<Connection>(shared_from_this(), std::move(socket));
    connections_.push_back(connection);
    connection->start();
  }

  // Forgets the connections that are closed or gone: only those still open count.
  void forget_gone() {
    std::erase_if(connections_, [](const std::weak_ptr<Connection>& weak) {
      const auto c = weak.lock();
      return !c || c->closed();
    });
  }

  LinkListeners::Shared* shared_;
  tcp::acceptor acceptor_;
  asio::steady_timer deadline_;
  bool ended_ = false;
  std::deque<std::weak_ptr<Connection>> connections_;  // in accept order
};

Connection::Connection(std::shared_ptr<Listener> listener, tcp::socket socket)
    : listener_(std::move(listener)),
      shared_(listener_->shared()),
      socket_(std::move(socket)),
      timer_(shared_->io) {}

void Connection::start() {
  std::error_code ignored;
  socket_.non_blocking(true, ignored);
  timer_.expires_after(shared_->options.connection_timeout);
  timer_.async_wait([self = shared_from_this()](const std::error_code& error) {
    // Too slow: dropped without an answer.
    if (!error) self->close();
  });
  take_in();
}

void Connection::close() {
  if (closed_) return;
  closed_ = true;
  std::error_code ignored;
  socket_.close(ignored);
  timer_.cancel();
}

void Connection::wait_for_bytes() {
  if (waiting_) return;
  waiting_ = true;
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const std::error_code& error) {
    self->waiting_ = false;
    if (self->closed_ || self->answered_) return;
    if (error) return self->answer(false);
    self->take_in();
  });
}

void Connection::take_in() {
  if (closed_ || answered_) return;
  std::array<char, 16'384> chunk;
  for (;;) {
    std::error_code error;
    const std::size_t n = socket_.read_some(asio::buffer(chunk), error);
    if (error == asio::error::would_block || error == asio::error::try_again) return wait_for_bytes();
    if (error) return answer(false);  // closed (or reset) before the request was whole
    request_.append(chunk.data(), n);
    switch (progress()) {
      case Progress::More: break;
      case Progress::Whole: return answer(true);
      case Progress::Bad: return answer(false);
    }
  }
}

// Whether the request is whole, needs more, or cannot be read within the cap.
Connection::Progress Connection::progress() {
  const std::size_t cap = shared_->options.request_cap;
  if (head_end_ == std::string::npos) {
    head_end_ = request_.find("\r\n\r\n");
    if (head_end_ == std::string::npos) return request_.size() >= cap ? Progress::Bad : Progress::More;
    const auto length = body_length(std::string_view(request_).substr(0, head_end_));
    if (!length || head_end_ + 4 + *length > cap) return Progress::Bad;
    body_length_ = *length;
  }
  const std::size_t whole = head_end_ + 4 + body_length_;
  if (request_.size() < whole) return Progress::More;
  request_.resize(whole);
  return Progress::Whole;
}

void Connection::answer(bool whole) {
  answered_ = true;
  const std::string text = to_valid_utf8(request_);
  request_.clear();
  request_.shrink_to_fit();
  if (text.starts_with("OPTIONS ")) return write({std::string(kPreflightAnswer), {}});

  std::optional<std::string> token;
  if (whole) {
    const std::string_view head = std::string_view(text).substr(0, text.find("\r\n\r\n"));
    bool from_office = false;
    for_each_header(head, [&](std::string_view name, std::string_view value) {
      if (equals_ignoring_case(name, "origin") && equals_ignoring_case(value, shared_->origin)) from_office = true;
    });
    if (from_office) token = token_of(std::string_view(text).substr(head.size() + 4));
  }
  if (!token || !listener_->take(this)) return write({refused_head(), std::string(kRefusedBody)});

  try {
    shared_->emit(kLinkReceivedEvent, Json(*token));
  } catch (...) {
    // A failed emit is dropped; the browser still gets its answer.
  }
  write({taken_head(), std::string(kTakenBody)});
}

void Connection::write(std::array<std::string, 2> answer) {
  answer_ = std::move(answer);
  const std::array<asio::const_buffer, 2> buffers = {asio::buffer(answer_[0]), asio::buffer(answer_[1])};
  asio::async_write(socket_, buffers, [self = shared_from_this()](const std::error_code&, std::size_t) {
    if (self->closed_) return;
    std::error_code ignored;
    self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
    self->drain();
  });
}

// Reads what the client still sends until it closes, so closing does not reset the
// connection under the answer it has not read yet.
void Connection::drain() {
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const std::error_code& error) {
    if (self->closed_) return;
    if (error) return self->close();
    std::array<char, 16'384> chunk;
    for (;;) {
      std::error_code read_error;
      const std::size_t n = self->socket_.read_some(asio::buffer(chunk), read_error);
      if (read_error == asio::error::would_block || read_error == asio::error::try_again) return self->drain();
      self->drained_ += n;
      if (read_error || self->drained_ > kDrainCap) return self->close();
    }
  });
}

}  // namespace

LinkListeners::LinkListeners(std::string web_office_url, EmitFn emit, LinkListenerOptions options)
    : shared_(std::make_unique<Shared>()) {
  shared_->origin = origin_of_url(web_office_url);
  shared_->emit = std::move(emit);
  shared_->options = options;
  thread_ = std::thread([shared = shared_.get()] {
    for (;;) {
      try {
        shared->io.run();
        return;
      } catch (...) {
        // A handler that throws (out of memory, say) drops its own listener only.
      }
    }
  });
}

LinkListeners::~LinkListeners() {
  shared_->work.reset();
  shared_->io.stop();
  if (thread_.joinable()) thread_.join();
  // Destroying the context drops the pending handlers, and with them every listener
  // and its sockets.
  shared_.reset();
}

CommandResult LinkListeners::start() {
  std::error_code error;
  tcp::acceptor acceptor(shared_->io);
  const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
  acceptor.open(loopback.protocol(), error);
  if (!error) acceptor.bind(loopback, error);
  // A connection is handed over once its first bytes have come (or after about the
  // connection time-out): local programs that connect and send nothing wait in the
  // system, never in the place of a client that sends its request.
  const int defer = int(std::max<std::chrono::seconds::rep>(
      1, std::chrono::ceil<std::chrono::seconds>(shared_->options.connection_timeout).count()));
  if (!error && ::setsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof defer) != 0)
    error = std::error_code(errno, std::system_category());
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return CommandResult::fail(error.message());
  const tcp::endpoint bound = acceptor.local_endpoint(error);
  if (error) return CommandResult::fail(error.message());
  auto listener = std::make_shared<Listener>(shared_.get(), std::move(acceptor));
  asio::post(shared_->io, [listener] { listener->run(); });
  return CommandResult::ok(bound.port());
}

std::size_t LinkListeners::open_count() const { return shared_->open.load(); }

}  // namespace marlune::account
