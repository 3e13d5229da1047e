/*
 * Each new value goes through Set, which clamps it and notifies only when the result differs from
 * the stored one. A change of range or rounding passes the current value through Set again, so it
 * meets the new rule. A drag becomes a fraction of the slider's width, then a value.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Slider::Clamped(float value) const {
    // NaN compares false with both limits, so the clamp alone would let it through.
    if (std::isnan(value))
        value = mMin;
    value = std::clamp(value, mMin, mMax);
    // In the range 0 to 2.5, 2.5 rounds to 3 and the last clamp brings it back to 2.5.
    if (mWholeNumbers)
        value = std::round(value);
    // Rounding may step outside a range whose ends are not whole.
    return std::clamp(value, mMin, mMax);
}

void Slider::Set(float value, bool notify) {
    float next = Clamped(value);
    if (next == mValue)
        return;
    // Stored before the listeners run, so one that sets the same value again returns early above
    // instead of looping.
    mValue = next;
    if (notify)
        onValueChanged.Invoke(mValue);
}

void Slider::SetRange(float minValue, float maxValue) {
    if (std::isnan(minValue) || std::isnan(maxValue))
        return;
    if (minValue > maxValue)
        std::swap(minValue, maxValue);
    mMin = minValue;
    mMax = maxValue;
    Set(mValue, true);
}

void Slider::SetWholeNumbers(bool whole) {
    mWholeNumbers = whole;
    Set(mValue, true);
}

float Slider::NormalizedValue() const {
    if (mMax <= mMin)
        return 0.0f;
    return (mValue - mMin) / (mMax - mMin);
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized))
        return;
    SetValue(mMin + std::clamp(normalized, 0.0f, 1.0f) * (mMax - mMin));
}

void Slider::DragTo(const glm::vec2& screenPoint) {
    if (!IsInteractable())
        return;
    auto* rect = GetGameObject()->GetComponent<RectTransform>();
    if (!rect)
        return;
    ScreenRect r = rect->ScreenRectangle();
    if (r.size.x <= 0.0f)
        return;
    // A slider starting at x 200 and 400 wide gives 0.25 for a pointer at 300; points past either
    // end are clamped by the call.
    SetNormalizedValue((screenPoint.x - r.position.x) / r.size.x);
}

}  // namespace engine
