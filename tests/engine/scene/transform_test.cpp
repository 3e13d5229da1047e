/*
 * Checks positions, axes, scale and rotation of scene transforms against poses worked out by hand.
 * The tests build their own scene, set poses through the setters and compare within 1e-4, because
 * matrices and quaternions bring rounding.
 */
#include "engine/scene/transform.h"

#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {
void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
}  // namespace

TEST(Transform, WorldPoseAxesAndPointConversion) {
    Scene scene("t", 0);
    GameObject* parent = scene.CreateObject("p");
    GameObject* child = scene.CreateObject("c", parent);
    parent->GetTransform()->SetPosition({1, 2, 3});
    parent->GetTransform()->SetEulerAngles({0, 90, 0});
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    child->GetTransform()->SetLocalPosition({0, 0, 1});
    // Yaw 90 turns local +z to world +x and the parent's scale doubles the offset: (1, 2, 3) + 2 *
    // (1, 0, 0) = (3, 2, 3).
    ExpectNear(child->GetTransform()->Position(), {3, 2, 3});
    ExpectNear(parent->GetTransform()->Forward(), {1, 0, 0});
    ExpectNear(parent->GetTransform()->Right(), {0, 0, -1});
    ExpectNear(parent->GetTransform()->InverseTransformPoint({3, 2, 3}), {0, 0, 1});
    EXPECT_EQ(child->GetTransform()->Root(), parent->GetTransform());
    // Re-parenting keeps the world pose.
    child->GetTransform()->SetParent(nullptr);
    ExpectNear(child->GetTransform()->Position(), {3, 2, 3});
    // With no parent left, the inherited factor of 2 has to sit in the child's own scale.
    ExpectNear(child->GetTransform()->LossyScale(), {2, 2, 2});
}

TEST(Transform, LookAtAndRotateAround) {
    Scene scene("t", 0);
    Transform* t = scene.CreateObject("o")->GetTransform();
    t->SetPosition({0, 0, 0});
    t->LookAt({0, 0, -5});
    ExpectNear(t->Forward(), {0, 0, -1});
    ExpectNear(t->Up(), {0, 1, 0});
    t->SetPosition({1, 0, 0});
    t->SetRotation(glm::quat(1, 0, 0, 0));
    // A positive turn about +y takes +x to -z and +z to +x, so position and facing both change.
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t->Position(), {0, 0, -1});
    ExpectNear(t->Forward(), {1, 0, 0});
    // A positive pitch lowers the forward axis: y = -sin 30, z = cos 30.
    ExpectNear(EulerToQuat({30, 0, 0}) * glm::vec3(0, 0, 1), {0, -0.5f, 0.8660254f});
}
