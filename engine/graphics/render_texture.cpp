#include "engine/graphics/render_texture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/log/log.h"

namespace engine {
namespace {

std::atomic<std::size_t> gBudget{0};
std::atomic<std::size_t> gInUse{0};

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, float* data)
    : Texture(TextureKind::Canvas, width, height), mData(data) {}

RenderTexture::~RenderTexture() {
    std::free(mData);
    gInUse -= BytesFor(Width(), Height());
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error("RenderTexture: size " + SizeText(width, height) + " is outside 1.." +
                   std::to_string(kMaxSide));
        return nullptr;
    }
    const std::size_t bytes = BytesFor(width, height);
    const std::size_t mib = bytes >> 20;
    // Reserve against the budget first so two creations cannot both slip under it.
    const std::size_t before = gInUse.fetch_add(bytes);
    const std::size_t budget = gBudget.load();
    if (budget != 0 && before + bytes > budget) {
        gInUse -= bytes;
        Log::Error("RenderTexture: " + SizeText(width, height) + " (" + std::to_string(mib) +
                   " MiB) exceeds the canvas memory budget of " + std::to_string(budget >> 20) + " MiB");
        return nullptr;
    }
    // calloc leaves large blocks to the system's zero pages, so untouched parts of a big canvas
    // cost no memory and a refused request comes back as null instead of a crash.
    auto* data = static_cast<float*>(std::calloc(bytes / sizeof(float), sizeof(float)));
    if (data == nullptr) {
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height) + " (" +
                   std::to_string(mib) + " MiB)");
        return nullptr;
    }
    try {
        return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, data));
    } catch (const std::bad_alloc&) {
        std::free(data);
        gInUse -= bytes;
        Log::Error("RenderTexture: not enough memory for " + SizeText(width, height));
        return nullptr;
    }
}

Color RenderTexture::GetPixel(int x, int y) const {
    const float* p = Row(std::clamp(y, 0, Height() - 1)) + std::clamp(x, 0, Width() - 1) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void RenderTexture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return;
    }
    float* p = Row(y) + x * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    MarkChangedRect({x, y, x + 1, y + 1});
}

void RenderTexture::MarkChangedRect(const TexelRect& rect) {
    const TexelRect clipped{std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, Width()),
                            std::min(rect.y1, Height())};
    // Changes made outside this record since it was last brought up to date cover the whole canvas.
    const bool untracked = Version() != mChangedVersion;
    MarkChanged();
    mChangedVersion = Version();
    if (untracked) {
        mChanged = {0, 0, Width(), Height()};
        return;
    }
    if (clipped.Empty()) {
        return;
    }
    if (mChanged.Empty()) {
        mChanged = clipped;
        return;
    }
    mChanged = {std::min(mChanged.x0, clipped.x0), std::min(mChanged.y0, clipped.y0),
                std::max(mChanged.x1, clipped.x1), std::max(mChanged.y1, clipped.y1)};
}

TexelRect RenderTexture::TakeChangedRect() {
    const TexelRect taken = Version() != mChangedVersion ? TexelRect{0, 0, Width(), Height()} : mChanged;
    mChanged = {};
    mChangedVersion = Version();
    return taken;
}

void RenderTexture::Fill(const Color& c) {
    float* p = mData;
    const std::size_t texels = FloatCount() / 4;
    for (std::size_t i = 0; i < texels; ++i, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    MarkChanged();
}

void RenderTexture::SetMemoryBudget(std::size_t bytes) {
    gBudget = bytes;
}

std::size_t RenderTexture::MemoryBudget() {
    return gBudget.load();
}

std::size_t RenderTexture::MemoryInUse() {
    return gInUse.load();
}

}  // namespace engine
