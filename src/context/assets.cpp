#include "context/assets.h"

namespace marlune {

std::span<const AssetEntry> generated_asset_entries();

EmbeddedAssets::EmbeddedAssets(std::span<const AssetEntry> entries, std::string global_script_digest)
    : entries_(entries), global_script_digest_(std::move(global_script_digest)) {}

EmbeddedAssets EmbeddedAssets::from_generated() { return EmbeddedAssets(generated_asset_entries(), {}); }

}  // namespace marlune
