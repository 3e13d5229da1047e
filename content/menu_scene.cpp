#include "content/menu_scene.h"

#include "engine/ui/text.h"

namespace content {

void BuildMenuScene(engine::Scene& scene) {
    engine::GameObject* canvas = scene.CreateObject("Canvas");
    scene.CreateObject("MenuTitle", canvas)->AddComponent<engine::Text>()->SetText("Main menu");
}

}  // namespace content
