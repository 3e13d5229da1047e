/*
 * Builds the advert overlay and the review dialog, each as a full-screen root panel and a
 * component that holds it. The component sits on an object of its own outside the canvas, so
 * hiding the root does not deactivate the component that has to show it again.
 */
#include "content/service_overlays.h"

#include "content/scene_action.h"
#include "game/menu/review_dialog.h"
#include "game/menu/rewarded_video_overlay.h"

namespace content {

namespace {

constexpr glm::vec2 kScreen{1280, 720};

void BuildVideoOverlay(engine::Scene& scene, UiBuilder& build, engine::GameObject* canvas) {
    auto* overlay = scene.CreateObject("AdOverlay")->AddComponent<game::RewardedVideoOverlay>();
    engine::GameObject* root =
        build.Panel("RewardedVideoOverlay", canvas, {0, 0}, kScreen, {0, 0, 0, 0.95f})->GetGameObject();
    overlay->root = root;
    overlay->picture = build.Panel("AdPicture", root, {240, 140}, {800, 450}, {1, 1, 1, 1});
    // A child of the picture, so its position counts from the picture's corner and it is shown and
    // hidden with it.
    engine::Text* title =
        build.Label("AdTitle", overlay->picture->GetGameObject(), {0, 200}, {800, 60}, "YOUR ADVERT HERE");
    title->alignment = engine::TextAnchor::MiddleCenter;
    title->fontStyle = engine::FontStyle::Bold;
    title->fontSize = 40;
    // The picture behind it is light.
    title->SetColor({0.1f, 0.1f, 0.12f, 1});
    // Shares the picture's left edge and width, so at full size the bar spans the picture exactly.
    overlay->progress = build.Panel("AdProgress", root, {240, 110}, {800, 12}, {1, 1, 1, 0.9f});
    overlay->countdown = build.Label("AdCountdown", root, {1060, 620}, {80, 60}, "");
    overlay->closeButton =
        build.MakeButton(overlay_buttons::AdClose, root, {1150, 620}, {100, 60}, "X",
                         SceneAction(overlay, "AdClose", &game::RewardedVideoOverlay::Close));
    // Hidden separately from the root: showing the overlay leaves the button hidden until it is
    // activated itself.
    overlay->closeButton->GetGameObject()->SetActive(false);
    root->SetActive(false);
}

void BuildReviewDialog(engine::Scene& scene, UiBuilder& build, engine::GameObject* canvas) {
    auto* dialog = scene.CreateObject("ReviewPrompt")->AddComponent<game::ReviewDialog>();
    engine::GameObject* root =
        build.Panel("ReviewDialog", canvas, {0, 0}, kScreen, {0, 0, 0, 0.6f})->GetGameObject();
    dialog->root = root;
    // Centred on the screen: (1280 - 600) / 2 = 340 and (720 - 280) / 2 = 220.
    engine::GameObject* box =
        build.Panel("ReviewBox", root, {340, 220}, {600, 280}, {0.1f, 0.12f, 0.15f, 1})->GetGameObject();
    build.Label("ReviewQuestion", box, {40, 170}, {520, 60}, "ENJOYING THE GAME? RATE IT!")->alignment =
        engine::TextAnchor::MiddleCenter;
    build.MakeButton(overlay_buttons::ReviewRate, box, {340, 40}, {220, 60}, "RATE",
                     SceneAction(dialog, "ReviewRate", &game::ReviewDialog::Rate));
    build.MakeButton(overlay_buttons::ReviewLater, box, {40, 40}, {220, 60}, "LATER",
                     SceneAction(dialog, "ReviewLater", &game::ReviewDialog::Later));
    root->SetActive(false);
}

}  // namespace

// The dialog is built second, so it is drawn over the video overlay if both are shown.
void BuildServiceOverlays(engine::Scene& scene, UiBuilder& build, engine::GameObject* canvas) {
    BuildVideoOverlay(scene, build, canvas);
    BuildReviewDialog(scene, build, canvas);
}

}  // namespace content
