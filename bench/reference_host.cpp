// The yardstick for the start-up, idle and bridge benchmarks: the least GTK + WebKitGTK
// host that shows the same dist/ over the same custom scheme, one frameless window, one
// view. The engine is set up as the program sets up its windows (acceleration off, the
// document-viewer cache model), so that only what a benchmark measures differs. Its bridge
// answers what the launcher needs to show itself (the onboarding is done, every other
// setting absent) and nothing else; a script message handler "ref" with a reply echoes its
// argument, for the bridge comparison.
//
// Usage: reference_host <dist folder> [label [hidden label...]] (default label: main)
// Each hidden label gets an unmapped window whose view shares the shown view's web process
// and loads its page once the shown page has loaded and had a second to paint, as the
// program keeps its other windows' pages ready.
// With REFERENCE_HOST_SCRIPT naming a file, that script runs in the page once it has
// loaded; what it posts to the handler "report" is printed on stdout and ends the host.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_dist;
constexpr guint kPaintAllowanceMs = 1000;  // as the program waits before loading the rest

std::string page_uri(const std::string& label) { return "marlune://app/index.html?label=" + label; }

WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

struct Hidden {
  std::vector<WebKitWebView*> views;
  std::vector<std::string> labels;
  bool scheduled = false;
};

const char* media_type(const std::string& path) {
  auto ends = [&](const char* s) { return path.ends_with(s); };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".png")) return "image/png";
  if (ends(".json")) return "application/json";
  return "application/octet-stream";
}

void finish(WebKitURISchemeRequest* request, std::string body, const char* type) {
  auto* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  auto* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string request_body(WebKitURISchemeRequest* request) {
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  std::string body;
  if (!in) return body;
  char chunk[16384];
  gssize n;
  while ((n = g_input_stream_read(in, chunk, sizeof chunk, nullptr, nullptr)) > 0) body.append(chunk, std::size_t(n));
  g_object_unref(in);
  return body;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path == "/.ipc") {
    const std::string body = request_body(request);
    std::string answer = R"({"ok":true,"value":null})";
    if (body.find("plugin:store|get") != std::string::npos) {
      answer = body.find("\"onboarded\"") != std::string::npos ? R"({"ok":true,"value":{"present":true,"value":true}})"
                                                               : R"({"ok":true,"value":{"present":false,"value":null}})";
    }
    finish(request, answer, "application/json");
    return;
  }
  if (path.empty() || path == "/") path = "/index.html";
  std::ifstream file(g_dist + path, std::ios::binary);
  if (!file) file.open(g_dist + "/index.html", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  finish(request, bytes.str(), media_type(path));
}

gboolean echo_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("%s\n", text);
  std::fflush(stdout);
  g_free(text);
  gtk_main_quit();
}

void load_hidden_after_first(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* hidden = static_cast<Hidden*>(data);
  if (event != WEBKIT_LOAD_FINISHED || hidden->scheduled) return;
  hidden->scheduled = true;
  g_timeout_add_full(
      G_PRIORITY_LOW, kPaintAllowanceMs,
      [](gpointer data) -> gboolean {
        auto* hidden = static_cast<Hidden*>(data);
        for (std::size_t i = 0; i < hidden->views.size(); i++)
          webkit_web_view_load_uri(hidden->views[i], page_uri(hidden->labels[i]).c_str());
        return G_SOURCE_REMOVE;
      },
      hidden, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: reference_host <dist folder> [label]\n");
    return 2;
  }
  g_dist = argv[1];
  const std::string label = argc > 2 ? argv[2] : "main";
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "marlune", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "marlune");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              "marlune");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const char* core =
      "(function(){var h=window.__MARLUNE__=window.__MARLUNE__||{};"
      "h.label=new URLSearchParams(location.search).get('label')||'';"
      "h.invoke=function(c,a){return fetch('/.ipc',{method:'POST',headers:{'Content-Type':'application/json'},"
      "body:JSON.stringify({cmd:c,args:a===undefined?{}:a})}).then(function(r){return r.json()})"
      ".then(function(e){if(e.ok)return e.value;throw e.error})};})();";
  webkit_user_content_manager_add_script(
      content, webkit_user_script_new(core, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                      nullptr, nullptr));
  g_signal_connect(content, "script-message-with-reply-received::ref", G_CALLBACK(echo_with_reply), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ref", nullptr);
  if (const char* script_path = std::getenv("REFERENCE_HOST_SCRIPT")) {
    std::ifstream file(script_path, std::ios::binary);
    std::ostringstream script;
    script << file.rdbuf();
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(script.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(report), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_role(GTK_WINDOW(window), label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), label == "main" ? 1280 : 1200, label == "main" ? 800 : 780);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitSettings* settings = view_settings();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);

  Hidden hidden;
  for (int i = 3; i < argc; i++) {
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(other), argv[i]);
    gtk_window_set_default_size(GTK_WINDOW(other), 1200, 780);
    gtk_window_set_decorated(GTK_WINDOW(other), FALSE);
    WebKitUserContentManager* other_content = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(
        other_content, webkit_user_script_new(core, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    GtkWidget* other_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, "user-content-manager",
                                                    other_content, "settings", settings, nullptr));
    gtk_container_add(GTK_CONTAINER(other), other_view);
    gtk_widget_show(other_view);
    hidden.views.push_back(WEBKIT_WEB_VIEW(other_view));
    hidden.labels.emplace_back(argv[i]);
  }
  g_object_unref(settings);
  if (!hidden.views.empty()) g_signal_connect(view, "load-changed", G_CALLBACK(load_hidden_after_first), &hidden);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page_uri(label).c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
