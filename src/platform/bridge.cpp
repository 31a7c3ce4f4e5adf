// The custom scheme: the embedded pages for every GET, and the command bridge for a
// POST to "/.ipc" from one of our own pages.
#include "platform/app.h"
#include "platform/app_window.h"
#include "platform/main_queue.h"
#include "platform/services.h"

#include "commands/envelope.h"

#include <libsoup/soup.h>

#include <asio/post.hpp>

#include <atomic>
#include <memory>

namespace marlune::platform {

namespace {

constexpr std::string_view kOrigin = "marlune://app";

void finish(WebKitURISchemeRequest* request, int status, const char* media_type, GBytes* bytes) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, media_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The response takes the text itself: no copy into the response bytes.
void finish_text(WebKitURISchemeRequest* request, int status, std::string text) {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  finish(request, status, "application/json", bytes);
  g_bytes_unref(bytes);
}

void finish_json(WebKitURISchemeRequest* request, int status, const CommandResult& result) {
  finish_text(request, status, envelope_text(result));
}

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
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
    GBytes* empty = g_bytes_new_static("", 0);
    finish(request, 404, "text/plain", empty);
    g_bytes_unref(empty);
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
    GBytes* empty = g_bytes_new_static("", 0);
    finish(request, 404, "text/plain", empty);
    g_bytes_unref(empty);
    return;
  }
  auto* owned = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                             owned);
  finish(request, 200, asset->media_type.c_str(), bytes);
  g_bytes_unref(bytes);
}

void App::serve_command(WebKitURISchemeRequest* request) {
  Window* caller = find(webkit_uri_scheme_request_get_web_view(request));
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);

  std::string body = read_body(request);
  std::optional<BridgeRequest> parsed = parse_bridge_request(body);
  body = {};
  std::string name;
  Json args = Json::object();
  if (parsed) {
    name = std::move(parsed->name);
    args = std::move(parsed->args);
  }

  // Only our own pages, in the top frame of one of our windows, reach any command. The
  // request does not say which frame sent it, and neither our own requests nor a
  // sandboxed frame's no-cors ones carry an Origin: the key, given only to our top
  // frames' scripts, tells. A request that names another origin is refused outright.
  const char* key = headers ? soup_message_headers_get_one(headers, "Marlune-Bridge-Key") : nullptr;
  const bool ours = caller && g_strcmp0(method, "POST") == 0 && starts_with_origin(webkit_web_view_get_uri(caller->view)) &&
                    (!origin || std::string_view(origin) == kOrigin) && key && same_key(key, bridge_key_);
  if (!ours) {
    // Every grant entry is for our own pages, and so are our own commands.
    finish_json(request, 403, CommandResult::fail(not_allowed_by_grant(name)));
    return;
  }
  if (name.empty()) {
    finish_json(request, 400, CommandResult::fail("invalid command request"));
    return;
  }

  g_object_ref(request);
  auto pending = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  // The answer is serialised where it was made, except a large one made on the main
  // thread, which goes to a worker; only the finished text comes back to the main thread.
  asio::thread_pool* pool = pool_.get();
  Reply reply = [pending, pool](CommandResult result) {
    if (on_main_thread() && !is_large_answer(result)) {
      finish_json(pending.get(), 200, result);
      return;
    }
    auto answered = std::make_shared<CommandResult>(std::move(result));
    auto serialise = [pending, answered] {
      // On a worker nothing may escape, and the page must still get its answer.
      auto text = std::make_shared<std::string>();
      try {
        *text = envelope_text(*answered);
      } catch (const std::exception& e) {
        *text = envelope_text(CommandResult::fail(e.what()));
      }
      *answered = CommandResult::ok();  // the value is no longer needed: free it here
      post_to_main([pending, text] { finish_text(pending.get(), 200, std::move(*text)); });
    };
    if (on_main_thread()) asio::post(*pool, std::move(serialise));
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
