/*
 * Opens the menu through its fixture and compares the garage's records with the catalogue's
 * ratings, paints and models, index by index. The same ratings then set what the menu's bars must
 * have room for.
 */
#include "content/menu_scene.h"

#include "content/vehicle_catalog.h"
#include "content/vehicle_paints.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "tests/game/menu/menu_fixture.h"

namespace {

class MenuGarage : public testing_support::MenuFixture {};

}  // namespace

TEST_F(MenuGarage, ShowsEveryVehicleOfTheCatalogueWithItsRatingsAndLook) {
    Open();
    game::MainMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    // Asserted rather than expected, because the loop uses the record's index to read the ratings
    // and the paints.
    ASSERT_EQ(menu->vehicleSetting.size(), content::VehicleRatings().size());
    for (size_t i = 0; i < menu->vehicleSetting.size(); ++i) {
        const game::VehicleSetting& record = menu->vehicleSetting[i];
        const content::VehicleRating& rating = content::VehicleRatings()[i];
        EXPECT_EQ(record.name, rating.name);
        // Exact equality: the record must carry the rating without rounding or rescaling.
        EXPECT_EQ(record.vehiclePower.speed, rating.speed) << rating.name;
        EXPECT_EQ(record.vehiclePower.braking, rating.braking) << rating.name;
        EXPECT_EQ(record.vehiclePower.nitro, rating.nitro) << rating.name;
        engine::GameObject* model = record.vehicle.Get();
        ASSERT_NE(model, nullptr);
        auto* shell = model->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(shell, nullptr) << rating.name;
        EXPECT_EQ(shell->SharedMaterial(), content::VehiclePaintMaterials()[i])
            << "the paint the garage shows";
        ASSERT_NE(model->GetComponent<engine::MeshFilter>(), nullptr);
        EXPECT_NE(model->GetComponent<engine::MeshFilter>()->SharedMesh(), nullptr);
        EXPECT_NE(model->GetTransform()->Find("Wheel RR"), nullptr) << rating.name;
    }
    EXPECT_NE(Active()->FindObject("Turntable"), nullptr);
    // The bars hold the fastest, best-braking and strongest vehicles within their ranges.
    for (const content::VehicleRating& r : content::VehicleRatings()) {
        // Bars are compared with a hundredth of the rating, so a speed of 145 needs a maximum
        // above 1.45. The comparison is strict, so even the best vehicle leaves some of its bar
        // empty.
        EXPECT_LT(r.speed / 100.0f, menu->menuGUI.VehicleSpeed->MaxValue()) << r.name;
        EXPECT_LT(r.braking / 100.0f, menu->menuGUI.VehicleBraking->MaxValue()) << r.name;
        EXPECT_LT(r.nitro / 100.0f, menu->menuGUI.VehicleNitro->MaxValue()) << r.name;
    }
}
