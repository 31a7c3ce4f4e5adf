// Owning pointers for GLib, GObject and WebKit objects: each holds one reference and
// drops it when it goes, so no path forgets an unref and none unrefs twice.
#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace marlune::platform {

// How a type is referenced and released; GObjects by default.
template <typename T>
struct GRef {
  static T* ref(T* p) { return static_cast<T*>(g_object_ref(p)); }
  static void unref(T* p) { g_object_unref(p); }
};
template <>
struct GRef<GBytes> {
  static GBytes* ref(GBytes* p) { return g_bytes_ref(p); }
  static void unref(GBytes* p) { g_bytes_unref(p); }
};
template <>
struct GRef<WebKitUserScript> {
  static WebKitUserScript* ref(WebKitUserScript* p) { return webkit_user_script_ref(p); }
  static void unref(WebKitUserScript* p) { webkit_user_script_unref(p); }
};
template <>
struct GRef<WebKitScriptMessageReply> {
  static WebKitScriptMessageReply* ref(WebKitScriptMessageReply* p) { return webkit_script_message_reply_ref(p); }
  static void unref(WebKitScriptMessageReply* p) { webkit_script_message_reply_unref(p); }
};
template <>
struct GRef<WebKitScriptDialog> {
  static WebKitScriptDialog* ref(WebKitScriptDialog* p) { return webkit_script_dialog_ref(p); }
  static void unref(WebKitScriptDialog* p) { webkit_script_dialog_unref(p); }
};
template <>
struct GRef<WebKitApplicationInfo> {
  static WebKitApplicationInfo* ref(WebKitApplicationInfo* p) { return webkit_application_info_ref(p); }
  static void unref(WebKitApplicationInfo* p) { webkit_application_info_unref(p); }
};

template <typename T>
class GPtr {
 public:
  GPtr() = default;
  // Takes over a reference the caller owns (what a _new() or a (transfer full) gives).
  static GPtr adopt(T* p) { return GPtr(p); }
  // Adds a reference of its own to an object someone else owns.
  static GPtr ref(T* p) { return GPtr(p ? GRef<T>::ref(p) : nullptr); }

  GPtr(GPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GPtr& operator=(GPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  GPtr(const GPtr&) = delete;
  GPtr& operator=(const GPtr&) = delete;
  ~GPtr() { reset(); }

  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference over to the caller.
  T* release() { return std::exchange(p_, nullptr); }
  void reset(T* p = nullptr) {
    if (T* old = std::exchange(p_, p)) GRef<T>::unref(old);
  }

 private:
  explicit GPtr(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// Memory GLib hands over to be freed with g_free, and errors with g_error_free.
struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace marlune::platform
