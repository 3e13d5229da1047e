#pragma once

namespace platform {

/// How a shown advert ended, as the advertising service reports it.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

}  // namespace platform
