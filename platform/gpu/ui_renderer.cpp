#include "platform/gpu/ui_renderer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "platform/gpu/gl.h"

namespace platform::gpu {

namespace {

/// The GL state the interface pass changes, put back afterwards so the 3D renderer finds its own.
class SavedState {
public:
    SavedState() {
        mBlend = glIsEnabled(GL_BLEND);
        mDepth = glIsEnabled(GL_DEPTH_TEST);
        mCull = glIsEnabled(GL_CULL_FACE);
        mScissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_CURRENT_PROGRAM, &mProgram);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &mVertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &mArrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &mActiveTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTexture);
        glGetIntegerv(GL_BLEND_SRC_RGB, &mBlendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &mBlendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &mBlendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &mBlendDstAlpha);
        glGetIntegerv(GL_VIEWPORT, mViewport);
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        mDepthMask = depthMask;
    }
    ~SavedState() {
        Set(GL_BLEND, mBlend);
        Set(GL_DEPTH_TEST, mDepth);
        Set(GL_CULL_FACE, mCull);
        Set(GL_SCISSOR_TEST, mScissor);
        glBlendFuncSeparate(static_cast<GLenum>(mBlendSrcRgb), static_cast<GLenum>(mBlendDstRgb),
                            static_cast<GLenum>(mBlendSrcAlpha), static_cast<GLenum>(mBlendDstAlpha));
        glDepthMask(mDepthMask);
        glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTexture));
        glActiveTexture(static_cast<GLenum>(mActiveTexture));
        glBindVertexArray(static_cast<GLuint>(mVertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(mArrayBuffer));
        glUseProgram(static_cast<GLuint>(mProgram));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static void Set(GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    GLboolean mBlend, mDepth, mCull, mScissor, mDepthMask;
    GLint mProgram = 0, mVertexArray = 0, mArrayBuffer = 0, mActiveTexture = 0, mTexture = 0;
    GLint mBlendSrcRgb = 0, mBlendDstRgb = 0, mBlendSrcAlpha = 0, mBlendDstAlpha = 0;
    GLint mViewport[4] = {};
};

}  // namespace

UiRenderer::UiRenderer(UiRendererSettings settings) : mSettings(std::move(settings)) {
    mPainter = std::make_unique<interface::WidgetPainter>(mAtlas, mSettings.look, mSettings.layout);
}

UiRenderer::~UiRenderer() = default;

bool UiRenderer::Initialise(GlFlavour flavour, GpuResources& resources) {
    Release();
    mResources = &resources;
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
        const auto stride = static_cast<GLsizei>(sizeof(interface::UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(interface::UiVertex, uv)));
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 hasFont ? mAtlas.Pixels().data() : &empty);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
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

void UiRenderer::EnsureIndices(int quads) {
    if (quads <= mIndexQuads)
        return;
    int capacity = std::max(mIndexQuads, 256);
    while (capacity < quads)
        capacity *= 2;
    std::vector<std::uint32_t> indices(static_cast<size_t>(capacity) * 6);
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(capacity); ++q) {
        const std::uint32_t v = q * 4;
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

void UiRenderer::Submit(Layer& layer, int framebufferWidth, int framebufferHeight) {
    const int quads = mBatcher.QuadCount();
    mStats.quads += quads;
    if (quads > 0) {
        SavedState saved;
        glViewport(0, 0, framebufferWidth, framebufferHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(mShader.Program());
        glUniform2f(mShader.FramebufferLocation(), static_cast<float>(framebufferWidth),
                    static_cast<float>(framebufferHeight));
        glBindVertexArray(layer.vertexArray);
        EnsureIndices(quads);

        // A screen that stands still draws the same quads frame after frame: they stay on the GPU.
        const std::vector<interface::UiVertex>& vertices = mBatcher.Vertices();
        const auto bytes = static_cast<std::uint64_t>(vertices.size() * sizeof(interface::UiVertex));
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
                if (texture == 0)
                    continue;
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawElements(GL_TRIANGLES, batch.quadCount * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 *
                                                   sizeof(std::uint32_t)));
            ++mStats.drawCalls;
        }
        glBindSampler(0, 0);
    }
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
    mReady = false;
}

}  // namespace platform::gpu
