// What a window shows from the moment it is mapped until its page has drawn a frame:
// a hidden view never renders, so without it the first frames after the map would be
// one flat colour. It is drawn by GTK, in the look of the page's own boot markup, so
// the hand-over to the page shows no change.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace marlune::platform {

// A widget that paints the mark and "Loading Marlune…" on the theme's background;
// `dark` is asked at every paint, so a theme changed meanwhile is the one shown.
GtkWidget* placeholder_new(std::function<bool()> dark);

// The same picture as the window's own background, shown by the display server from
// the map on, before GTK has painted anything.
void paint_placeholder_as_background(GtkWidget* toplevel, std::function<bool()> dark);
// Once the page shows: the picture would otherwise fill the parts a resize uncovers.
void clear_placeholder_background(GtkWidget* toplevel);

// Calls `done` once the view, mapped, would show its page: more than one colour, in the
// theme `dark` tells (or the page could not be asked, or it stayed one colour for long).
// The page does not render while its window is hidden, so after a map it starts with
// frames of nothing or of its background colour alone.
void after_page_shows(WebKitWebView* view, std::function<bool()> dark, std::function<void()> done);

}  // namespace marlune::platform
