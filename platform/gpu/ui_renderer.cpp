/*
 * Draws interface quads and overlay text in GL from a batcher the painter fills on the CPU.
 * Initialise must succeed first; then each frame runs Draw, which resets the counters, and after
 * it DrawTextLines, which adds to them. Both clear the shared batcher, paint into it and pass it
 * to Submit with their own layer, so its contents last only until the next of these calls. Submit
 * grows the shared index buffer, uploads changed vertices and issues at most one draw call per
 * batch.
 */
#include "platform/gpu/ui_renderer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/pass_state.h"

namespace platform::gpu {

namespace {

// Overlays start from the state the scene renderer hands them (SceneRenderer::Render), and every
// pass there sets its own whole state: the interface pass puts that hand-over state back instead
// of asking GL what was set. In a browser each such question is a round trip that waits for the
// GPU to catch up, which cost more than the rest of a menu frame.
void LeaveOverlayState() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    PassState{.depthTest = false, .blend = true}.Apply();
}

}  // namespace

UiRenderer::UiRenderer(UiRendererSettings settings) : mSettings(std::move(settings)) {
    mPainter = std::make_unique<interface::WidgetPainter>(mAtlas, mSettings.look, mSettings.layout);
}

// The buffer, texture and sampler names are plain integers, so destruction deletes none of them;
// Release has to run first.
UiRenderer::~UiRenderer() = default;

bool UiRenderer::Initialise(GlFlavour flavour, GpuResources& resources) {
    // Makes a repeated call start clean; it does nothing while mReady is false.
    Release();
    mResources = &resources;
    // Release keeps the atlas, so a later Initialise uploads the faces already read instead of
    // loading them again.
    if (!mAtlas.IsLoaded())
        mAtlas.Load(mSettings.font);
    if (!mShader.Build(flavour))
        return false;

    glGenBuffers(1, &mIndexBuffer);
    for (Layer* layer : {&mWidgets, &mLines}) {
        glGenVertexArrays(1, &layer->vertexArray);
        glGenBuffers(1, &layer->vertexBuffer);
        glBindVertexArray(layer->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, layer->vertexBuffer);
        // Recorded in the bound vertex array, so both layers draw from one index buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        const auto stride = static_cast<GLsizei>(sizeof(interface::UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, uv)));
        // Four bytes normalised to 0..1 floats: 255 arrives in the shader as 1.0.
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, shape)));
    }
    glBindVertexArray(0);

    // Without a font the atlas is one empty texel, so text-free drawing still has a texture bound.
    const std::uint8_t empty = 0;
    const bool hasFont = mAtlas.IsLoaded();
    const int width = hasFont ? mAtlas.Width() : 1;
    const int height = hasFont ? mAtlas.Height() : 1;
    glGenTextures(1, &mAtlasTexture);
    glBindTexture(GL_TEXTURE_2D, mAtlasTexture);
    // One-byte texels leave rows unpadded: at width 5 the default alignment of 4 would step 8
    // bytes per row and skew the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 hasFont ? mAtlas.Pixels().data() : &empty);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A bound sampler object overrides the texture's own filter and wrap settings, so shared
    // pictures need no change to theirs.
    glGenSamplers(1, &mPictureSampler);
    glSamplerParameteri(mPictureSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(mPictureSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(mPictureSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mPictureSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mAtlasBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    mPendingUpload = mAtlasBytes;
    mReady = true;
    return true;
}

void UiRenderer::Draw(const engine::Scene& scene, int framebufferWidth, int framebufferHeight) {
    mStats = UiFrameStats{};
    // The atlas bytes from Initialise are reported once, even if this call returns early.
    mStats.uploadedBytes = mPendingUpload;
    mPendingUpload = 0;
    if (!mReady || framebufferWidth <= 0 || framebufferHeight <= 0)
        return;
    mBatcher.Clear();
    const glm::vec2 size{static_cast<float>(framebufferWidth), static_cast<float>(framebufferHeight)};
    mPainter->Paint(scene, size, engine::Time::UnscaledDeltaTime(), mBatcher);
    Submit(mWidgets, framebufferWidth, framebufferHeight);
}

void UiRenderer::DrawTextLines(std::span<const UiTextLine> lines, int framebufferWidth,
                               int framebufferHeight) {
    if (!mReady || framebufferWidth <= 0 || framebufferHeight <= 0)
        return;
    mBatcher.Clear();
    const glm::vec2 size{static_cast<float>(framebufferWidth), static_cast<float>(framebufferHeight)};
    for (const UiTextLine& line : lines)
        mPainter->PaintLine(line.text, line.topLeft, line.pixelSize, line.color, size, mBatcher);
    Submit(mLines, framebufferWidth, framebufferHeight);
}

// Needs a layer's vertex array bound. The index pattern does not depend on what the quads show, so
// the buffer is rebuilt only on growth, doubling from 256: 300 quads give 512. The buffer name
// stays, so the other layer sees the larger store too.
void UiRenderer::EnsureIndices(int quads) {
    if (quads <= mIndexQuads)
        return;
    int capacity = std::max(mIndexQuads, 256);
    while (capacity < quads)
        capacity *= 2;
    std::vector<std::uint32_t> indices(static_cast<size_t>(capacity) * 6);
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(capacity); ++q) {
        const std::uint32_t v = q * 4;
        // Two triangles sharing the edge v + 1 to v + 2; quad 2 uses vertices 8, 9, 10 and 10, 9,
        // 11.
        const std::uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    // The vertex array holds the element buffer binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    const auto bytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices.data(), GL_STATIC_DRAW);
    mStats.uploadedBytes += static_cast<std::uint64_t>(bytes);
    mIndexQuads = capacity;
}

// Uploads and draws what the batcher holds. With no quads it touches no GL state and keeps the
// layer's buffer, and only the totals are updated.
void UiRenderer::Submit(Layer& layer, int framebufferWidth, int framebufferHeight) {
    const int quads = mBatcher.QuadCount();
    mStats.quads += quads;
    if (quads > 0) {
        glViewport(0, 0, framebufferWidth, framebufferHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha gets its own factors so that an opaque framebuffer stays opaque under translucent
        // quads: 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(mShader.Program());
        glUniform2f(mShader.FramebufferLocation(), static_cast<float>(framebufferWidth),
                    static_cast<float>(framebufferHeight));
        glBindVertexArray(layer.vertexArray);
        EnsureIndices(quads);

        // A screen that stands still draws the same quads frame after frame: they stay on the GPU.
        const std::vector<interface::UiVertex>& vertices = mBatcher.Vertices();
        const auto bytes = static_cast<std::uint64_t>(vertices.size() * sizeof(interface::UiVertex));
        // Sizes are compared first, so memcmp reads no further than either array. Release empties
        // the sent copy, which forces an upload into a newly made buffer.
        const bool same = vertices.size() == layer.sent.size() &&
                          std::memcmp(vertices.data(), layer.sent.data(), static_cast<size_t>(bytes)) == 0;
        if (!same) {
            glBindBuffer(GL_ARRAY_BUFFER, layer.vertexBuffer);
            // A fresh store each time: the driver need not wait for last frame's draws to finish.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices.data(), GL_STREAM_DRAW);
            layer.sent = vertices;
            layer.capacity = bytes;
            mStats.uploadedBytes += bytes;
        }

        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, mPictureSampler);
        for (const interface::UiBatch& batch : mBatcher.Batches()) {
            unsigned texture = mAtlasTexture;
            if (batch.texture) {
                texture = mResources->Texture(batch.texture, CanvasPrecision::Byte, &mStats.uploadedBytes);
                // A picture with no texture loses only its own batch; the rest still draw.
                if (texture == 0)
                    continue;
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            // Each quad is six 4-byte indices, and the offset is in bytes: firstQuad 3 starts at
            // 72.
            glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 *
                                                   sizeof(std::uint32_t)));
            ++mStats.drawCalls;
        }
        // Left bound, the sampler would go on overriding the settings of textures that later
        // passes put on unit 0.
        glBindSampler(0, 0);
        LeaveOverlayState();
    }
    // Recomputed from both layers at every Submit, so the value is a total and does not add up
    // across calls.
    mStats.gpuBytes = mAtlasBytes + mWidgets.capacity + mLines.capacity +
                      static_cast<std::uint64_t>(mIndexQuads) * 6 * sizeof(std::uint32_t);
}

void UiRenderer::Release() {
    if (!mReady)
        return;
    glDeleteSamplers(1, &mPictureSampler);
    mPictureSampler = 0;
    mShader.Release();
    glDeleteTextures(1, &mAtlasTexture);
    glDeleteBuffers(1, &mIndexBuffer);
    for (Layer* layer : {&mWidgets, &mLines}) {
        glDeleteBuffers(1, &layer->vertexBuffer);
        glDeleteVertexArrays(1, &layer->vertexArray);
        *layer = Layer{};
    }
    mAtlasTexture = mIndexBuffer = 0;
    mIndexQuads = 0;
    // From here Draw and DrawTextLines return early until Initialise succeeds again.
    mReady = false;
}

}  // namespace platform::gpu
