#include "platform/gpu/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/skinned_mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "platform/gpu/decal_shader_sources.h"
#include "platform/gpu/ground_grid.h"
#include "platform/gpu/overlay_drawer.h"
#include "platform/gpu/shader_sources.h"

namespace platform::gpu {
namespace {

using Clock = std::chrono::steady_clock;

constexpr GLuint kModelAttribute = 4;  // four vec4 columns: 4..7
constexpr int kParticleFloats = 8;     // centre, size, colour

/// The six planes of a view-projection (GL clip space), each (normal, distance), normal inward.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (glm::vec4& p : planes) {
            const float length = glm::length(glm::vec3(p));
            if (length > 0.0f) {
                p /= length;
            }
        }
    }
    bool Sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
                return false;
            }
        }
        return true;
    }
};

glm::vec4 ToVec4(const engine::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

bool IsGround(const engine::Material& material) {
    const engine::Shader* shader = material.GetShader();
    return shader && shader->Name() == engine::ShaderRegistry::kGround;
}

bool IsGroundDecal(const engine::Material& material) {
    const engine::Shader* shader = material.GetShader();
    return shader && shader->Name() == engine::ShaderRegistry::kGroundDecal;
}

/// A flat plane whose first vertex is its (min x, min z) corner at uv (0, 0) and last vertex the
/// opposite corner at uv (1, 1): the grid can stand in for it, finer than its own triangles.
bool IsGridPlane(const engine::Mesh& mesh) {
    const engine::MeshBounds& b = mesh.Bounds();
    if (mesh.VertexCount() < 4 || mesh.Uvs().size() != mesh.Vertices().size() || b.extents.y > 1e-4f ||
        b.extents.x <= 0.0f || b.extents.z <= 0.0f) {
        return false;
    }
    const glm::vec3 first = mesh.Vertices().front();
    const glm::vec3 last = mesh.Vertices().back();
    const glm::vec2 uvFirst = mesh.Uvs().front();
    const glm::vec2 uvLast = mesh.Uvs().back();
    const float tolerance = 1e-3f * std::max(b.extents.x, b.extents.z);
    return glm::distance(glm::vec2(first.x, first.z), glm::vec2(b.Min().x, b.Min().z)) < tolerance &&
           glm::distance(glm::vec2(last.x, last.z), glm::vec2(b.Max().x, b.Max().z)) < tolerance &&
           glm::distance(uvFirst, glm::vec2(0.0f)) < 1e-4f && glm::distance(uvLast, glm::vec2(1.0f)) < 1e-4f;
}

float MaxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    Release();
}

bool SceneRenderer::Initialise(GlFlavour flavour) {
    mFlavour = flavour;
    namespace src = shader_sources;
    if (!mStandard.Build("Standard", src::kStandardVertex, src::kStandardFragment, flavour) ||
        !mGround.Build("Furrow/Ground", src::kGroundVertex, src::kGroundFragment, flavour) ||
        !mShadow.Build("shadow", src::kShadowVertex, src::kShadowFragment, flavour) ||
        !mParticle.Build("particles", src::kParticleVertex, src::kParticleFragment, flavour) ||
        !mSky.Build("sky", src::kSkyVertex, src::kSkyFragment, flavour) ||
        !mGroundDecal.Build("Furrow/Ground Decal", src::kGroundVertex, src::kGroundDecalFragment, flavour)) {
        return false;
    }
    glGenBuffers(1, &mInstanceBuffer);

    const GroundGrid grid = MakeGroundGrid({});
    glGenVertexArrays(1, &mGridArray);
    glGenBuffers(2, mGridBuffers);
    glBindVertexArray(mGridArray);
    glBindBuffer(GL_ARRAY_BUFFER, mGridBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.offsets.size() * sizeof(glm::vec3)),
                 grid.offsets.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mGridBuffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.triangles.size() * sizeof(unsigned)),
                 grid.triangles.data(), GL_STATIC_DRAW);
    mGridIndexCount = static_cast<GLsizei>(grid.triangles.size());
    mStaticMemory += grid.offsets.size() * sizeof(glm::vec3) + grid.triangles.size() * sizeof(unsigned);

    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &mParticleArray);
    glGenBuffers(1, &mParticleCorners);
    glGenBuffers(1, &mParticleInstances);
    glBindVertexArray(mParticleArray);
    glBindBuffer(GL_ARRAY_BUFFER, mParticleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, mParticleInstances);
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(kModelAttribute + a);
        glVertexAttribPointer(
            kModelAttribute + a, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a * 4 * sizeof(float))));
        glVertexAttribDivisor(kModelAttribute + a, 1);
    }
    glGenVertexArrays(1, &mEmptyArray);
    glBindVertexArray(0);

    // The soil's grain: smooth value noise, two independent octaves in red and green, tiling.
    {
        constexpr int kSide = 128;
        std::vector<unsigned char> grain(static_cast<size_t>(kSide) * kSide * 4);
        std::uint32_t state = 12345u;
        auto random = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        };
        for (int channel = 0; channel < 2; ++channel) {
            const int cells = channel == 0 ? 8 : 32;
            std::vector<float> lattice(static_cast<size_t>(cells) * cells);
            for (float& v : lattice) {
                v = random();
            }
            auto at = [&](int x, int y) {
                return lattice[static_cast<size_t>(((y % cells) + cells) % cells * cells +
                                                   ((x % cells) + cells) % cells)];
            };
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const float fx = static_cast<float>(x) * cells / kSide;
                    const float fy = static_cast<float>(y) * cells / kSide;
                    const int ix = static_cast<int>(fx);
                    const int iy = static_cast<int>(fy);
                    float tx = fx - ix;
                    float ty = fy - iy;
                    tx = tx * tx * (3.0f - 2.0f * tx);
                    ty = ty * ty * (3.0f - 2.0f * ty);
                    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
                    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
                    grain[(static_cast<size_t>(y) * kSide + x) * 4 + channel] =
                        static_cast<unsigned char>(255.0f * (top + (bottom - top) * ty));
                }
            }
        }
        glGenTextures(1, &mGrainTexture);
        glBindTexture(GL_TEXTURE_2D, mGrainTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, grain.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        mStaticMemory += static_cast<std::uint64_t>(kSide) * kSide * 4 * 4 / 3;
    }
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mReady = true;
    return true;
}

void SceneRenderer::Release() {
    if (!mReady) {
        return;
    }
    mReady = false;
    mResources.ReleaseAll();
    mBaked.clear();
    mStandard.Release();
    mGround.Release();
    mGroundDecal.Release();
    mShadow.Release();
    mParticle.Release();
    mSky.Release();
    glDeleteBuffers(1, &mInstanceBuffer);
    glDeleteBuffers(2, mGridBuffers);
    glDeleteVertexArrays(1, &mGridArray);
    glDeleteBuffers(1, &mParticleCorners);
    glDeleteBuffers(1, &mParticleInstances);
    glDeleteVertexArrays(1, &mParticleArray);
    glDeleteVertexArrays(1, &mEmptyArray);
    glDeleteTextures(1, &mWhiteTexture);
    glDeleteTextures(1, &mGrainTexture);
    if (mShadowMap != 0) {
        glDeleteTextures(1, &mShadowMap);
        glDeleteFramebuffers(1, &mShadowFramebuffer);
        mShadowMap = mShadowFramebuffer = 0;
        mShadowSize = 0;
    }
    ReleaseTargets();
    mInstanceCapacity = 0;
    mUploadedInstances.clear();
}

void SceneRenderer::ApplyQuality() {
    const RenderQuality wanted =
        mHasOverride ? mQualityOverride
                     : RenderQuality::ForLevel(engine::QualitySettings::GetQualityLevel(),
                                               static_cast<int>(engine::QualitySettings::Names().size()));
    if (mQualityApplied && wanted == mQuality) {
        return;
    }
    mQuality = wanted;
    mQualityApplied = true;
    if (mShadowSize != mQuality.shadowMapSize) {
        if (mShadowMap != 0) {
            glDeleteTextures(1, &mShadowMap);
            glDeleteFramebuffers(1, &mShadowFramebuffer);
            mShadowMap = mShadowFramebuffer = 0;
        }
        mShadowSize = mQuality.shadowMapSize;
        if (mShadowSize > 0) {
            glGenTextures(1, &mShadowMap);
            glBindTexture(GL_TEXTURE_2D, mShadowMap);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, mShadowSize, mShadowSize);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &mShadowFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, mShadowFramebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mShadowMap, 0);
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                engine::Log::Warning("renderer: the shadow map cannot be drawn into; no shadows");
                glDeleteTextures(1, &mShadowMap);
                glDeleteFramebuffers(1, &mShadowFramebuffer);
                mShadowMap = mShadowFramebuffer = 0;
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // The multisampled target follows at the next frame's size check.
    ReleaseTargets();
}

void SceneRenderer::EnsureTargets(int width, int height) {
    if (mQuality.msaaSamples <= 0) {
        ReleaseTargets();
        return;
    }
    if (mMsaaFramebuffer != 0 && mMsaaWidth == width && mMsaaHeight == height &&
        mMsaaSamples == mQuality.msaaSamples) {
        return;
    }
    ReleaseTargets();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(mQuality.msaaSamples, static_cast<int>(maxSamples));
    if (samples <= 0) {
        return;
    }
    glGenFramebuffers(1, &mMsaaFramebuffer);
    glGenRenderbuffers(1, &mMsaaColour);
    glGenRenderbuffers(1, &mMsaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, mMsaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mMsaaColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mMsaaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        engine::Log::Warning("renderer: no multisampled target; drawing without multisampling");
        ReleaseTargets();
        mQuality.msaaSamples = 0;
        return;
    }
    mMsaaWidth = width;
    mMsaaHeight = height;
    mMsaaSamples = mQuality.msaaSamples;
}

void SceneRenderer::ReleaseTargets() {
    if (mMsaaFramebuffer != 0) {
        glDeleteFramebuffers(1, &mMsaaFramebuffer);
        glDeleteRenderbuffers(1, &mMsaaColour);
        glDeleteRenderbuffers(1, &mMsaaDepth);
    }
    mMsaaFramebuffer = mMsaaColour = mMsaaDepth = 0;
    mMsaaWidth = mMsaaHeight = mMsaaSamples = 0;
}

bool SceneRenderer::IsKnownShader(const engine::Material& material) {
    const engine::Shader* shader = material.GetShader();
    if (shader == nullptr) {
        return false;
    }
    if (shader->Name() == engine::ShaderRegistry::kStandard ||
        shader->Name() == engine::ShaderRegistry::kGround ||
        shader->Name() == engine::ShaderRegistry::kGroundDecal) {
        return true;
    }
    if (mLoggedShaders.insert(shader->Name()).second) {
        engine::Log::Info("renderer: shader \"" + shader->Name() + "\" is drawn as \"Standard\"");
    }
    return true;
}

std::shared_ptr<engine::Mesh> SceneRenderer::BakedMesh(engine::SkinnedMeshRenderer& renderer) {
    Baked& baked = mBaked[&renderer];
    if (baked.owner.Get() != &renderer) {
        baked = Baked{};
        baked.owner = &renderer;
    }
    baked.lastUsed = mFrame;
    engine::Mesh pose;
    renderer.BakeMesh(pose);
    if (pose.VertexCount() == 0) {
        return nullptr;
    }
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
        baked.mesh->RecalculateBounds();
    }
    return baked.mesh;
}

void SceneRenderer::CollectScene(engine::Scene& scene, const glm::mat4& viewProjection,
                                 const glm::vec3& eye) {
    mBatches.clear();
    mBatchIndex.clear();
    mGroundItems.clear();
    mDecalItems.clear();
    const Frustum frustum(viewProjection);
    for (engine::Renderer* renderer : scene.FindComponents<engine::Renderer>()) {
        if (!renderer->IsVisible()) {
            continue;
        }
        const std::shared_ptr<engine::Material>& material = renderer->RenderedMaterial();
        if (!material || !IsKnownShader(*material)) {
            continue;
        }
        std::shared_ptr<engine::Mesh> mesh;
        if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(renderer)) {
            mesh = BakedMesh(*skinned);
        } else if (auto* filter = renderer->GetGameObject()->GetComponent<engine::MeshFilter>()) {
            mesh = filter->SharedMesh();
        }
        if (!mesh || mesh->VertexCount() == 0 || mesh->Triangles().empty()) {
            continue;
        }
        const glm::mat4 model = renderer->GetTransform()->LocalToWorldMatrix();
        if (IsGround(*material)) {
            mGroundItems.push_back({mesh, material.get(), model});
            continue;
        }
        const engine::MeshBounds& bounds = mesh->Bounds();
        const glm::vec3 centre = glm::vec3(model * glm::vec4(bounds.center, 1.0f));
        const float radius = glm::length(bounds.extents) * MaxScale(model) + 0.01f;
        if (!frustum.Sees(centre, radius)) {
            ++mStats.culledObjects;
            continue;
        }
        if (IsGroundDecal(*material)) {
            mDecalItems.push_back({mesh, material.get(), model});
            continue;
        }
        ++mStats.drawnObjects;
        const auto key =
            std::make_pair(static_cast<const void*>(mesh.get()), static_cast<const void*>(material.get()));
        auto [it, added] = mBatchIndex.emplace(key, mBatches.size());
        if (added) {
            Batch batch;
            batch.source = mesh;
            batch.material = material.get();
            batch.transparent = material->GetColor("_Color").a < 0.999f;
            batch.distance = glm::distance(centre, eye);
            mBatches.push_back(std::move(batch));
        }
        Batch& batch = mBatches[it->second];
        batch.distance = std::min(batch.distance, glm::distance(centre, eye));
        batch.models.push_back(model);
    }
    // Opaque batches by material, transparent ones back to front.
    std::stable_sort(mBatches.begin(), mBatches.end(), [](const Batch& a, const Batch& b) {
        if (a.transparent != b.transparent) {
            return !a.transparent;
        }
        if (a.transparent) {
            return a.distance > b.distance;
        }
        return a.material < b.material;
    });
    mInstances.clear();
    for (Batch& batch : mBatches) {
        batch.firstInstance = static_cast<int>(mInstances.size());
        mInstances.insert(mInstances.end(), batch.models.begin(), batch.models.end());
    }
}

void SceneRenderer::ResolveBatches() {
    for (Batch& batch : mBatches) {
        batch.mesh = mResources.Mesh(batch.source);
    }
    for (auto it = mBaked.begin(); it != mBaked.end();) {
        it = mFrame - it->second.lastUsed > 1 ? mBaked.erase(it) : std::next(it);
    }
}

void SceneRenderer::UploadInstances() {
    const std::size_t count = mInstances.size();
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    if (count > mInstanceCapacity) {
        mInstanceCapacity = std::max<std::size_t>(count * 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mInstanceCapacity * sizeof(glm::mat4)), nullptr,
                     GL_DYNAMIC_DRAW);
        mUploadedInstances.clear();
    }
    if (count == 0) {
        return;
    }
    // Only the span of instances that moved since the last frame goes up.
    std::size_t first = 0;
    std::size_t last = count;
    if (mUploadedInstances.size() == count) {
        while (first < count &&
               std::memcmp(&mInstances[first], &mUploadedInstances[first], sizeof(glm::mat4)) == 0) {
            ++first;
        }
        while (last > first &&
               std::memcmp(&mInstances[last - 1], &mUploadedInstances[last - 1], sizeof(glm::mat4)) == 0) {
            --last;
        }
    }
    if (last > first) {
        const auto bytes = static_cast<GLsizeiptr>((last - first) * sizeof(glm::mat4));
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(glm::mat4)), bytes,
                        &mInstances[first]);
        mResources.CountUpload(static_cast<std::uint64_t>(bytes));
    }
    mUploadedInstances = mInstances;
}

void SceneRenderer::BindInstances(const Batch& batch) {
    glBindVertexArray(batch.mesh->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    const std::size_t base = static_cast<std::size_t>(batch.firstInstance) * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModelAttribute + c);
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
        glVertexAttribDivisor(kModelAttribute + c, 1);
    }
}

GLuint SceneRenderer::MaterialTexture(const engine::Material& material, const char* name) {
    if (!material.HasProperty(name)) {
        return 0;
    }
    return mResources.Texture(material.GetTexture(name), mQuality.canvasPrecision);
}

void SceneRenderer::SetLighting(const GlProgram& program, const glm::vec3& eye,
                                const glm::mat4& lightViewProjection) {
    const GLuint p = program.Id();
    glUniform3fv(glGetUniformLocation(p, "uSunDirection"), 1,
                 glm::value_ptr(glm::normalize(mLight.towardSun)));
    glUniform3fv(glGetUniformLocation(p, "uSunColour"), 1, glm::value_ptr(mLight.sunColour));
    glUniform3fv(glGetUniformLocation(p, "uSkyAmbient"), 1, glm::value_ptr(mLight.skyAmbient));
    glUniform3fv(glGetUniformLocation(p, "uGroundAmbient"), 1, glm::value_ptr(mLight.groundAmbient));
    glUniform3fv(glGetUniformLocation(p, "uCameraPosition"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(p, "uFogColour"), 1, glm::value_ptr(mLight.fogColour));
    glUniform1f(glGetUniformLocation(p, "uFogDensity"), mLight.fogDensity);
    glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    const bool shadows = mShadowMap != 0;
    glUniform1f(glGetUniformLocation(p, "uShadowOn"), shadows ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, mShadowMap);
    glUniform1i(glGetUniformLocation(p, "uShadowMap"), 3);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::DrawShadows(const glm::mat4& lightViewProjection) {
    if (mShadowMap == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mShadowFramebuffer);
    glViewport(0, 0, mShadowSize, mShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(mShadow.Id());
    glUniformMatrix4fv(mShadow.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    for (const Batch& batch : mBatches) {
        if (!batch.mesh || batch.transparent) {
            continue;
        }
        BindInstances(batch);
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.models.size()));
        ++mStats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::DrawSky(const glm::mat4& viewProjection, const glm::vec3& eye) {
    // At the far plane: drawn where the depth buffer is still clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(mSky.Id());
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(mSky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(mSky.Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
    glUniform3fv(mSky.Uniform("uSunDirection"), 1, glm::value_ptr(glm::normalize(mLight.towardSun)));
    glUniform3fv(mSky.Uniform("uZenithColour"), 1, glm::value_ptr(mLight.zenithColour));
    glUniform3fv(mSky.Uniform("uHorizonColour"), 1, glm::value_ptr(mLight.horizonColour));
    glUniform3fv(mSky.Uniform("uFogColour"), 1, glm::value_ptr(mLight.fogColour));
    glBindVertexArray(mEmptyArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++mStats.drawCalls;
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawGround(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                               const glm::vec3& eye, const glm::vec3& focus) {
    if (mGroundItems.empty()) {
        return;
    }
    glUseProgram(mGround.Id());
    SetLighting(mGround, eye, lightViewProjection);
    glUniformMatrix4fv(mGround.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(mGround.Uniform("uMainTex"), 0);
    glUniform1i(mGround.Uniform("uDispTex"), 1);
    glUniform1i(mGround.Uniform("uGrain"), 2);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, mGrainTexture);
    glActiveTexture(GL_TEXTURE0);
    for (const GroundItem& item : mGroundItems) {
        const engine::Material& material = *item.material;
        const GLuint mainTex = MaterialTexture(material, "_MainTex");
        const GLuint dispTex = MaterialTexture(material, "_DispTex");
        const std::shared_ptr<engine::Texture> disp = material.GetTexture("_DispTex");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mainTex != 0 ? mainTex : mWhiteTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, dispTex != 0 ? dispTex : mWhiteTexture);
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(mGround.Uniform("uHasMainTex"), mainTex != 0 ? 1.0f : 0.0f);
        glUniform1f(mGround.Uniform("uHasDisp"), dispTex != 0 ? 1.0f : 0.0f);
        const glm::vec2 texel =
            disp ? glm::vec2(1.0f / disp->Width(), 1.0f / disp->Height()) : glm::vec2(1.0f);
        glUniform2fv(mGround.Uniform("uDispTexel"), 1, glm::value_ptr(texel));
        glUniform4fv(mGround.Uniform("uColor"), 1, glm::value_ptr(ToVec4(material.GetColor("_Color"))));
        glUniform1f(mGround.Uniform("uTrackDepth"), material.GetFloat("_TrackDepth"));
        glUniform1f(mGround.Uniform("uTrackDarkening"),
                    std::clamp(material.GetFloat("_TrackDarkening"), 0.0f, 1.0f));
        glUniformMatrix4fv(mGround.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(mGround.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const engine::MeshBounds& b = item.mesh->Bounds();
        glUniform2f(mGround.Uniform("uPlaneSize"), std::max(2.0f * b.extents.x, 1e-3f),
                    std::max(2.0f * b.extents.z, 1e-3f));
        if (IsGridPlane(*item.mesh)) {
            // The fine grid follows the camera's focus, snapped to its step so it does not swim.
            const glm::vec3 local = glm::vec3(glm::inverse(item.model) * glm::vec4(focus, 1.0f));
            // Two grid steps a canvas texel at most: finer shows nothing the canvas holds.
            const float baseStep = GroundGridSettings{}.innerStep;
            const float texelMetres =
                disp ? std::max(2.0f * b.extents.x / disp->Width(), 2.0f * b.extents.z / disp->Height())
                     : baseStep;
            const float scale = std::max(1.0f, 0.5f * texelMetres / baseStep);
            const float step = baseStep * scale;
            glUniform1f(mGround.Uniform("uGridScale"), scale);
            const glm::vec2 centre{std::round(local.x / step) * step, std::round(local.z / step) * step};
            glUniform1f(mGround.Uniform("uGridMode"), 1.0f);
            glUniform2fv(mGround.Uniform("uGridCentre"), 1, glm::value_ptr(centre));
            glUniform4f(mGround.Uniform("uPlaneBounds"), b.Min().x, b.Min().z, b.Max().x, b.Max().z);
            glUniform1f(mGround.Uniform("uPlaneHeight"), b.center.y);
            glBindVertexArray(mGridArray);
            glDrawElements(GL_TRIANGLES, mGridIndexCount, GL_UNSIGNED_INT, nullptr);
        } else {
            const GpuMesh* gpu = mResources.Mesh(item.mesh);
            if (gpu == nullptr) {
                continue;
            }
            glUniform1f(mGround.Uniform("uGridMode"), 0.0f);
            glBindVertexArray(gpu->vertexArray);
            glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        ++mStats.drawCalls;
    }
}

void SceneRenderer::DrawGroundDecals(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                                     const glm::vec3& eye) {
    if (mDecalItems.empty()) {
        return;
    }
    const GlProgram& program = mGroundDecal;
    glUseProgram(program.Id());
    SetLighting(program, eye, lightViewProjection);
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(program.Uniform("uDispTex"), 1);
    glUniform1i(program.Uniform("uGrain"), 2);
    // The ground's vertex shader, on the decal's own triangles and not lowered by its canvas.
    glUniform1f(program.Uniform("uGridMode"), 0.0f);
    glUniform1f(program.Uniform("uHasDisp"), 0.0f);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, mGrainTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The decal lies on the ground's own triangles: pulled toward the eye, it wins every depth test
    // there, and loses to whatever stands in front of the ground.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    for (const GroundItem& item : mDecalItems) {
        const engine::Material& material = *item.material;
        const GLuint dispTex = MaterialTexture(material, "_DispTex");
        const std::shared_ptr<engine::Texture> disp = material.GetTexture("_DispTex");
        const GpuMesh* gpu = mResources.Mesh(item.mesh);
        if (dispTex == 0 || !disp || gpu == nullptr) {
            continue;
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, dispTex);
        glUniform2f(program.Uniform("uDispTexel"), 1.0f / disp->Width(), 1.0f / disp->Height());
        const engine::MeshBounds& b = item.mesh->Bounds();
        glUniform2f(program.Uniform("uPlaneSize"), std::max(2.0f * b.extents.x, 1e-3f),
                    std::max(2.0f * b.extents.z, 1e-3f));
        glUniform4fv(program.Uniform("uColor"), 1, glm::value_ptr(ToVec4(material.GetColor("_Color"))));
        glUniform1f(program.Uniform("uTrackDepth"), material.GetFloat("_TrackDepth"));
        glUniform1f(program.Uniform("uTrackDarkening"),
                    std::clamp(material.GetFloat("_TrackDarkening"), 0.0f, 1.0f));
        glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glBindVertexArray(gpu->vertexArray);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++mStats.drawCalls;
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawBatches(const glm::mat4& viewProjection, const glm::mat4& lightViewProjection,
                                const glm::vec3& eye, bool transparent) {
    glUseProgram(mStandard.Id());
    SetLighting(mStandard, eye, lightViewProjection);
    glUniformMatrix4fv(mStandard.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(mStandard.Uniform("uMainTex"), 0);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    const GLint colour = mStandard.Uniform("uColor");
    const GLint hasMainTex = mStandard.Uniform("uHasMainTex");
    for (const Batch& batch : mBatches) {
        if (!batch.mesh || batch.transparent != transparent) {
            continue;
        }
        const engine::Material& material = *batch.material;
        const GLuint mainTex = MaterialTexture(material, "_MainTex");
        glBindTexture(GL_TEXTURE_2D, mainTex != 0 ? mainTex : mWhiteTexture);
        glUniform1f(hasMainTex, mainTex != 0 ? 1.0f : 0.0f);
        glUniform4fv(colour, 1, glm::value_ptr(ToVec4(material.GetColor("_Color"))));
        BindInstances(batch);
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.models.size()));
        ++mStats.drawCalls;
    }
    if (transparent) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void SceneRenderer::DrawParticles(engine::Scene& scene, const glm::mat4& viewProjection,
                                  const engine::Camera& camera) {
    const auto started = Clock::now();
    mParticleData.clear();
    for (engine::ParticleSystem* system : scene.FindComponents<engine::ParticleSystem>()) {
        if (!system->IsEnabled() || system->ParticleCount() == 0) {
            continue;
        }
        glm::vec4 colour(mLight.particleColour, 1.0f);
        if (auto* renderer = system->GetGameObject()->GetComponent<engine::Renderer>();
            renderer && renderer->RenderedMaterial()) {
            colour = ToVec4(renderer->RenderedMaterial()->GetColor("_Color"));
        }
        for (const engine::Particle& p : system->Particles()) {
            const float life = p.startLifetime > 0.0f ? p.remainingLifetime / p.startLifetime : 1.0f;
            const float fade = std::clamp(life / 0.3f, 0.0f, 1.0f);
            const float v[kParticleFloats] = {p.position.x, p.position.y, p.position.z, p.size,
                                              colour.x,     colour.y,     colour.z,     colour.w * fade};
            mParticleData.insert(mParticleData.end(), v, v + kParticleFloats);
        }
    }
    mCpuSeconds += std::chrono::duration<double>(Clock::now() - started).count();
    if (mParticleData.empty()) {
        return;
    }
    const auto bytes = static_cast<GLsizeiptr>(mParticleData.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, mParticleInstances);
    glBufferData(GL_ARRAY_BUFFER, bytes, mParticleData.data(), GL_STREAM_DRAW);
    mResources.CountUpload(static_cast<std::uint64_t>(bytes));
    const engine::Transform* t = camera.GetTransform();
    const glm::vec3 eye = t->Position();
    glUseProgram(mParticle.Id());
    glUniformMatrix4fv(mParticle.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(mParticle.Uniform("uCameraRight"), 1,
                 glm::value_ptr(glm::normalize(glm::cross(t->Up(), t->Forward()))));
    glUniform3fv(mParticle.Uniform("uCameraUp"), 1, glm::value_ptr(t->Up()));
    glUniform3fv(mParticle.Uniform("uCameraPosition"), 1, glm::value_ptr(eye));
    glUniform3fv(mParticle.Uniform("uFogColour"), 1, glm::value_ptr(mLight.fogColour));
    glUniform1f(mParticle.Uniform("uFogDensity"), mLight.fogDensity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(mParticleArray);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                          static_cast<GLsizei>(mParticleData.size() / kParticleFloats));
    ++mStats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Render(engine::Scene* scene, int framebufferWidth, int framebufferHeight) {
    mStats = {};
    mCpuSeconds = 0.0;
    if (!mReady || framebufferWidth <= 0 || framebufferHeight <= 0) {
        return;
    }
    ApplyQuality();
    engine::Camera* camera = scene ? engine::Camera::Main() : nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (camera == nullptr) {
        glClearColor(mLight.fogColour.x * 0.2f, mLight.fogColour.y * 0.2f, mLight.fogColour.z * 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        const auto started = Clock::now();
        const glm::mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
        const engine::Transform* t = camera->GetTransform();
        const glm::vec3 eye = t->Position();
        glm::vec3 ahead = t->Forward();
        ahead.y = 0.0f;
        ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 focus = eye + ahead * mLight.focusAhead;
        CollectScene(*scene, viewProjection, eye);
        mCpuSeconds += std::chrono::duration<double>(Clock::now() - started).count();

        // The sun's box around the focus, its texels snapped so shadow edges stay still.
        const glm::vec3 sun = glm::normalize(mLight.towardSun);
        const float reach = mLight.shadowReach;
        glm::mat4 lightView = glm::lookAt(focus + sun * (reach * 4.0f), focus, glm::vec3(0.0f, 1.0f, 0.0f));
        if (mShadowSize > 0) {
            const float texel = 2.0f * reach / static_cast<float>(mShadowSize);
            const glm::vec4 origin = lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
            lightView = glm::translate(glm::mat4(1.0f),
                                       glm::vec3(std::round(origin.x / texel) * texel - origin.x,
                                                 std::round(origin.y / texel) * texel - origin.y, 0.0f)) *
                        lightView;
        }
        const glm::mat4 lightViewProjection =
            glm::ortho(-reach, reach, -reach, reach, 0.1f, reach * 8.0f) * lightView;

        ResolveBatches();
        UploadInstances();
        DrawShadows(lightViewProjection);

        EnsureTargets(framebufferWidth, framebufferHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
        glViewport(0, 0, framebufferWidth, framebufferHeight);
        glClearColor(mLight.fogColour.x, mLight.fogColour.y, mLight.fogColour.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Near to far, so the depth test spares the software renderer's fill: objects, the ground
        // around them, and the sky only where nothing else was drawn.
        DrawBatches(viewProjection, lightViewProjection, eye, false);
        DrawGround(viewProjection, lightViewProjection, eye, focus);
        DrawGroundDecals(viewProjection, lightViewProjection, eye);
        DrawSky(viewProjection, eye);
        DrawParticles(*scene, viewProjection, *camera);
        DrawBatches(viewProjection, lightViewProjection, eye, true);
        if (mMsaaFramebuffer != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsaaFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, framebufferWidth, framebufferHeight, 0, 0, framebufferWidth,
                              framebufferHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // The overlays start from a known state: the window's framebuffer, no depth, alpha blending.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    if (scene != nullptr) {
        for (OverlayDrawer* overlay : mOverlays) {
            overlay->DrawOverlay(*scene, framebufferWidth, framebufferHeight, mStats);
        }
    }
    glDisable(GL_BLEND);
    if (scene != mLastScene) {
        // A scene change: what the new scene did not draw in its first frame belonged to the old one.
        mLastScene = scene;
        mResources.ReleaseUnused();
    }
    mResources.EndFrame();
    mStats.uploadedBytes += mResources.TakeUploadedBytes();
    std::uint64_t msaaBytes = 0;
    if (mMsaaFramebuffer != 0) {
        msaaBytes = static_cast<std::uint64_t>(mMsaaWidth) * mMsaaHeight * mMsaaSamples * 8u;
    }
    const std::uint64_t shadowBytes = static_cast<std::uint64_t>(mShadowMap != 0 ? mShadowSize : 0) *
                                      static_cast<std::uint64_t>(mShadowMap != 0 ? mShadowSize : 0) * 4u;
    mStats.gpuMemoryBytes += mResources.MemoryBytes() + mStaticMemory + msaaBytes + shadowBytes +
                             mInstanceCapacity * sizeof(glm::mat4);
    ++mFrame;
    ++mTotals.frames;
    mTotals.drawCalls += mStats.drawCalls;
    mTotals.uploadedBytes += mStats.uploadedBytes;
    mTotals.peakGpuMemory = std::max(mTotals.peakGpuMemory, mStats.gpuMemoryBytes);
    mTotals.peakDrawCalls = std::max(mTotals.peakDrawCalls, mStats.drawCalls);
}

}  // namespace platform::gpu
