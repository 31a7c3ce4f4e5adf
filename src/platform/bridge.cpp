// The custom scheme: the embedded pages for every GET, and the command bridge for a
// POST to "/.ipc" from one of our own pages.
#include "platform/app.h"
#include "platform/app_window.h"
#include "platform/main_queue.h"
#include "platform/framework_commands.h"
#include "platform/glib_ptr.h"

#include "commands/envelope.h"

#include <libsoup/soup.h>


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>

namespace marlune::platform {

namespace {

constexpr std::string_view kOrigin = "marlune://app";

void finish(WebKitURISchemeRequest* request, int status, const char* media_type, GBytes* bytes) {
  auto stream = GPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto response = GPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), media_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A response with no body.
void finish_empty(WebKitURISchemeRequest* request, int status) {
  auto empty = GPtr<GBytes>::adopt(g_bytes_new_static("", 0));
  finish(request, status, "text/plain", empty.get());
}

// Bytes that own `text` and free it with themselves: no copy.
template <typename Text>
GPtr<GBytes> bytes_owning(Text text) {
  auto* owned = new Text(std::move(text));
  return GPtr<GBytes>::adopt(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                        [](gpointer data) { delete static_cast<Text*>(data); }, owned));
}

// The response takes the text itself: no copy into the response bytes.
void finish_text(WebKitURISchemeRequest* request, int status, std::string text) {
  finish(request, status, "application/json", bytes_owning(std::move(text)).get());
}

// The grant's refusal; a request refused unread names no command.
std::string refusal(std::string_view name) {
  return name.empty() ? std::string("Command not allowed by ACL") : not_allowed_by_grant(name);
}

// From this size on, a request body is parsed on a worker.
constexpr std::size_t kParseOnWorkerFrom = 1 << 20;

// The two ways back to the page. Each holds what it answers through and lets go of it as
// it answers, on the main thread, whichever thread drops the last copy of the holder.
class SchemeReply {
 public:
  explicit SchemeReply(WebKitURISchemeRequest* request) : request_(GPtr<WebKitURISchemeRequest>::ref(request)) {}
  void send(int status, std::string text) {
    if (!request_) return;
    finish_text(request_.get(), status, std::move(text));
    request_.reset();
  }

 private:
  GPtr<WebKitURISchemeRequest> request_;
};

// The answer's text becomes a string of the page's.
class MessageReply {
 public:
  MessageReply(JSCContext* context, WebKitScriptMessageReply* reply)
      : context_(GPtr<JSCContext>::ref(context)), reply_(GPtr<WebKitScriptMessageReply>::ref(reply)) {}
  void send(std::string text) {
    if (!reply_) return;
    auto value = GPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(context_.get(), bytes_owning(std::move(text)).get()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
    reply_.reset();
    context_.reset();
  }

 private:
  GPtr<JSCContext> context_;
  GPtr<WebKitScriptMessageReply> reply_;
};

// A string property of the page's message, or "" when it is missing or not a string.
std::string string_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return {};
  auto value = GPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  std::string text;
  if (value && jsc_value_is_string(value.get())) {
    auto bytes = GPtr<GBytes>::adopt(jsc_value_to_string_as_bytes(value.get()));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (data) text.assign(data, size);
  }
  return text;
}

// A number property of the page's message, or NaN.
double number_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return std::nan("");
  auto value = GPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  return value && jsc_value_is_number(value.get()) ? jsc_value_to_double(value.get()) : std::nan("");
}

// From this size on, an answer to a script message is fetched over the scheme instead.
constexpr std::size_t kHandOverFrom = 1 << 20;

// At most this many parts to one request (each part is up to a million UTF-16 units).
constexpr double kMostParts = 4096;

// Reads into `body` until the stream ends (answers true) or `body` holds `limit` bytes,
// straight into the text and in growing steps: a saved document can be tens of megabytes.
bool read_body(GInputStream* stream, std::string& body, std::size_t limit) {
  std::size_t step = 64 << 10;
  while (body.size() < limit) {
    const std::size_t used = body.size();
    body.resize(used + step);
    gssize n = g_input_stream_read(stream, body.data() + used, step, nullptr, nullptr);
    body.resize(used + static_cast<std::size_t>(std::max<gssize>(n, 0)));
    if (n <= 0) return true;
    step = std::min<std::size_t>(step * 2, 8 << 20);
  }
  return false;
}

bool starts_with_origin(const char* uri) {
  if (!uri) return false;
  std::string_view text(uri);
  return text.starts_with(kOrigin) && text.size() > kOrigin.size() && text[kOrigin.size()] == '/';
}

// Compared in full whatever differs first, so that timing tells nothing of the key.
bool same_key(std::string_view given, std::string_view key) {
  if (given.size() != key.size() || key.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  return diff == 0;
}

}  // namespace

void App::handle_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (!starts_with_origin(webkit_uri_scheme_request_get_uri(request))) {
    finish_empty(request, 404);
    return;
  }
  if (g_strcmp0(webkit_uri_scheme_request_get_path(request), "/.ipc") == 0) {
    app->serve_command(request);
    return;
  }
  app->serve_asset(request);
}

void App::serve_asset(WebKitURISchemeRequest* request) {
  auto asset = context_.assets.serve(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    finish_empty(request, 404);
    return;
  }
  finish(request, 200, asset->media_type.c_str(), bytes_owning(std::move(asset->bytes)).get());
}

void App::serve_command(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  Window* caller = find(view);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  // Only our own pages, in the top frame of one of our windows, reach any command. The
  // request does not say which frame sent it, and neither our own requests nor a
  // sandboxed frame's no-cors ones carry an Origin: the key, given only to our top
  // frames' scripts, tells. A request that names another origin is refused outright.
  const char* key = headers ? soup_message_headers_get_one(headers, "Marlune-Bridge-Key") : nullptr;
  const bool ours = caller && g_strcmp0(method, "POST") == 0 && starts_with_origin(webkit_web_view_get_uri(caller->view)) &&
                    (!origin || std::string_view(origin) == kOrigin) && key && same_key(key, bridge_key_);

  auto held = std::make_shared<SchemeReply>(request);
  auto finish = [held](int status, std::string text) { held->send(status, std::move(text)); };
  if (!ours) {
    // Refused unread: nothing of a stranger's request is needed to refuse it, and the
    // engine's own body stream ends the program on a Blob body (WebKitGTK 2.50).
    finish(403, envelope_text(CommandResult::fail(refusal({}))));
    return;
  }
  // A large answer to a script message, handed over here once.
  if (const char* wanted = soup_message_headers_get_one(headers, "Marlune-Answer")) {
    Window* window = find(view);
    auto node = window ? window->large_answers.extract(std::strtoull(wanted, nullptr, 10)) : decltype(window->large_answers)::node_type{};
    if (node.empty()) finish(404, envelope_text(CommandResult::fail("invalid command request")));
    else finish(200, std::move(node.mapped()));
    return;
  }
  // The first megabyte is read here; the rest of a larger body on a worker.
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream && !read_body(stream, body, kParseOnWorkerFrom)) {
    answer_bridge_request(view, ours, std::move(body), std::move(finish), stream);
    return;
  }
  if (stream) g_object_unref(stream);
  answer_bridge_request(view, ours, std::move(body), std::move(finish));
}

gboolean App::handle_bridge_message(WebKitUserContentManager* manager, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) {
  auto* app = static_cast<App*>(self);
  WebKitWebView* view = nullptr;
  for (auto& window : app->windows_)
    if (window->view && webkit_web_view_get_user_content_manager(window->view) == manager) view = window->view;

  // The same rule as the scheme's: the handler is there in every frame of the view, so
  // only a message that carries the key our top frames hold is answered.
  const bool ours = view && starts_with_origin(webkit_web_view_get_uri(view)) &&
                    same_key(string_property(message, "key"), app->bridge_key_);
  // A stranger's body is not even read, however large.
  std::string body = ours ? string_property(message, "body") : std::string();

  auto held = std::make_shared<MessageReply>(jsc_value_get_context(message), reply);
  FinishBridge finish = [held, app, view](int, std::string text) {
    App::Window* window = text.size() < kHandOverFrom ? nullptr : app->find(view);
    if (!window) return held->send(std::move(text));
    // A large answer waits for the page to fetch it (see serve_command).
    const std::uint64_t number = ++app->last_large_answer_;
    window->large_answers.emplace(number, std::move(text));
    held->send("answer:" + std::to_string(number));
  };
  if (ours && !std::isnan(number_property(message, "transfer")) && !app->gather_part(*app->find(view), message, body, finish))
    return TRUE;
  app->answer_bridge_request(view, ours, std::move(body), std::move(finish));
  return TRUE;
}

bool App::gather_part(Window& window, JSCValue* message, std::string& body, const FinishBridge& finish) {
  const double transfer = number_property(message, "transfer");
  const double part = number_property(message, "part");
  const double parts = number_property(message, "parts");
  auto whole = [](double x) { return std::isfinite(x) && x == std::floor(x); };
  auto refuse = [&] {
    if (whole(transfer)) window.partial_bodies.erase(static_cast<std::int64_t>(transfer));
    finish(400, envelope_text(CommandResult::fail("invalid command request")));
    return false;
  };
  if (!whole(transfer) || transfer < 1 || transfer > 9e15 || !whole(parts) || parts < 2 || parts > kMostParts ||
      !whole(part) || part < 0 || part >= parts)
    return refuse();
  auto& partial = window.partial_bodies[static_cast<std::int64_t>(transfer)];
  if (part == 0) {
    if (partial.next != 0) return refuse();
    partial.parts = static_cast<int>(parts);
  }
  if (partial.parts != static_cast<int>(parts) || partial.next != static_cast<int>(part)) return refuse();
  partial.text += body;
  if (++partial.next < partial.parts) {
    finish(200, std::string());
    return false;
  }
  body = std::move(partial.text);
  window.partial_bodies.erase(static_cast<std::int64_t>(transfer));
  return true;
}

void App::answer_bridge_request(WebKitWebView* view, bool ours, std::string body, FinishBridge finish,
                                GInputStream* rest) {
  if (!rest && body.size() < kParseOnWorkerFrom) {
    answer_parsed_request(view, ours, parse_bridge_request(body), std::move(finish));
    return;
  }
  // A large body (a document being saved) is read to its end and parsed on a worker, so
  // other windows' calls are not held behind it; the command starts back on the main
  // thread, which also lets go of the stream, as it is WebKit's.
  auto text = std::make_shared<std::string>(std::move(body));
  pool_->post([this, view, ours, text, rest, finish = std::move(finish)]() mutable {
    auto parsed = std::make_shared<std::optional<BridgeRequest>>();
    try {
      if (!rest || read_body(rest, *text, std::numeric_limits<std::size_t>::max())) *parsed = parse_bridge_request(*text);
    } catch (...) {
      // unreadable: answered as any other request that does not parse
    }
    *text = {};
    post_to_main([this, view, ours, parsed, rest, finish = std::move(finish)]() mutable {
      if (rest) g_object_unref(rest);
      answer_parsed_request(view, ours, std::move(*parsed), std::move(finish));
    });
  });
}

void App::answer_parsed_request(WebKitWebView* view, bool ours, std::optional<BridgeRequest> parsed,
                                FinishBridge finish) {
  std::string name;
  Json args = Json::object();
  if (parsed) {
    name = std::move(parsed->name);
    args = std::move(parsed->args);
  }
  // The window may have gone while a large body was parsed.
  Window* caller = find(view);
  if (!ours || !caller) {
    // Every grant entry is for our own pages, and so are our own commands.
    finish(403, envelope_text(CommandResult::fail(refusal(name))));
    return;
  }
  if (name.empty()) {
    finish(400, envelope_text(CommandResult::fail("invalid command request")));
    return;
  }

  // The answer is serialised where it was made, except a large one made on the main
  // thread, which goes to a worker; only the finished text comes back to the main thread.
  WorkerPool* pool = pool_.get();
  auto done = std::make_shared<FinishBridge>(std::move(finish));
  Reply reply = [done, pool](CommandResult result) {
    if (on_main_thread() && !is_large_answer(result)) {
      (*done)(200, envelope_text(result));
      return;
    }
    auto answered = std::make_shared<CommandResult>(std::move(result));
    auto serialise = [done, answered] {
      // On a worker nothing may escape, and the page must still get its answer.
      auto text = std::make_shared<std::string>();
      try {
        *text = envelope_text(*answered);
      } catch (const std::exception& e) {
        *text = envelope_text(CommandResult::fail(e.what()));
      }
      *answered = CommandResult::ok();  // the value is no longer needed: free it here
      post_to_main([done, text] { (*done)(200, std::move(*text)); });
    };
    if (on_main_thread()) pool->post(std::move(serialise));
    else serialise();
  };
  answer_command(name, std::move(args), caller, std::move(reply));
}

void App::answer_command(std::string_view name, Json args, Window* caller, Reply reply) {
  // Whatever a command or a framework service throws is that call's error text: no
  // exception may unwind into WebKit's callback. The call is answered exactly once.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Reply once = [answered, reply = std::move(reply)](CommandResult result) {
    if (!answered->exchange(true)) reply(std::move(result));
  };
  try {
    if (name.starts_with("plugin:")) {
      run_framework_command(*this, *caller, name, args, once);
      return;
    }
    CommandRequest request{std::string(name), std::move(args), caller->label};
    if (!dispatcher_->dispatch(std::move(request), once)) once(CommandResult::fail(command_not_found(name)));
  } catch (const std::exception& e) {
    once(CommandResult::fail(e.what()));
  } catch (...) {
    once(CommandResult::fail(kUnknownFailure));
  }
}

}  // namespace marlune::platform
