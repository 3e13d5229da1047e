#pragma once

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

/// A value bar: the value always lies within the range (and is whole when told), whatever is set.
class Slider : public Selectable {
public:
    /// Called with the new value whenever it changes through SetValue, SetRange or the pointer.
    Event<float> onValueChanged;

    float Value() const { return mValue; }
    /// Clamped into the range (rounded when whole numbers are on); NaN counts as the minimum.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float MinValue() const { return mMin; }
    float MaxValue() const { return mMax; }
    /// Sets the range (a reversed pair is swapped) and re-clamps the value.
    void SetRange(float minValue, float maxValue);
    bool WholeNumbers() const { return mWholeNumbers; }
    void SetWholeNumbers(bool whole);
    /// The value as 0 to 1 along the range (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    /// Sets the value from a pointer position along the slider's screen rectangle (left is the
    /// minimum). Does nothing when the slider is not interactable or has no rectangle.
    void DragTo(const glm::vec2& screenPoint);

protected:
    /// A press on the bar sets the value there, and a drag carries it along.
    void OnPointerHeld(const glm::vec2& screenPoint) override { DragTo(screenPoint); }

private:
    void Set(float value, bool notify);
    float Clamped(float value) const;
    float mValue = 0.0f;
    float mMin = 0.0f;
    float mMax = 1.0f;
    bool mWholeNumbers = false;
};

}  // namespace engine
