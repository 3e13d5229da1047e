/*
 * Issues the GL draws of a frame, one method per pass, from a DrawList and a FrameView. Initialise
 * comes first and makes the programs, buffers and textures that the passes share. For each list,
 * ResolveMeshes and UploadInstances must run before Shadows and Batches, which look up meshes by
 * batch index and read the shared instance buffer. The ground, soft ground and decal passes fetch
 * their meshes from the resource cache themselves. Passes set their own depth and blend state, and
 * rely on texture unit 0 being active between them.
 */
#include "platform/gpu/scene_passes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics/mesh.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "platform/gpu/draw_list.h"
#include "platform/gpu/grain_noise.h"
#include "platform/gpu/ground_grid.h"
#include "platform/gpu/pass_state.h"
#include "platform/gpu/render_stats.h"

namespace platform::gpu {
namespace {

// The particle array uses the first two of these, 4 and 5, for its own per-instance data.
constexpr GLuint kModelAttribute = 4;  // four vec4 columns: 4..7
// Gives 16 texels to a coarse noise cell and 4 to a fine one; as a power of two it also halves
// evenly down the mip chain.
constexpr int kGrainSide = 128;

// Texture units: the surface's picture, its canvas, the soil's grain, the sun's shadow map.
constexpr int kMainUnit = 0;
constexpr int kDispUnit = 1;
constexpr int kGrainUnit = 2;
constexpr int kShadowUnit = 3;
constexpr int kDetailUnit = 4;  // 4..6: the ground's three detail textures

// As many soft-ground areas as the ground's shader takes (its uSoftAreas).
constexpr int kMaxSoftGroundAreas = 8;

// Leaves the given unit active. Callers go back to GL_TEXTURE0 afterwards, because Batches binds
// its picture without naming a unit.
void Bind(int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Extents are half sizes, hence the doubling; the lower limit keeps a flat side from giving a size
// of zero.
glm::vec2 PlaneSize(const engine::MeshBounds& b) {
    return {std::max(2.0f * b.extents.x, 1e-3f), std::max(2.0f * b.extents.z, 1e-3f)};
}

// Normals need the inverse transpose to stay perpendicular under uneven scale: a scale of (2, 1,
// 1) turns into (0.5, 1, 1). The model must therefore be invertible. Acts on the program in use.
void SetModel(const GroundUniforms& u, const glm::mat4& model) {
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
}

// Shared by Ground and Decals, whose programs take the same set of uniforms.
void SetMarks(const GroundUniforms& u, const Surface& s) {
    glUniform4fv(u.colour, 1, glm::value_ptr(s.colour));
    glUniform1f(u.trackDepth, s.trackDepth);
    glUniform1f(u.trackDarkening, s.trackDarkening);
}

}  // namespace

// A failed build returns before any buffer or texture is made and leaves mReady false, which
// Release relies on.
bool ScenePasses::Initialise(GlFlavour flavour) {
    if (!mPrograms.Build(flavour)) {
        return false;
    }
    // Only the name is made here; UploadInstances allocates the storage once it knows how many
    // instances there are.
    glGenBuffers(1, &mInstanceBuffer);

    // The default settings give 257 lines, so 66049 vertices, too many for 16-bit indices. Ground
    // takes its snapping step from the same defaults, so the two must change together.
    const GroundGrid grid = MakeGroundGrid({});
    glGenVertexArrays(1, &mGridArray);
    glGenBuffers(2, mGridBuffers);
    glBindVertexArray(mGridArray);
    glBindBuffer(GL_ARRAY_BUFFER, mGridBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.offsets.size() * sizeof(glm::vec3)),
                 grid.offsets.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    // The vertex array records this binding, so it must be made while mGridArray is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mGridBuffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.triangles.size() * sizeof(unsigned)),
                 grid.triangles.data(), GL_STATIC_DRAW);
    mGridIndexCount = static_cast<GLsizei>(grid.triangles.size());
    mStaticMemory += grid.offsets.size() * sizeof(glm::vec3) + grid.triangles.size() * sizeof(unsigned);

    // Ordered for a four-vertex triangle strip: the two lower corners, then the two upper ones, of
    // a unit square about the origin.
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
    // Two vec4 per particle, at byte offsets 0 and 16. The pointers refer to the buffer by name,
    // so they remain valid when Particles gives it new storage each frame.
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(kModelAttribute + a);
        glVertexAttribPointer(
            kModelAttribute + a, 4, GL_FLOAT, GL_FALSE, DrawList::kParticleFloats * sizeof(float),
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a * 4 * sizeof(float))));
        // A divisor of 1 advances the attribute once per particle instead of once per corner.
        glVertexAttribDivisor(kModelAttribute + a, 1);
    }
    // Sky draws without vertex data, but a core profile still requires a vertex array to be bound.
    glGenVertexArrays(1, &mEmptyArray);
    // Unbound so that later attribute or index buffer calls do not alter the particle or sky
    // array.
    glBindVertexArray(0);

    const std::vector<unsigned char> grain = MakeGrainNoise(kGrainSide);
    glGenTextures(1, &mGrainTexture);
    glBindTexture(GL_TEXTURE_2D, mGrainTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kGrainSide, kGrainSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 grain.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Four bytes a texel, and a third more for the mip levels: 65536 bytes become 87381.
    mStaticMemory += static_cast<std::uint64_t>(kGrainSide) * kGrainSide * 4 * 4 / 3;

    // One white texel, which TextureOrWhite hands out when a surface has no texture of its own.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Set last, once everything Release deletes exists.
    mReady = true;
    return true;
}

// Needs the context current. The programs go before the mReady test, so they are released after a
// failed Initialise too. A second call finds mReady false and deletes no buffers or textures.
void ScenePasses::Release() {
    mPrograms.Release();
    if (!mReady) {
        return;
    }
    mReady = false;
    glDeleteBuffers(1, &mInstanceBuffer);
    glDeleteBuffers(2, mGridBuffers);
    glDeleteVertexArrays(1, &mGridArray);
    glDeleteBuffers(1, &mParticleCorners);
    glDeleteBuffers(1, &mParticleInstances);
    glDeleteVertexArrays(1, &mParticleArray);
    glDeleteVertexArrays(1, &mEmptyArray);
    glDeleteTextures(1, &mWhiteTexture);
    glDeleteTextures(1, &mGrainTexture);
    mInstanceBuffer = mGridArray = mParticleCorners = mParticleInstances = mParticleArray = mEmptyArray = 0;
    mGridBuffers[0] = mGridBuffers[1] = 0;
    mWhiteTexture = mGrainTexture = 0;
    // Zero capacity makes the next UploadInstances allocate storage for the new buffer name.
    mInstanceCapacity = 0;
    mStaticMemory = 0;
    // The copy described a buffer that is now gone; keeping it could make the next upload skip
    // instances.
    mUploadedInstances.clear();
}

// Keeps mBatchMeshes parallel to the list's batches. An empty mesh leaves a null in its place
// instead of being dropped, since the passes use one index for both.
void ScenePasses::ResolveMeshes(const DrawList& list) {
    mBatchMeshes.clear();
    for (const DrawBatch& batch : list.Batches()) {
        mBatchMeshes.push_back(mResources.Mesh(batch.mesh));
    }
}

// Keeps mUploadedInstances as a copy of what the buffer holds and compares the new matrices with
// it, to send as little as possible.
void ScenePasses::UploadInstances(const DrawList& list) {
    const std::vector<glm::mat4>& instances = list.Instances();
    const std::size_t count = instances.size();
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    if (count > mInstanceCapacity) {
        // Doubling leaves room so that a slowly growing scene does not reallocate each frame: 10
        // instances reserve 64, 100 reserve 200.
        mInstanceCapacity = std::max<std::size_t>(count * 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mInstanceCapacity * sizeof(glm::mat4)), nullptr,
                     GL_DYNAMIC_DRAW);
        // New storage has undefined contents, so the old copy no longer describes it; clearing it
        // forces a full upload below.
        mUploadedInstances.clear();
    }
    // The buffer is left as it was, so the copy still matches it and needs no change.
    if (count == 0) {
        return;
    }
    // Only the span of instances that moved since the last frame goes up.
    std::size_t first = 0;
    std::size_t last = count;
    // With a different count the whole range is sent, as first and last keep their starting
    // values.
    if (mUploadedInstances.size() == count) {
        while (first < count &&
               std::memcmp(&instances[first], &mUploadedInstances[first], sizeof(glm::mat4)) == 0) {
            ++first;
        }
        // Together the two scans find one span. If 3 and 6 of ten instances changed, first is 3
        // and last is 7, so four matrices (256 bytes) go up, including the unchanged 4 and 5.
        while (last > first &&
               std::memcmp(&instances[last - 1], &mUploadedInstances[last - 1], sizeof(glm::mat4)) == 0) {
            --last;
        }
    }
    // When nothing moved, first has reached count and equals last, and no bytes are sent.
    if (last > first) {
        const auto bytes = static_cast<GLsizeiptr>((last - first) * sizeof(glm::mat4));
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(glm::mat4)), bytes,
                        &instances[first]);
        mResources.CountUpload(static_cast<std::uint64_t>(bytes));
    }
    mUploadedInstances = instances;
}

// Points the mesh's instance attributes at this batch's part of the shared buffer. The vertex
// array stores these pointers, so they must be set again before each batch's draw: the same mesh
// may serve another batch with another offset.
void ScenePasses::BindInstances(const DrawBatch& batch, const GpuMesh& mesh) {
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    // The offset stands in for a base instance in the draw call: firstInstance 3 starts at byte
    // 192, and its third column at 224.
    const std::size_t base = static_cast<std::size_t>(batch.firstInstance) * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModelAttribute + c);
        glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
        glVertexAttribDivisor(kModelAttribute + c, 1);
    }
}

GLuint ScenePasses::TextureOrWhite(const std::shared_ptr<engine::Texture>& texture, const FrameView& view,
                                   bool& present) {
    const GLuint name = mResources.Texture(texture, view.precision);
    present = name != 0;
    return present ? name : mWhiteTexture;
}

// Sets the detail look on the program in use. It is all or nothing: a null look, a null first
// texture, or one of the three without a GPU copy turns detail off. Ground, SoftGround and Decals
// share it.
void ScenePasses::SetGroundLook(const GroundLookUniforms& u, const Surface* look, const FrameView& view) {
    bool present = look != nullptr && look->detail[0] != nullptr;
    for (int i = 0; i < 3 && present; ++i) {
        glUniform1i(u.detail[i], kDetailUnit + i);
        bool here = false;
        Bind(kDetailUnit + i, TextureOrWhite(look->detail[i], view, here));
        // A missing texture ends the loop through its condition, so the remaining ones are not
        // fetched.
        present = here;
    }
    glActiveTexture(GL_TEXTURE0);
    // Written on both paths, because a uniform keeps its value and an earlier surface may have
    // turned detail on.
    glUniform1f(u.hasDetail, present ? 1.0f : 0.0f);
    if (!present) {
        return;
    }
    glUniform3fv(u.slopeColour, 1, glm::value_ptr(look->slopeColour));
    glUniform3fv(u.highColour, 1, glm::value_ptr(look->highColour));
    glUniform1f(u.highFrom, look->highFrom);
    glUniform1f(u.highBand, look->highBand);
}

// Uniform calls act on the current program, so glUseProgram must come before this. Each lit pass
// calls it again because uniforms belong to a single program.
void ScenePasses::SetLighting(const LightingUniforms& u, const FrameView& view) {
    // The direction must not be zero, as normalising it would then give NaN.
    glUniform3fv(u.sunDirection, 1, glm::value_ptr(glm::normalize(mLight.towardSun)));
    glUniform3fv(u.sunColour, 1, glm::value_ptr(mLight.sunColour));
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(mLight.skyAmbient));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(mLight.groundAmbient));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(view.eye));
    glUniform3fv(u.fogColour, 1, glm::value_ptr(mLight.fogColour));
    glUniform1f(u.fogDensity, mLight.fogDensity);
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(view.lightViewProjection));
    // Without a shadow map unit 3 gets texture 0, and this flag tells the shader so.
    glUniform1f(u.shadowOn, view.shadowMap != 0 ? 1.0f : 0.0f);
    Bind(kShadowUnit, view.shadowMap);
    glUniform1i(u.shadowMap, kShadowUnit);
    // Bind left the shadow unit active.
    glActiveTexture(GL_TEXTURE0);
}

// Draws the opaque batches' depth as seen from the light. Ground, soft ground, decals and
// particles are not drawn here. The shadow framebuffer and its viewport stay set on return, so the
// caller must set its own target before the next pass.
void ScenePasses::Shadows(const DrawList& list, const FrameView& view, GLuint framebuffer, int side,
                          RenderStats& stats) {
    if (view.shadowMap == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, side, side);
    // glClear obeys the depth mask, so writes must be on first; Particles, for one, leaves them
    // off.
    PassState{.depthTest = true, .depthWrite = true}.Apply();
    glClear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depths slightly away from the light, so that lit faces do not shadow
    // themselves through rounding.
    PassState{.offsetFactor = 1.5f, .offsetUnits = 2.0f}.Apply();
    const Program<ShadowUniforms>& program = mPrograms.shadow;
    glUseProgram(program.gl.Id());
    glUniformMatrix4fv(program.u.lightViewProjection, 1, GL_FALSE, glm::value_ptr(view.lightViewProjection));
    for (std::size_t i = 0; i < list.Batches().size(); ++i) {
        const DrawBatch& batch = list.Batches()[i];
        const GpuMesh* mesh = mBatchMeshes[i];
        // Skips empty meshes, and transparent surfaces, which therefore cast no shadow.
        if (!mesh || batch.surface->transparent) {
            continue;
        }
        BindInstances(batch, *mesh);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.models.size()));
        ++stats.drawCalls;
    }
}

// One call draws the opaque batches or the transparent ones, in list order, so a full frame takes
// two calls.
void ScenePasses::Batches(const DrawList& list, const FrameView& view, bool transparent, RenderStats& stats) {
    const Program<StandardUniforms>& program = mPrograms.standard;
    glUseProgram(program.gl.Id());
    SetLighting(program.u.light, view);
    glUniformMatrix4fv(program.u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(program.u.mainTex, kMainUnit);
    // Transparent surfaces are still hidden by nearer opaque ones, but write no depth and so do
    // not block what is drawn behind them later.
    PassState{.depthWrite = !transparent, .blend = transparent}.Apply();
    for (std::size_t i = 0; i < list.Batches().size(); ++i) {
        const DrawBatch& batch = list.Batches()[i];
        const GpuMesh* mesh = mBatchMeshes[i];
        if (!mesh || batch.surface->transparent != transparent) {
            continue;
        }
        bool hasMainTex = false;
        // Goes to unit 0, which SetLighting has just made active again.
        glBindTexture(GL_TEXTURE_2D, TextureOrWhite(batch.surface->mainTex, view, hasMainTex));
        glUniform1f(program.u.hasMainTex, hasMainTex ? 1.0f : 0.0f);
        glUniform4fv(program.u.colour, 1, glm::value_ptr(batch.surface->colour));
        BindInstances(batch, *mesh);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.models.size()));
        ++stats.drawCalls;
    }
}

// Draws the firm ground, either on the camera-centred grid or on the mesh's own triangles, and
// then the soft patches through SoftGround.
void ScenePasses::Ground(const DrawList& list, const FrameView& view, RenderStats& stats) {
    // Soft patches can exist without firm ground, so they are drawn on this path as well.
    if (list.Ground().empty()) {
        SoftGround(list, view, stats);
        return;
    }
    const Program<GroundUniforms>& program = mPrograms.ground;
    const GroundUniforms& u = program.u;
    PassState{}.Apply();
    glUseProgram(program.gl.Id());
    SetLighting(u.light, view);
    const std::vector<SoftGroundArea>& areas = list.SoftGroundAreas();
    // Areas past the eighth are left out, to stay within the shader's array.
    const int areaCount = static_cast<int>(std::min<std::size_t>(areas.size(), kMaxSoftGroundAreas));
    std::array<glm::vec4, kMaxSoftGroundAreas> packed{};
    for (int i = 0; i < areaCount; ++i) {
        const SoftGroundArea& area = areas[static_cast<std::size_t>(i)];
        packed[static_cast<std::size_t>(i)] = {area.min, area.max};
    }
    // The full array is sent, with unused entries zero; softAreaCount says how many hold an area.
    glUniform4fv(u.softAreas, kMaxSoftGroundAreas, glm::value_ptr(packed[0]));
    glUniform1i(u.softAreaCount, areaCount);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(u.mainTex, kMainUnit);
    glUniform1i(u.dispTex, kDispUnit);
    glUniform1i(u.grain, kGrainUnit);
    Bind(kGrainUnit, mGrainTexture);
    for (const DrawItem& item : list.Ground()) {
        const Surface& s = *item.surface;
        bool hasMainTex = false;
        bool hasDisp = false;
        Bind(kMainUnit, TextureOrWhite(s.mainTex, view, hasMainTex));
        Bind(kDispUnit, TextureOrWhite(s.dispTex, view, hasDisp));
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(u.hasMainTex, hasMainTex ? 1.0f : 0.0f);
        glUniform1f(u.hasDisp, hasDisp ? 1.0f : 0.0f);
        SetGroundLook(u.look, &s, view);
        // The size of one canvas texel in texture coordinates, 1/1024 for a side of 1024; without
        // a canvas it is 1, which avoids dividing by zero.
        const glm::vec2 texel = s.dispSize.x > 0 ? 1.0f / glm::vec2(s.dispSize) : glm::vec2(1.0f);
        glUniform2fv(u.dispTexel, 1, glm::value_ptr(texel));
        SetMarks(u, s);
        SetModel(u, item.model);
        const engine::MeshBounds& b = item.mesh->Bounds();
        glUniform2fv(u.planeSize, 1, glm::value_ptr(PlaneSize(b)));
        if (IsGridPlane(*item.mesh)) {
            // The fine grid follows the camera's focus, snapped to its step so it does not swim.
            const glm::vec3 local = glm::vec3(glm::inverse(item.model) * glm::vec4(view.focus, 1.0f));
            // Two grid steps a canvas texel at most: finer shows nothing the canvas holds.
            const float baseStep = GroundGridSettings{}.innerStep;
            const float texelMetres = s.dispSize.x > 0 ? std::max(2.0f * b.extents.x / s.dispSize.x,
                                                                  2.0f * b.extents.z / s.dispSize.y)
                                                       : baseStep;
            // With texels of 1 m and a base step of 0.25 m the scale is 2 and the step 0.5 m.
            // Finer canvases, or none, stay at scale 1.
            const float scale = std::max(1.0f, 0.5f * texelMetres / baseStep);
            const float step = baseStep * scale;
            glUniform1f(u.gridScale, scale);
            // At a step of 0.5, a local x of 10.3 is 20.6 steps, which rounds to 21 and puts the
            // centre at 10.5.
            const glm::vec2 centre{std::round(local.x / step) * step, std::round(local.z / step) * step};
            glUniform1f(u.gridMode, 1.0f);
            glUniform2fv(u.gridCentre, 1, glm::value_ptr(centre));
            // The grid is built without regard to this plane's size, so the plane's edges and
            // height, in its own space, go along as uniforms.
            glUniform4f(u.planeBounds, b.Min().x, b.Min().z, b.Max().x, b.Max().z);
            glUniform1f(u.planeHeight, b.center.y);
            glBindVertexArray(mGridArray);
            glDrawElements(GL_TRIANGLES, mGridIndexCount, GL_UNSIGNED_INT, nullptr);
        } else {
            const GpuMesh* gpu = mResources.Mesh(item.mesh);
            if (gpu == nullptr) {
                continue;
            }
            // Must be reset here, since a grid plane drawn earlier in the loop leaves the mode at
            // 1.
            glUniform1f(u.gridMode, 0.0f);
            glBindVertexArray(gpu->vertexArray);
            glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        ++stats.drawCalls;
    }
    SoftGround(list, view, stats);
}

// Called from Ground on both of its paths. It uses a program of its own, so lighting, camera and
// grain are set again.
void ScenePasses::SoftGround(const DrawList& list, const FrameView& view, RenderStats& stats) {
    if (list.SoftGround().empty()) {
        return;
    }
    const Program<SoftGroundUniforms>& program = mPrograms.softGround;
    const SoftGroundUniforms& u = program.u;
    PassState{}.Apply();
    glUseProgram(program.gl.Id());
    SetLighting(u.light, view);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(u.grain, kGrainUnit);
    Bind(kGrainUnit, mGrainTexture);
    glActiveTexture(GL_TEXTURE0);
    // The rim blends into the firm ground the patches lie in: the first ground drawn.
    SetGroundLook(u.look, list.Ground().empty() ? nullptr : list.Ground().front().surface, view);
    for (const DrawItem& item : list.SoftGround()) {
        const Surface& s = *item.surface;
        const GpuMesh* gpu = mResources.Mesh(item.mesh);
        if (gpu == nullptr) {
            continue;
        }
        // Without firm ground the patch's own colour takes its place, so the rim has something to
        // blend into.
        const glm::vec3 ground =
            list.Ground().empty() ? glm::vec3(s.colour) : glm::vec3(list.Ground().front().surface->colour);
        glUniform4fv(u.colour, 1, glm::value_ptr(s.colour));
        glUniform3fv(u.groundColour, 1, glm::value_ptr(ground));
        glUniform1f(u.trackDepth, s.trackDepth);
        glUniform1f(u.wetness, s.wetness);
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(item.model));
        // The bounds are taken through the model matrix, as each patch needs its area in world
        // space.
        const SoftGroundArea area = AreaInTheWorld(item.mesh->Bounds(), item.model);
        glUniform4f(u.area, area.min.x, area.min.y, area.max.x, area.max.y);
        glBindVertexArray(gpu->vertexArray);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
}

// Needs the ground's depth already in the buffer, because the decals are tested against it and
// write none themselves.
void ScenePasses::Decals(const DrawList& list, const FrameView& view, RenderStats& stats) {
    if (list.Decals().empty()) {
        return;
    }
    const Program<GroundUniforms>& program = mPrograms.groundDecal;
    const GroundUniforms& u = program.u;
    glUseProgram(program.gl.Id());
    SetLighting(u.light, view);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(u.dispTex, kDispUnit);
    glUniform1i(u.grain, kGrainUnit);
    // The ground's vertex shader, on the decal's own triangles and not lowered by its canvas.
    glUniform1f(u.gridMode, 0.0f);
    glUniform1f(u.hasDisp, 0.0f);
    Bind(kGrainUnit, mGrainTexture);
    // Prints take the colour of the ground they lie on.
    SetGroundLook(u.look, list.Ground().empty() ? nullptr : list.Ground().front().surface, view);
    // The decal lies on the ground's own triangles: pulled toward the eye, it wins every depth test
    // there, and loses to whatever stands in front of the ground.
    PassState{.depthWrite = false, .blend = true, .offsetFactor = -1.0f, .offsetUnits = -4.0f}.Apply();
    for (const DrawItem& item : list.Decals()) {
        const Surface& s = *item.surface;
        // Asks the cache directly instead of using TextureOrWhite: a decal without its canvas is
        // skipped, not drawn with a white one.
        const GLuint dispTex = mResources.Texture(s.dispTex, view.precision);
        const GpuMesh* gpu = mResources.Mesh(item.mesh);
        if (dispTex == 0 || gpu == nullptr) {
            continue;
        }
        Bind(kDispUnit, dispTex);
        glUniform2f(u.dispTexel, 1.0f / s.dispSize.x, 1.0f / s.dispSize.y);
        glUniform2fv(u.planeSize, 1, glm::value_ptr(PlaneSize(item.mesh->Bounds())));
        SetMarks(u, s);
        SetModel(u, item.model);
        glBindVertexArray(gpu->vertexArray);
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    // The loop leaves the canvas unit active.
    glActiveTexture(GL_TEXTURE0);
}

// Belongs after the opaque passes, whose depth keeps the sky from covering them.
void ScenePasses::Sky(const FrameView& view, RenderStats& stats) {
    // At the far plane: drawn where the depth buffer is still clear.
    PassState{.depthWrite = false}.Apply();
    const Program<SkyUniforms>& program = mPrograms.sky;
    glUseProgram(program.gl.Id());
    // Lets the shader turn a screen position back into a world-space view direction.
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(program.u.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(program.u.cameraPosition, 1, glm::value_ptr(view.eye));
    glUniform3fv(program.u.sunDirection, 1, glm::value_ptr(glm::normalize(mLight.towardSun)));
    glUniform3fv(program.u.zenithColour, 1, glm::value_ptr(mLight.zenithColour));
    glUniform3fv(program.u.horizonColour, 1, glm::value_ptr(mLight.horizonColour));
    glUniform3fv(program.u.fogColour, 1, glm::value_ptr(mLight.fogColour));
    glBindVertexArray(mEmptyArray);
    // A single triangle with no vertex data; the vertex shader has to derive its corners from the
    // vertex index.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Draws the particles as camera-facing squares, one instance each, tested against the depth
// already drawn.
void ScenePasses::Particles(const DrawList& list, const FrameView& view, const engine::Camera& camera,
                            RenderStats& stats) {
    const std::vector<float>& data = list.Particles();
    if (data.empty()) {
        return;
    }
    const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, mParticleInstances);
    // Replacing the whole storage each time spares the driver from waiting for an earlier draw
    // that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER, bytes, data.data(), GL_STREAM_DRAW);
    mResources.CountUpload(static_cast<std::uint64_t>(bytes));
    const engine::Transform* t = camera.GetTransform();
    const Program<ParticleUniforms>& program = mPrograms.particle;
    glUseProgram(program.gl.Id());
    glUniformMatrix4fv(program.u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // The order of the cross product matters: up +Y and forward +Z give +X, and swapping them
    // would mirror the squares.
    glUniform3fv(program.u.cameraRight, 1, glm::value_ptr(glm::normalize(glm::cross(t->Up(), t->Forward()))));
    glUniform3fv(program.u.cameraUp, 1, glm::value_ptr(t->Up()));
    glUniform3fv(program.u.cameraPosition, 1, glm::value_ptr(t->Position()));
    glUniform3fv(program.u.fogColour, 1, glm::value_ptr(mLight.fogColour));
    glUniform1f(program.u.fogDensity, mLight.fogDensity);
    // Without depth writes, overlapping particles blend instead of cutting each other off.
    PassState{.depthWrite = false, .blend = true}.Apply();
    glBindVertexArray(mParticleArray);
    // Four strip corners per instance; the instance count is the number of floats divided by the
    // floats per particle.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4,
                          static_cast<GLsizei>(data.size() / DrawList::kParticleFloats));
    ++stats.drawCalls;
}

}  // namespace platform::gpu
