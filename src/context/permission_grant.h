// The access list the bridge checks every framework command against.
#pragma once

namespace marlune {

// Filled in with the bridge's trust boundary; empty until then.
struct PermissionGrant {};

}  // namespace marlune
