// The front end as compiled into the program: every file of dist/, Brotli-compressed,
// in read-only data. Only the asset being served is decompressed, into a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace marlune {

struct AssetEntry {
  std::string_view path;  // always with a leading "/"
  std::span<const std::uint8_t> compressed;
  // Decompressed bytes, 0 when not known. Lets a request size its buffer once (a page
  // fault per re-grown page is most of the cost of serving the bundle) and catches an
  // entry that decompresses to something else.
  std::size_t size = 0;
};

struct ServedAsset {
  std::string key;         // the entry actually served, e.g. "/index.html"
  std::string media_type;  // by the served key's extension
  std::vector<std::uint8_t> bytes;
};

class EmbeddedAssets {
 public:
  EmbeddedAssets(std::span<const AssetEntry> entries, std::string global_script_digest);

  // The table generated from dist/ at build time.
  static EmbeddedAssets from_generated();

  // Exact key lookup; decompresses into a new buffer on every call. Nothing when no entry
  // has the key, or when its data is not a complete Brotli stream.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // A page's request path, with the path rules and the fallbacks (".html",
  // "/index.html", then "index.html"); nothing when no entry answers.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

  // The key serve() would answer for `request_path`, decompressing nothing.
  std::optional<std::string> served_key(std::string_view request_path) const;

  std::span<const AssetEntry> entries() const { return entries_; }

  // The global digests followed by the page's own (there are none per page).
  std::vector<std::string> script_digests(std::string_view page_path) const;

 private:
  const AssetEntry* find(std::string_view key) const;

  std::span<const AssetEntry> entries_;
  // Exact path to entry; the keys view the entries' own path texts.
  std::unordered_map<std::string_view, std::size_t> index_;
  std::string global_script_digest_;
  std::map<std::string, std::vector<std::string>> page_script_digests_;  // empty: no page has its own
};

// Key normalisation used by serve(): trailing "/" dropped, leading "/" dropped,
// empty means "index.html", backslashes count as "/".
std::string asset_key_for_path(std::string_view request_path);

std::string media_type_for_key(std::string_view key);

}  // namespace marlune
