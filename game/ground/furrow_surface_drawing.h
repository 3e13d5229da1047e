#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/raycast_query.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/ray.h"
#include "engine/scene/component.h"

namespace engine {
class Image;
class Material;
class Slider;
class Texture2D;
class Transform;
}  // namespace engine

namespace game {

/// Lets the player draw on texture-mode surfaces: every frame the drawing key is held (or a finger
/// is down, on touch screens), a ray from the main camera through the pointer (the last finger)
/// finds a Furrow_Object on the object hit and the selected graphic is stamped there with the
/// drawing brush. Nothing is drawn through a widget under the pointer. Optionally builds one
/// selection button per graphic under a layout parent at start-up.
class Furrow_SurfaceDrawing : public engine::Behaviour {
public:
    /// The graphics the player picks from.
    std::vector<std::shared_ptr<engine::Texture2D>> frw_TrackGraphics;
    /// The graphic of the last stamp (written by the drawing step).
    std::shared_ptr<engine::Texture2D> frw_SelectedTrackGraphic;
    /// Index of the selected graphic; an index outside the list draws the first.
    int frw_SelectedTrackGraphicIndex = 0;
    /// Key held to draw with the pointer.
    int frw_InputKey = engine::KeyCode::Mouse0;
    /// Stamp size, canvas pixels.
    float frw_TrackSize = 100.0f;
    /// Written to the brush's "_Opacity" and "_Height" before every stamp.
    float frw_TrackStrength = 1.0f;
    float frw_TrackHeight = 0.5f;
    /// Build the selection buttons at start-up (needs frw_LayoutGroupParent).
    bool frw_LoadTracksIntoLayoutGroup = false;
    engine::Ref<engine::Transform> frw_LayoutGroupParent;
    /// Side of each selection button, pixels; 5 or less becomes 20.
    float frw_ImageSize = 50.0f;
    /// Sent after a selection button changed the selection.
    std::optional<engine::Event<>> frw_AdditionalOnClickEvent;
    /// Draw with touches instead of the pointer.
    bool frw_MobilePlatform = false;
    /// Layers the drawing ray can hit.
    uint32_t frw_AllowedLayers = engine::kAllLayers;
    /// Kept as settings; nothing reads them.
    bool frw_AllObjectsAllowed = true;
    std::string frw_AllowedWithTag;
    /// Pick a random graphic index in [x, y) (both truncated toward zero) before every stamp.
    bool frw_RandomizeTrackDrawing = false;
    glm::vec2 frw_RandomizeIndex{0.0f};

    void PUBLIC_ChangeTrackGraphic(int index) { frw_SelectedTrackGraphicIndex = index; }
    /// Set the stamp size, strength or height (no clamping); the slider overloads use its value.
    void PUBLIC_ChangeTrackSize(float size) { frw_TrackSize = size; }
    void PUBLIC_ChangeTrackSize(const engine::Slider& slider);
    void PUBLIC_ChangeTrackStrength(float strength) { frw_TrackStrength = strength; }
    void PUBLIC_ChangeTrackStrength(const engine::Slider& slider);
    void PUBLIC_ChangeTrackHeight(float height) { frw_TrackHeight = height; }
    void PUBLIC_ChangeTrackHeight(const engine::Slider& slider);
    /// Shows the selected graphic on the image; nothing when the selection is outside the list.
    void PUBLIC_SetImageToSelectedTrack(engine::Image* target);

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- State, read-only ----
    const engine::RaycastHit& frw_Hit() const { return mHit; }
    const engine::Ray& frw_Ray() const { return mRay; }
    /// The drawing brush, made from "Tolvane/Furrow/Furrow Brush" when the component wakes.
    const std::shared_ptr<engine::Material>& frw_BMaterial() const { return mBrush; }

private:
    void BuildSelectionButtons();
    void OnSelectionClicked(const std::string& buttonName);
    int RandomIndex(int from, int to);

    engine::RaycastHit mHit;
    engine::Ray mRay;
    std::shared_ptr<engine::Material> mBrush;
    std::mt19937 mRandom{std::random_device{}()};
};

}  // namespace game
