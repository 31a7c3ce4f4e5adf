// What a window may show: our own pages only; see decide_policy.
#include "platform/app.h"

#include "platform/app_window.h"

namespace marlune::platform {

// An address of ours that serves a page: not the bridge, not a script or a picture.
bool AppAccess::is_our_page(const App& app, std::string_view uri) {
  constexpr std::string_view kPages = "marlune://app/";
  if (!uri.starts_with(kPages)) return false;
  std::string_view path = uri.substr(kPages.size() - 1);
  path = path.substr(0, path.find_first_of("?#"));
  if (path == "/.ipc") return false;
  auto key = app.context_.assets.served_key(path);
  return key && media_type_for_key(*key).starts_with("text/html");
}

gboolean AppAccess::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Windows show only our own pages: a navigation elsewhere (another origin, a
      // dropped file's file:// address, about:blank, the bridge's address or a script
      // of ours) is refused and the page stays as it was. The decision does not say
      // which frame navigates (WebKitGTK 4.1), so frames are held to the same rule; a
      // frame refused about:blank keeps its first, equally blank document. Only
      // about:srcdoc, which a srcdoc frame needs, passes: a top frame that loads it
      // anyway is taken back to its page in load_changed.
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      std::string_view uri = webkit_uri_request_get_uri(request);
      auto* window = static_cast<App::Window*>(data);
      if (is_our_page(*window->owner, uri) || uri == "about:srcdoc") return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Windows are never created at run time; links for a new window go to the opener.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace marlune::platform
