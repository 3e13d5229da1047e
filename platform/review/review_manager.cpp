/*
 * Picks the review service: an installed factory makes the manager, otherwise a LocalReviewManager
 * is built.
 */
#include "platform/review/review_manager.h"

#include "platform/review/local_review_manager.h"

namespace platform {

namespace {
std::function<std::unique_ptr<ReviewManager>()>& Factory() {
    // Built on first use, so a factory can be set even during static initialisation.
    static std::function<std::unique_ptr<ReviewManager>()> factory;
    return factory;
}
}  // namespace

std::unique_ptr<ReviewManager> CreateReviewManager() {
    if (Factory())
        return Factory()();
    return std::make_unique<LocalReviewManager>();
}

void SetReviewManagerFactory(std::function<std::unique_ptr<ReviewManager>()> factory) {
    Factory() = std::move(factory);
}

}  // namespace platform
