/*
 * Keeps the quality level names, the current index and the last expensive-changes flag in one
 * process-wide object, created on first use. The setters keep the list non-empty and the index
 * inside it, so readers need no checks of their own.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

namespace {

const std::vector<std::string>& DefaultNames() {
    static const std::vector<std::string> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return names;
}
constexpr int kDefaultLevel = 2;

struct QualityData {
    std::vector<std::string> names = DefaultNames();
    int level = kDefaultLevel;
    bool expensive = false;
};

QualityData& Data() {
    static QualityData data;
    return data;
}

}  // namespace

const std::vector<std::string>& QualitySettings::Names() {
    return Data().names;
}

void QualitySettings::SetNames(std::vector<std::string> names) {
    if (names.empty()) {
        Log::Warning("quality level list left unchanged: a list needs at least one level");
        return;
    }
    QualityData& d = Data();
    d.names = std::move(names);
    // The index is kept, not the name: with level 5 current, a new list of three names gives
    // min(5, 2) = 2.
    d.level = std::min(d.level, static_cast<int>(d.names.size()) - 1);
}

int QualitySettings::GetQualityLevel() {
    return Data().level;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    QualityData& d = Data();
    int last = static_cast<int>(d.names.size()) - 1;
    if (index < 0 || index > last) {
        // last is at least 0 because SetNames refuses an empty list, so the clamp bounds are in
        // order; index 9 of six levels becomes 5.
        int clamped = std::clamp(index, 0, last);
        Log::Warning("quality level " + std::to_string(index) + " does not exist; level " +
                     std::to_string(clamped) + " is used");
        index = clamped;
    }
    d.level = index;
    d.expensive = applyExpensiveChanges;
}

bool QualitySettings::LastAppliedExpensiveChanges() {
    return Data().expensive;
}

void QualitySettings::Reset() {
    Data() = QualityData{};
}

}  // namespace engine
