// Texture mode of the deformable surface: the canvas, stamps, repair, clearing and export.

#include <string>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/material.h"
#include "engine/graphics/png.h"
#include "engine/graphics/rect.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/render/quality_settings.h"
#include "engine/time/time.h"
#include "game/ground/furrow_object.h"

namespace game {
namespace {

/// Repair intervals at or below this draw every frame.
constexpr float kEveryFrameRepairInterval = 0.04f;
/// Tiles of a due repair done per frame: a repair that falls due every few seconds is spread over
/// the frames after it instead of costing one slow frame. A tile costs a few microseconds (its
/// texels lie in 32 rows far apart in a large canvas); a long race leaves a few hundred tiles to
/// repair, done well before the next repair falls due.
constexpr int kRepairTilesPerFrame = 8;
/// Of those, tiles whose picture is resampled for the first time: their memory is new, and its
/// first touch costs several microseconds a tile.
constexpr int kRepairResamplesPerFrame = 1;

engine::Rect WholeCanvas(const engine::RenderTexture& canvas) {
    return {0.0f, 0.0f, static_cast<float>(canvas.Width()), static_cast<float>(canvas.Height())};
}

/// Draws a picture over the whole canvas, through a material's passes when one is given.
void DrawOverCanvas(engine::RenderTexture& canvas, const engine::Texture& picture,
                    const engine::Material* material) {
    engine::CanvasDrawing drawing(canvas);
    if (material != nullptr) {
        drawing.DrawTexture(WholeCanvas(canvas), picture, *material);
    } else {
        drawing.DrawTexture(WholeCanvas(canvas), picture);
    }
}

}  // namespace

void Furrow_Object::SetUpTextureMode(std::shared_ptr<engine::Material> material) {
    mTrackMaterial = std::move(material);
    const int side = CanvasSide(frw_CanvasQuality);
    mRenderTex = engine::RenderTexture::Create(
        side, side,
        CanvasFormatFor(engine::QualitySettings::GetQualityLevel(),
                        static_cast<int>(engine::QualitySettings::Names().size())));
    if (!mRenderTex) {
        // The engine has logged why; stamps will report the missing canvas.
        engine::Log::Error("Furrow Object - could not create a " + std::to_string(side) + "x" +
                           std::to_string(side) + " canvas.");
        return;
    }
    mTrackMaterial->SetTexture("_DispTex", mRenderTex);
    const bool repairs = frw_SurfaceRepairShader && frw_CanvasRepairCopy;
    // Recorded clean now, at set-up, so the first repair of the race touches only what was marked.
    if (repairs && frw_Canvas == frw_CanvasRepairCopy) {
        mCanvasRepair.Fill(*mRenderTex, frw_CanvasRepairCopy);
        return;
    }
    if (frw_Canvas) {
        engine::CanvasDrawing::Copy(*frw_Canvas, *mRenderTex);
    }
    if (repairs) {
        mCanvasRepair.Prepare(*mRenderTex, frw_CanvasRepairCopy);
    }
}

void Furrow_Object::PUBLIC_SHADERtype_CreateTrack(const glm::vec2& TextureCoords, float Size,
                                                  const std::shared_ptr<engine::Texture>& TrackGraphic,
                                                  const std::shared_ptr<engine::Material>& TrackBrush,
                                                  float Y_Rotation) {
    if (!mRenderTex) {
        engine::Log::Error(
            "Furrow Object - there is no render texture. Please check if the script works properly or "
            "contact the developer.");
        SetEnabled(false);
        return;
    }
    // The brush is shared and keeps the last rotation set, even by a stamp that draws nothing.
    if (TrackBrush) {
        TrackBrush->SetFloat("_Rotation", Y_Rotation);
    }
    if (!TrackGraphic) {
        return;
    }
    const glm::vec2 centre = engine::CanvasDrawing::UvToPixel(TextureCoords, *mRenderTex);
    // The rectangle starts at a corner, so half of Size is taken off the centre. On a 1024 canvas,
    // coordinates (0.5, 0.5) give centre (512, 512), and a Size of 64 gives a square from 480 to
    // 544 on both axes.
    const engine::Rect square{centre.x - Size / 2.0f, centre.y - Size / 2.0f, Size, Size};
    engine::CanvasDrawing drawing(*mRenderTex);
    if (TrackBrush) {
        drawing.DrawTexture(square, *TrackGraphic, *TrackBrush);
    } else {
        drawing.DrawTexture(square, *TrackGraphic);
    }
}

void Furrow_Object::Update() {
    CanvasRepairStep();
}

void Furrow_Object::CanvasRepairStep() {
    if (!frw_UseShaderType || !frw_SurfaceRepairShader || !frw_CanvasRepairCopy) {
        return;
    }
    if (frw_SurfaceRepairShaderInterval <= kEveryFrameRepairInterval) {
        RepairDraw(false);
        mTimerToRepairSurface = 0.0;
        return;
    }
    if (mTimerToRepairSurface > static_cast<double>(frw_SurfaceRepairShaderInterval)) {
        RepairDraw(true);
        mTimerToRepairSurface = 0.0;
    }
    if (mRenderTex) {
        mCanvasRepair.Continue(*mRenderTex, kRepairTilesPerFrame, kRepairResamplesPerFrame);
    }
    mTimerToRepairSurface += static_cast<double>(engine::Time::DeltaTime());
}

void Furrow_Object::RepairDraw(bool spread) {
    if (!mRenderTex) {
        return;
    }
    if (frw_RepairBrushType && spread) {
        mCanvasRepair.Start(*mRenderTex, frw_CanvasRepairCopy, *frw_RepairBrushType);
    } else if (frw_RepairBrushType) {
        mCanvasRepair.Draw(*mRenderTex, frw_CanvasRepairCopy, *frw_RepairBrushType);
    } else {
        DrawOverCanvas(*mRenderTex, *frw_CanvasRepairCopy, nullptr);
    }
}

void Furrow_Object::PUBLIC_SHADERtype_ClearCanvasContent() {
    if (!mRenderTex || !frw_Canvas) {
        return;
    }
    DrawOverCanvas(*mRenderTex, *frw_Canvas, nullptr);
}

void Furrow_Object::PUBLIC_SHADERtype_SaveSurfaceCanvas(const std::string& FilePath) {
    (void)SaveSurfaceCanvas(FilePath);
}

bool Furrow_Object::SaveSurfaceCanvas(const std::string& FilePath) {
    if (FilePath.empty() || !mTrackMaterial) {
        return false;
    }
    // The texture is taken from the material and not from mRenderTex, so the export holds whatever
    // is bound as "_DispTex" at the time of the call.
    const std::shared_ptr<engine::Texture> source = mTrackMaterial->GetTexture("_DispTex");
    if (!source) {
        return false;
    }
    std::shared_ptr<engine::Texture2D> image;
    // A canvas has to be read back into an image before it can be encoded. Any other kind is taken
    // to be a Texture2D by an unchecked cast, so a new texture kind that can be bound here needs
    // its own branch.
    if (source->Kind() == engine::TextureKind::Canvas) {
        image = engine::CanvasDrawing::ReadBack(static_cast<const engine::RenderTexture&>(*source));
    } else {
        image = std::static_pointer_cast<engine::Texture2D>(source);
    }
    if (!image) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = engine::Png::Encode(*image);
    // No bytes means the encode failed; returning here keeps an empty file from being written.
    if (bytes.empty()) {
        return false;
    }
    std::string reason;
    if (!engine::Png::WriteFile(FilePath, bytes, &reason)) {
        // The error text is fixed, and the path and reason go to a separate info line, so anything
        // matching on the error message is unaffected by them.
        engine::Log::Error("Furrow_Object error while writing canvas data");
        engine::Log::Info("Furrow_Object: " + FilePath + ": " + reason);
        return false;
    }
    return true;
}

}  // namespace game
