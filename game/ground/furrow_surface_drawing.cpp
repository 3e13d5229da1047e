/*
 * Turns pointer or touch input into texture stamps on the surface under it. Selection buttons, the
 * public setter and the optional random pick all write the same index, and Update brings it into
 * range just before use. Awake makes the one brush that later stamps share, and strength and
 * height are written to it ahead of each stamp. Update runs as a chain of early exits (camera,
 * input, ray, widgets, graphics, surface), and what the passed steps stored stays readable in the
 * hit, the ray and the selection.
 */
#include "game/ground/furrow_surface_drawing.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/graphics/material.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texture2d.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "game/ground/furrow_object.h"

namespace game {

namespace {

/// A decimal integer with optional surrounding blanks and one leading sign, read the same in
/// every locale; nothing for anything else.
std::optional<int> ParseDecimal(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars reads a minus but refuses a plus, so the plus is removed by hand. The digit check
    // keeps a second sign out: "+7" gives 7, "+-7" gives nothing.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    if (text.empty() || (plus && (text.front() < '0' || text.front() > '9')))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12a" parses as 12 but stops before the end, and "3000000000"
    // overflows a 32-bit int and sets the error.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

void Furrow_SurfaceDrawing::Awake() {
    mBrush = engine::Material::Create(engine::ShaderRegistry::kFurrowBrush);
}

void Furrow_SurfaceDrawing::PUBLIC_ChangeTrackSize(const engine::Slider& slider) {
    frw_TrackSize = slider.Value();
}

void Furrow_SurfaceDrawing::PUBLIC_ChangeTrackStrength(const engine::Slider& slider) {
    frw_TrackStrength = slider.Value();
}

void Furrow_SurfaceDrawing::PUBLIC_ChangeTrackHeight(const engine::Slider& slider) {
    frw_TrackHeight = slider.Value();
}

void Furrow_SurfaceDrawing::PUBLIC_SetImageToSelectedTrack(engine::Image* target) {
    const int index = frw_SelectedTrackGraphicIndex;
    if (frw_TrackGraphics.empty() || index < 0 || index >= static_cast<int>(frw_TrackGraphics.size()))
        return;
    if (!target) {
        engine::Log::Error("Furrow_SurfaceDrawing - there is no image to show the selected track on.");
        return;
    }
    if (auto sprite = engine::Sprite::FromTexture(frw_TrackGraphics[index]))
        engine::SetImageSprite(*target, *sprite);
}

void Furrow_SurfaceDrawing::Start() {
    if (frw_LoadTracksIntoLayoutGroup && frw_LayoutGroupParent)
        BuildSelectionButtons();
}

void Furrow_SurfaceDrawing::BuildSelectionButtons() {
    if (frw_ImageSize <= 5.0f)
        frw_ImageSize = 20.0f;
    engine::Scene* scene = GetGameObject()->GetScene();
    const engine::Ref<Furrow_SurfaceDrawing> self(this);
    for (std::size_t i = 0; i < frw_TrackGraphics.size(); ++i) {
        engine::Transform* parent = frw_LayoutGroupParent.Get();
        if (!parent)
            return;
        const std::string name = std::to_string(i);
        engine::GameObject* object = scene->CreateObject(name);
        auto* rect = object->AddComponent<engine::RectTransform>();
        auto* image = object->AddComponent<engine::Image>();
        auto* button = object->AddComponent<engine::Button>();
        object->GetTransform()->SetParent(parent, false);
        rect->size = {frw_ImageSize, frw_ImageSize};
        engine::ColorBlock colors = button->colors;
        colors.highlightedColor = {0.0f, 0.0f, 0.0f, 0.0f};
        button->colors = colors;
        if (auto sprite = engine::Sprite::FromTexture(frw_TrackGraphics[i]))
            engine::SetImageSprite(*image, *sprite);
        button->targetGraphic = image;
        const engine::Ref<engine::GameObject> buttonObject(object);
        // The button keeps this handler, which may outlast the component, so it holds Refs and
        // checks them. The name is read at click time: a button renamed "3" selects index 3
        // whatever its place in the loop.
        button->onClick.AddListener([self, buttonObject] {
            Furrow_SurfaceDrawing* drawing = self.Get();
            engine::GameObject* pressed = buttonObject.Get();
            if (drawing && pressed)
                drawing->OnSelectionClicked(pressed->Name());
        });
    }
}

void Furrow_SurfaceDrawing::OnSelectionClicked(const std::string& buttonName) {
    // The button's name is its graphic's index; a renamed button leaves the selection alone.
    const std::optional<int> index = ParseDecimal(buttonName);
    if (!index) {
        engine::Log::Error("Furrow_SurfaceDrawing - the selection button \"" + buttonName +
                           "\" is not named by a track index.");
        return;
    }
    // Taken without a range check; a number outside the list falls back to 0 when Update next
    // draws.
    frw_SelectedTrackGraphicIndex = *index;
    if (frw_AdditionalOnClickEvent) {
        // Runs on a copy, so a listener may replace or clear the optional event while it is being
        // sent.
        engine::Event<> event = *frw_AdditionalOnClickEvent;
        event.Invoke();
    }
}

int Furrow_SurfaceDrawing::RandomIndex(int from, int to) {
    // The upper end is exclusive: 2 and 5 give 2, 3 or 4. An empty or reversed range has to leave
    // early because the distribution requires a lower bound no greater than its upper one.
    if (to <= from)
        return from;
    return std::uniform_int_distribution<int>(from, to - 1)(mRandom);
}

void Furrow_SurfaceDrawing::Update() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        engine::Log::Error("Main Camera is missing in Furrow_SurfaceDrawing!");
        return;
    }
    // Cleared before the input checks, so frw_Hit() shows no old hit in a frame without input.
    mHit = engine::RaycastHit{};

    int pointerId = -1;
    if (frw_MobilePlatform) {
        const int touches = engine::Input::TouchCount();
        if (touches == 0)
            return;
        // Each pass overwrites the ray and the finger id, so the touch with the highest index
        // draws and the others are ignored.
        for (int t = 0; t < touches; ++t) {
            const engine::Touch touch = engine::Input::GetTouch(t);
            mRay = camera->ScreenPointToRay(touch.position);
            pointerId = touch.fingerId;
        }
    } else {
        // Set before the key test, so frw_Ray() follows the pointer even while nothing is drawn.
        mRay = camera->ScreenPointToRay(engine::Input::MousePosition());
        if (!engine::Input::GetKey(frw_InputKey))
            return;
    }

    if (!engine::Physics::Raycast(mRay.origin, mRay.direction, mHit, std::numeric_limits<float>::infinity(),
                                  frw_AllowedLayers))
        return;

    // No drawing through menus: the pointer, and on touch screens the drawing finger too.
    if (GetGameObject()->GetScene()->FindComponent<engine::EventSystem>() &&
        (engine::EventSystem::IsPointerOverWidget() ||
         (pointerId >= 0 && engine::EventSystem::IsPointerOverWidget(pointerId))))
        return;

    // Picked before the range check below, so surplus indices count as the first graphic: with a
    // range of 0 to 10 and four graphics, 4 to 9 become 0, which then comes up seven times in ten.
    if (frw_RandomizeTrackDrawing) {
        frw_SelectedTrackGraphicIndex = RandomIndex(static_cast<int>(std::trunc(frw_RandomizeIndex.x)),
                                                    static_cast<int>(std::trunc(frw_RandomizeIndex.y)));
    }
    const int count = static_cast<int>(frw_TrackGraphics.size());
    if (frw_SelectedTrackGraphicIndex >= count || frw_SelectedTrackGraphicIndex < 0)
        frw_SelectedTrackGraphicIndex = 0;
    if (count == 0)
        return;

    if (mBrush) {
        mBrush->SetFloat("_Opacity", frw_TrackStrength);
        mBrush->SetFloat("_Height", frw_TrackHeight);
    }
    // Updated once the ray has hit, even if the object turns out to have no surface to stamp.
    frw_SelectedTrackGraphic = frw_TrackGraphics[frw_SelectedTrackGraphicIndex];

    engine::GameObject* hitObject = mHit.GetGameObject();
    // Looks on the hit object alone, whereas Furrow_Track::FindSurface also tries the parent and
    // the root.
    auto* surface = hitObject ? hitObject->GetComponent<Furrow_Object>() : nullptr;
    if (!surface || !surface->frw_UseShaderType)
        return;
    surface->PUBLIC_SHADERtype_CreateTrack(mHit.textureCoord, frw_TrackSize, frw_SelectedTrackGraphic, mBrush,
                                           0.0f);
}

}  // namespace game
