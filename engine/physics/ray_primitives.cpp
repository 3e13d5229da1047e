/*
 * Solves a segment against a box, sphere or capsule in closed form. The world segment is first
 * carried into the shape's own frame as a start p and a full-length step d, so the parameter t a
 * test finds is already the fraction handed back. Each test keeps its nearest entry and writes t
 * on success; the normal is then rotated back to world space. A segment that starts inside a solid
 * counts as a miss.
 */
#include "engine/physics/ray_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {

namespace {

// Ray p + t d (t in 0..1) against a box of half extents h centred at the origin.
bool RayBox(const btVector3& p, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    // Slab method: the segment is inside the box between its latest entry and its earliest exit.
    // With p = (-3, 0, 0), d = (4, 0, 0) and h = (1, 1, 1), x gives t0 = 0.5 and t1 = 1, so it
    // enters at 0.5 with normal -x.
    btScalar enter = 0.0f, leave = 1.0f;
    int axis = -1;
    btScalar sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the pair either excludes the
        // whole segment or doesn't limit it.
        if (std::abs(d[i]) < 1e-12f) {
            if (p[i] < -h[i] || p[i] > h[i])
                return false;
            continue;
        }
        btScalar t0 = (-h[i] - p[i]) / d[i];
        btScalar t1 = (h[i] - p[i]) / d[i];
        btScalar s = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (axis < 0)
        return false;  // starts inside: a ray from within a solid reports nothing
    t = enter;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Ray against a sphere of radius r at c; the nearest entry.
bool RaySphere(const btVector3& p, const btVector3& d, const btVector3& c, btScalar r, btScalar& t,
               btVector3& n) {
    // Solves |m + t d| = r as a quadratic with b halved, which drops the usual factors 2 and 4.
    // From z = -3 with d = 4 along z and r = 1: a = 16, b = -12, k = 8, disc = 16, root = 0.5.
    btVector3 m = p - c;
    btScalar a = d.dot(d);
    btScalar b = m.dot(d);
    btScalar k = m.dot(m) - r * r;
    if (k <= 0.0f || a <= 0.0f)
        return false;  // inside
    btScalar disc = b * b - a * k;
    if (disc < 0.0f)
        return false;
    btScalar root = (-b - std::sqrt(disc)) / a;
    if (root < 0.0f || root > 1.0f)
        return false;
    t = root;
    n = (m + d * root).normalized();
    return true;
}

// Ray against a capsule along axis `up` (index) with half cylinder length hl and radius r.
bool RayCapsule(const btVector3& p, const btVector3& d, int up, btScalar hl, btScalar r, btScalar& t,
                btVector3& n) {
    bool found = false;
    btScalar best = std::numeric_limits<btScalar>::max();
    // The side: ignore the axis component.
    btVector3 pp = p, dd = d;
    pp[up] = 0.0f;
    dd[up] = 0.0f;
    btScalar a = dd.dot(dd);
    if (a > 1e-12f) {
        btScalar b = pp.dot(dd);
        btScalar k = pp.dot(pp) - r * r;
        btScalar disc = b * b - a * k;
        // k > 0 means the start is outside the endless cylinder; hits past either end are left to
        // the caps.
        if (k > 0.0f && disc >= 0.0f) {
            btScalar root = (-b - std::sqrt(disc)) / a;
            btScalar along = p[up] + d[up] * root;
            if (root >= 0.0f && root <= 1.0f && along >= -hl && along <= hl) {
                best = root;
                n = pp + dd * root;
                n.normalize();
                found = true;
            }
        }
    }
    for (btScalar end : {-hl, hl}) {
        btVector3 c(0, 0, 0);
        c[up] = end;
        btScalar cap;
        btVector3 capNormal;
        if (RaySphere(p, d, c, r, cap, capNormal) && cap < best) {
            btScalar along = p[up] + d[up] * cap;
            // Just the outer half of each end sphere is capsule surface; the inner half lies
            // within the cylinder.
            if ((end < 0 && along <= end) || (end > 0 && along >= end)) {
                best = cap;
                n = capNormal;
                found = true;
            }
        }
    }
    if (found)
        t = best;
    return found;
}

}  // namespace

// On a false return hit is untouched; fraction and normal are written only when hit becomes true.
bool RayPrimitive(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                  const btVector3& to, bool& hit, btScalar& fraction, btVector3& normal) {
    int type = shape.getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    btTransform inverse = pose.inverse();
    btVector3 p = inverse * from;
    btVector3 d = inverse * to - p;
    btVector3 local;
    switch (type) {
        case BOX_SHAPE_PROXYTYPE:
            hit = RayBox(p, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), fraction,
                         local);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RaySphere(p, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(),
                            fraction, local);
            break;
        default: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            hit = RayCapsule(p, d, capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius(),
                             fraction, local);
            break;
        }
    }
    if (hit)
        normal = pose.getBasis() * local;
    return true;
}

}  // namespace engine::detail
