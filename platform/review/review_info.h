#pragma once

#include <string>

namespace platform {

/// What a successful review-flow request hands back; launching the flow needs it.
struct ReviewInfo {
    /// Identifies the granted request; empty means none was granted.
    std::string token;
};

}  // namespace platform
