#include "platform/placeholder.h"

#include "platform/app_window.h"
#include "platform/glib_ptr.h"

#include <memory>

namespace marlune::platform {

namespace {

// The boot markup's measures (index.html): a 42 px mark with 10 px corners, 18 px
// above a 14 px line of text, both centred in the window.
constexpr double kMark = 42, kCorner = 10, kGap = 18;
constexpr int kMarkFontPx = 24, kTextFontPx = 14;
constexpr const char* kFamily = "Inter, sans-serif";

void set_colour(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

GPtr<PangoLayout> layout(GtkWidget* widget, const char* text, int px, bool bold) {
  auto out = GPtr<PangoLayout>::adopt(gtk_widget_create_pango_layout(widget, text));
  PangoFontDescription* font = pango_font_description_from_string(kFamily);
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(out.get(), font);
  pango_font_description_free(font);
  return out;
}

void paint(GtkWidget* widget, cairo_t* cr, double width, double height, bool dark) {
  set_colour(cr, dark ? 0x0b0b0e : 0xf6f6f8);
  cairo_paint(cr);

  auto text = layout(widget, "Loading Marlune\u2026", kTextFontPx, false);
  int text_w = 0, text_h = 0;
  pango_layout_get_pixel_size(text.get(), &text_w, &text_h);
  const double top = (height - (kMark + kGap + text_h)) / 2;
  const double left = (width - kMark) / 2;

  cairo_new_sub_path(cr);
  cairo_arc(cr, left + kMark - kCorner, top + kCorner, kCorner, -G_PI / 2, 0);
  cairo_arc(cr, left + kMark - kCorner, top + kMark - kCorner, kCorner, 0, G_PI / 2);
  cairo_arc(cr, left + kCorner, top + kMark - kCorner, kCorner, G_PI / 2, G_PI);
  cairo_arc(cr, left + kCorner, top + kCorner, kCorner, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  set_colour(cr, 0xff3217);
  cairo_fill(cr);

  auto mark = layout(widget, "P", kMarkFontPx, true);
  int mark_w = 0, mark_h = 0;
  pango_layout_get_pixel_size(mark.get(), &mark_w, &mark_h);
  set_colour(cr, 0xffffff);
  cairo_move_to(cr, left + (kMark - mark_w) / 2, top + (kMark - mark_h) / 2);
  pango_cairo_show_layout(cr, mark.get());

  set_colour(cr, 0x6a6a73);
  cairo_move_to(cr, (width - text_w) / 2, top + kMark + kGap);
  pango_cairo_show_layout(cr, text.get());
}

gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  paint(widget, cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget),
        (*static_cast<std::function<bool()>*>(data))());
  return TRUE;
}

// GTK paints a window only once the main loop gets to it, and the view's first paint
// after a map may wait for its web process; until then the X server shows the
// window's background, which is this picture rather than nothing.
void paint_background(GtkWidget* widget, gpointer data) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
  cairo_surface_t* picture = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
  cairo_t* cr = cairo_create(picture);
  paint(widget, cr, width, height, (*static_cast<std::function<bool()>*>(data))());
  cairo_destroy(cr);
  cairo_surface_flush(picture);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_pattern(window, pattern);
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(picture);
}

// Two frames: the first animation frame runs in the rendering update that draws the
// page; the next update is not started before that frame was handed to the window.
constexpr const char* kTwoFrames =
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));"
    "return null;";
// A world of its own, so nothing the page does to its globals changes the wait.
constexpr const char* kWorld = "marlune-host";

}  // namespace

GtkWidget* placeholder_new(std::function<bool()> dark) {
  GtkWidget* area = gtk_drawing_area_new();
  auto* held = new std::function<bool()>(std::move(dark));
  g_signal_connect_data(
      area, "draw", G_CALLBACK(draw), held,
      [](gpointer data, GClosure*) { delete static_cast<std::function<bool()>*>(data); }, GConnectFlags(0));
  return area;
}

void clear_placeholder_background(GtkWidget* toplevel) {
  if (GdkWindow* window = gtk_widget_get_window(toplevel)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_pattern(window, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

void paint_placeholder_as_background(GtkWidget* toplevel, std::function<bool()> dark) {
  auto* held = new std::function<bool()>(std::move(dark));
  g_signal_connect_data(
      toplevel, "realize", G_CALLBACK(paint_background), held,
      [](gpointer data, GClosure*) { delete static_cast<std::function<bool()>*>(data); }, G_CONNECT_AFTER);
}

void after_page_frames(WebKitWebView* view, std::function<void()> done) {
  webkit_web_view_call_async_javascript_function(
      view, kTwoFrames, -1, nullptr, kWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        auto value = GPtr<JSCValue>::adopt(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
        GErrorPtr failed(error);  // the page could not be asked: it shows anyway
        (*then)();
      },
      new std::function<void()>(std::move(done)));
}

bool App::theme_is_dark() {
  CommandResult stored = store_->call("get", Json{{"key", "theme"}});
  return stored.is_ok() && stored.value().value("value", Json()) == "dark";
}

// The placeholder goes once the page has drawn a frame in the mapped window.
void AppAccess::remove_placeholder_after_first_frame(App::Window& window) {
  if (!window.placeholder || window.frames_wait || !window.page_loaded ||
      !gtk_widget_get_mapped(GTK_WIDGET(window.window)))
    return;
  static unsigned waits = 0;
  const unsigned wait = window.frames_wait = ++waits;
  App* app = window.owner;
  WebKitWebView* view = window.view;
  after_page_frames(view, [app, view, wait] {
    App::Window* shown = app->find(view);
    if (!shown || shown->frames_wait != wait || !shown->placeholder) return;
    gtk_widget_destroy(shown->placeholder);
    clear_placeholder_background(GTK_WIDGET(shown->window));
    shown->placeholder = nullptr;
    shown->frames_wait = 0;
  });
}

gboolean AppAccess::mapped(GtkWidget*, GdkEvent*, gpointer data) {
  remove_placeholder_after_first_frame(*static_cast<App::Window*>(data));
  return FALSE;
}

}  // namespace marlune::platform
