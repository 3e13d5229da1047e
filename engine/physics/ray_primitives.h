#pragma once

#include <btBulletCollisionCommon.h>

// Engine side: exact ray tests against the primitive shapes. Bullet's general convex cast loses
// precision on large boxes (a ground slab a kilometre wide gives centimetres of noise), which a
// wheel's suspension turns into jitter.
namespace engine::detail {

/// Tests the ray from -> to against a box, sphere or capsule at that pose. Returns false when the
/// shape is of another kind (use the general test then); otherwise sets hit, and on a hit the
/// fraction along the ray (0 to 1) and the world normal facing the ray.
bool RayPrimitive(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, bool& hit, btScalar& fraction, btVector3& normal);

}  // namespace engine::detail
