#include "context/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

namespace marlune {

std::span<const AssetEntry> generated_asset_entries();

namespace {

// Digest in the content-security-policy source form. It is the SHA-256 of a text that is
// no script, so it admits none of the pages' own scripts.
constexpr std::string_view kGlobalScriptDigest = "'sha256-wjOvHxf9qjy3zDRqBJXiqanptF6c9RGkbG6F5auwFXk='";

constexpr std::size_t kChunkSize = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decompresses into a fresh buffer a chunk at a time; nothing when the data is not one
// complete Brotli stream of the entry's size.
std::optional<std::vector<std::uint8_t>> decompress(const AssetEntry& entry) {
  const std::span<const std::uint8_t> compressed = entry.compressed;
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(entry.size + kChunkSize);  // the last chunk is offered whole
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  for (;;) {
    const std::size_t used = out.size();
    out.resize(used + kChunkSize);
    std::uint8_t* next_out = out.data() + used;
    std::size_t available_out = kChunkSize;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.resize(used + (kChunkSize - available_out));
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what the generator wrote.
        if (available_in != 0) return std::nullopt;
        if (entry.size != 0 && out.size() != entry.size) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::string lower_extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

EmbeddedAssets::EmbeddedAssets(std::span<const AssetEntry> entries, std::string global_script_digest)
    : entries_(entries), global_script_digest_(std::move(global_script_digest)) {
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].path, i);
}

EmbeddedAssets EmbeddedAssets::from_generated() {
  return EmbeddedAssets(generated_asset_entries(), std::string(kGlobalScriptDigest));
}

const AssetEntry* EmbeddedAssets::find(std::string_view key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return decompress(*entry);
}

std::optional<ServedAsset> EmbeddedAssets::serve(std::string_view request_path) const {
  auto key = served_key(request_path);
  if (!key) return std::nullopt;
  auto bytes = decompress(*find(*key));
  if (!bytes) return std::nullopt;
  return ServedAsset{*key, media_type_for_key(*key), std::move(*bytes)};
}

std::optional<std::string> EmbeddedAssets::served_key(std::string_view request_path) const {
  const std::string key = asset_key_for_path(request_path);
  const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html", "/index.html"};
  for (const std::string& candidate : candidates)
    if (find(candidate)) return candidate;
  return std::nullopt;
}

std::vector<std::string> EmbeddedAssets::script_digests(std::string_view page_path) const {
  std::vector<std::string> digests;
  if (!global_script_digest_.empty()) digests.push_back(global_script_digest_);
  if (const auto it = page_script_digests_.find(std::string(page_path)); it != page_script_digests_.end()) {
    digests.insert(digests.end(), it->second.begin(), it->second.end());
  }
  return digests;
}

std::string asset_key_for_path(std::string_view request_path) {
  // A backslash separates segments like "/" does, so it counts in the rules below too.
  std::string path(request_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.ends_with('/')) path.pop_back();
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return "/" + path;
}

std::string media_type_for_key(std::string_view key) {
  // WebKit hands a custom-scheme response to fetch() without any type unless one is set,
  // so every kind the front end can emit needs its own.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  }};
  const std::string ext = lower_extension(key);
  for (const auto& [known, type] : kTypes) {
    if (ext == known) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace marlune
