/*
 * Decompresses a window icon on the first request for its slug and hands out a view of the kept
 * pixels from then on, with one once-flag and one buffer per app.
 */
#include "context/app_window_icons.h"

#include <brotli/decode.h>

#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace marlune {

std::optional<RgbaImage> app_window_icon_rgba(std::string_view slug) {
  constexpr std::size_t kBytes = std::size_t{kAppWindowIconSize} * kAppWindowIconSize * 4;
  constexpr std::size_t kApps = 5;
  static std::array<std::once_flag, kApps> once;
  // Static, so returned views stay valid after the call.
  static std::array<std::vector<std::uint8_t>, kApps> pixels;

  const auto icons = detail::compressed_app_icons();
  for (std::size_t i = 0; i < icons.size() && i < pixels.size(); ++i) {
    if (icons[i].slug != slug) continue;
    std::call_once(once[i], [&] {
      std::vector<std::uint8_t> out(kBytes);
      std::size_t size = out.size();
      const bool ok = BrotliDecoderDecompress(icons[i].compressed.size(), icons[i].compressed.data(), &size,
                                              out.data()) == BROTLI_DECODER_RESULT_SUCCESS;
      // A failed or wrong-sized decode leaves the buffer empty, and since the flag is spent it is
      // not tried again.
      if (ok && size == kBytes) pixels[i] = std::move(out);
    });
    if (pixels[i].empty()) return std::nullopt;  // damaged data: the window keeps the default icon
    return RgbaImage{pixels[i], kAppWindowIconSize, kAppWindowIconSize};
  }
  return std::nullopt;
}

}  // namespace marlune
