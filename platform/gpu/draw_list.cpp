/*
 * Turns a scene into flat lists that can be drawn without walking it again. Build resolves a
 * surface and a mesh for each visible renderer, culls by bounding sphere and sends what remains to
 * the ground, decal or soft-ground list or into a batch, then sorts the batches and lays their
 * models end to end. BuildParticles fills the sprite floats in a separate pass through the same
 * surface cache. Poses of skinned renderers are kept from frame to frame in mBaked, so an
 * unchanged one keeps its mesh untouched.
 */
#include "platform/gpu/draw_list.h"

#include <algorithm>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace platform::gpu {
namespace {

/// The six planes of a view-projection (GL clip space), each (normal, distance), normal inward.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        // glm indexes a matrix by column, so after the transpose t[i] is row i. A point is in view
        // where -w <= x <= w, and likewise for y and z, so row 3 plus or minus another row gives a
        // plane that is positive on the inside.
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (glm::vec4& p : planes) {
            const float length = glm::length(glm::vec3(p));
            // With a normal of length one the plane equation yields a real distance, which Sees
            // compares with a radius. A zero normal is left as it is rather than divided by zero.
            if (length > 0.0f) {
                p /= length;
            }
        }
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere just outside a corner
    // of the view can still pass, which costs a draw but loses nothing visible.
    bool Sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
                return false;
            }
        }
        return true;
    }
};

// The columns of the upper 3x3 are the images of the axes, so their lengths are the scales: a
// scale of (1, 3, 2) gives 3. Taking the largest keeps a culling sphere big enough under uneven
// scaling.
float MaxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

bool IsGridPlane(const engine::Mesh& mesh) {
    const engine::MeshBounds& b = mesh.Bounds();
    // Rejects meshes without one uv per vertex before front() and back() are read below, and those
    // that are not flat in y or have no area.
    if (mesh.VertexCount() < 4 || mesh.Uvs().size() != mesh.Vertices().size() || b.extents.y > 1e-4f ||
        b.extents.x <= 0.0f || b.extents.z <= 0.0f) {
        return false;
    }
    const glm::vec3 first = mesh.Vertices().front();
    const glm::vec3 last = mesh.Vertices().back();
    const glm::vec2 uvFirst = mesh.Uvs().front();
    const glm::vec2 uvLast = mesh.Uvs().back();
    // The tolerance grows with the plane: extents are half sizes, so a 10 by 10 plane has 5 and
    // its corners may be off by 0.005.
    const float tolerance = 1e-3f * std::max(b.extents.x, b.extents.z);
    return glm::distance(glm::vec2(first.x, first.z), glm::vec2(b.Min().x, b.Min().z)) < tolerance &&
           glm::distance(glm::vec2(last.x, last.z), glm::vec2(b.Max().x, b.Max().z)) < tolerance &&
           glm::distance(uvFirst, glm::vec2(0.0f)) < 1e-4f && glm::distance(uvLast, glm::vec2(1.0f)) < 1e-4f;
}

SoftGroundArea AreaInTheWorld(const engine::MeshBounds& bounds, const glm::mat4& model) {
    // Starts inside out, so that the first corner sets both ends.
    SoftGroundArea area{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter pick the signs: corner 5 is binary 101, so +x, -y, +z. All
        // eight corners are needed because a tilted model can bring the box's height into x and z.
        const glm::vec3 sign{corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
        const glm::vec3 p = glm::vec3(model * glm::vec4(bounds.center + sign * bounds.extents, 1.0f));
        area.min = glm::min(area.min, glm::vec2(p.x, p.z));
        area.max = glm::max(area.max, glm::vec2(p.x, p.z));
    }
    return area;
}

std::shared_ptr<engine::Mesh> DrawList::BakedMesh(engine::SkinnedMeshRenderer& renderer, std::int64_t frame) {
    Baked& baked = mBaked[renderer.Id()];
    // A new entry, or one whose owner is not this renderer, starts over without a mesh.
    if (baked.owner.Get() != &renderer) {
        baked = Baked{};
        baked.owner = &renderer;
    }
    // Marked before the empty-pose return, so a renderer with nothing to show for a moment keeps
    // its entry.
    baked.lastUsed = frame;
    engine::Mesh pose;
    renderer.BakeMesh(pose);
    if (pose.VertexCount() == 0) {
        return nullptr;
    }
    // A different vertex count, triangles, uvs or colours call for a new mesh object; a pose that
    // only moves is written into the kept one below.
    if (!baked.mesh || baked.mesh->VertexCount() != pose.VertexCount() ||
        baked.mesh->Triangles() != pose.Triangles() || baked.mesh->Uvs() != pose.Uvs() ||
        baked.mesh->Colours() != pose.Colours()) {
        baked.mesh = std::make_shared<engine::Mesh>(std::move(pose));
        baked.mesh->MarkDynamic();
        return baked.mesh;
    }
    // Only a pose that moved goes up again.
    if (baked.mesh->Vertices() != pose.Vertices() || baked.mesh->Normals() != pose.Normals()) {
        baked.mesh->SetVertices(pose.Vertices());
        baked.mesh->SetNormals(pose.Normals());
        // Build culls with these bounds, so they have to follow the pose.
        baked.mesh->RecalculateBounds();
    }
    return baked.mesh;
}

void DrawList::Build(engine::Scene& scene, const glm::mat4& viewProjection, const glm::vec3& eye,
                     std::int64_t frame) {
    mBatches.clear();
    mBatchIndex.clear();
    mGround.clear();
    mDecals.clear();
    mSoftGround.clear();
    mSoftAreas.clear();
    std::vector<float> softDistances;
    mDrawn = mCulled = 0;
    mSurfaces.Begin();
    const Frustum frustum(viewProjection);
    for (engine::Renderer* renderer : scene.FindComponents<engine::Renderer>()) {
        if (!renderer->IsVisible()) {
            continue;
        }
        const std::shared_ptr<engine::Material>& material = renderer->RenderedMaterial();
        const Surface* surface = mSurfaces.Resolve(material);
        if (surface == nullptr) {
            continue;
        }
        std::shared_ptr<engine::Mesh> mesh;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer)) {
            // Baked before culling, since the bounds come from the pose; a skinned renderer out of
            // view therefore keeps its entry too.
            mesh = BakedMesh(*skinned, frame);
        } else if (auto* filter = renderer->GetGameObject()->GetComponent<engine::MeshFilter>()) {
            mesh = filter->SharedMesh();
        }
        if (!mesh || mesh->VertexCount() == 0 || mesh->Triangles().empty()) {
            continue;
        }
        const glm::mat4 model = renderer->GetTransform()->LocalToWorldMatrix();
        if (surface->kind == SurfaceKind::Ground) {
            // Ground tiles skip the culling below and are counted neither as drawn nor as culled.
            mGround.push_back({mesh, surface, model});
            continue;
        }
        const engine::MeshBounds& bounds = mesh->Bounds();
        const glm::vec3 centre = glm::vec3(model * glm::vec4(bounds.center, 1.0f));
        // The half diagonal of the box, scaled by the largest axis, reaches its corners under any
        // rotation; the small addition gives some slack at the planes.
        const float radius = glm::length(bounds.extents) * MaxScale(model) + 0.01f;
        if (surface->kind == SurfaceKind::SoftGround) {
            // The patch's box in the world, seen or not: the ground under it is cut out even where
            // only the ground shows.
            mSoftAreas.push_back(AreaInTheWorld(bounds, model));
            softDistances.push_back(glm::distance(centre, eye));
        }
        if (!frustum.Sees(centre, radius)) {
            ++mCulled;
            continue;
        }
        if (surface->kind == SurfaceKind::GroundDecal) {
            mDecals.push_back({mesh, surface, model});
            continue;
        }
        if (surface->kind == SurfaceKind::SoftGround) {
            ++mDrawn;
            mSoftGround.push_back({mesh, surface, model});
            continue;
        }
        ++mDrawn;
        // Batches are keyed by the addresses of mesh and material. The batch holds the mesh, so
        // its address cannot be reused by another mesh during the walk.
        const auto key =
            std::make_pair(static_cast<const void*>(mesh.get()), static_cast<const void*>(material.get()));
        auto [it, added] = mBatchIndex.emplace(key, mBatches.size());
        if (added) {
            DrawBatch batch;
            batch.mesh = mesh;
            batch.material = material.get();
            batch.surface = surface;
            batch.distance = glm::distance(centre, eye);
            mBatches.push_back(std::move(batch));
        }
        // The stored positions hold only during the walk; the sort further down reorders mBatches.
        DrawBatch& batch = mBatches[it->second];
        batch.distance = std::min(batch.distance, glm::distance(centre, eye));
        batch.models.push_back(model);
    }
    // The nearest areas first: the ground's shader takes only so many.
    std::vector<std::size_t> order(mSoftAreas.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorts indices rather than areas, because the distances sit in a parallel vector: distances
    // 9, 2, 5 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&softDistances](std::size_t a, std::size_t b) {
        return softDistances[a] < softDistances[b];
    });
    std::vector<SoftGroundArea> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order) {
        sorted.push_back(mSoftAreas[i]);
    }
    mSoftAreas = std::move(sorted);
    // Opaque batches by material, transparent ones back to front.
    std::stable_sort(mBatches.begin(), mBatches.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if (a.surface->transparent != b.surface->transparent) {
            return !a.surface->transparent;
        }
        if (a.surface->transparent) {
            return a.distance > b.distance;
        }
        // The address order has no meaning of its own; it puts batches of one material side by
        // side.
        return a.material < b.material;
    });
    // Has to follow the sort, so that the models lie in drawing order: batches of 3 and 2 models
    // start at 0 and 3.
    mInstances.clear();
    for (DrawBatch& batch : mBatches) {
        batch.firstInstance = static_cast<int>(mInstances.size());
        mInstances.insert(mInstances.end(), batch.models.begin(), batch.models.end());
    }
    // An entry last used in frame 9 survives frame 10 and is dropped in frame 11.
    std::erase_if(mBaked, [frame](const auto& entry) { return frame - entry.second.lastUsed > 1; });
}

void DrawList::BuildParticles(engine::Scene& scene, const glm::vec3& fallbackColour) {
    mParticles.clear();
    for (engine::ParticleSystem* system : scene.FindComponents<engine::ParticleSystem>()) {
        if (!system->IsEnabled() || system->ParticleCount() == 0) {
            continue;
        }
        glm::vec4 colour(fallbackColour, 1.0f);
        if (auto* renderer = system->GetGameObject()->GetComponent<engine::Renderer>();
            renderer && renderer->RenderedMaterial()) {
            if (const Surface* surface = mSurfaces.Resolve(renderer->RenderedMaterial())) {
                colour = surface->colour;
            } else {
                // Without a shader the material still holds a colour set on it.
                const engine::Color c = renderer->RenderedMaterial()->GetColor("_Color");
                colour = {c.r, c.g, c.b, c.a};
            }
        }
        for (const engine::Particle& p : system->Particles()) {
            // A particle without a lifetime counts as new, which also avoids dividing by zero.
            const float life = p.startLifetime > 0.0f ? p.remainingLifetime / p.startLifetime : 1.0f;
            // Full strength until 30% of the life is left, then a linear fade: 0.6 left of 4 is
            // 0.15 of the life, so alpha is halved.
            const float fade = std::clamp(life / 0.3f, 0.0f, 1.0f);
            const float v[kParticleFloats] = {p.position.x, p.position.y, p.position.z, p.size,
                                              colour.x,     colour.y,     colour.z,     colour.w * fade};
            mParticles.insert(mParticles.end(), v, v + kParticleFloats);
        }
    }
}

// The batches and item lists share ownership of the meshes, so emptying mBaked alone would leave
// baked ones alive.
void DrawList::Clear() {
    mBatches.clear();
    mBatchIndex.clear();
    mGround.clear();
    mDecals.clear();
    mSoftGround.clear();
    mSoftAreas.clear();
    mBaked.clear();
}

}  // namespace platform::gpu
