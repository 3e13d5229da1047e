/*
 * Keeps a per-thread chain of recorders: only the innermost records handles, and destroying it
 * restores the outer one, so recorders must end in reverse order of creation.
 */
#include "engine/core/ref.h"

namespace engine {
namespace {
thread_local RefRecorder* tCurrentRecorder = nullptr;
}

RefRecorder::RefRecorder() : mOuter(tCurrentRecorder) {
    tCurrentRecorder = this;
}

RefRecorder::~RefRecorder() {
    tCurrentRecorder = mOuter;
}

void RefRecorder::Record(RefBase* ref) {
    if (tCurrentRecorder) {
        tCurrentRecorder->mRefs.insert(ref);
    }
}

void RefRecorder::Forget(RefBase* ref) {
    if (tCurrentRecorder) {
        tCurrentRecorder->mRefs.erase(ref);
    }
}

}  // namespace engine
