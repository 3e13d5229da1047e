/*
 * Runs the desktop window for the game one frame at a time. BeginFrame pumps the events, settles
 * the suspension and stores the drawable size that Draw and Screenshot use later in the same
 * frame; EndFrame, Draw and Present follow in that order. While the window is suspended, Idle
 * takes the place of that cycle and watches for its return. Open must succeed first, and Close
 * takes things down in the reverse order of their need: services, interface, renderer, window.
 */
#include "platform/sdl/front_end.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/log/log.h"
#include "engine/render/screen.h"
#include "platform/gpu/screenshot.h"

namespace platform::sdl {

FrontEnd::~FrontEnd() {
    Close();
}

bool FrontEnd::Open(const FrontEndSettings& settings) {
    mSettings = settings;
    std::string error;
    if (!mWindow.Open(settings.window, error)) {
        engine::Log::Error("no window: " + error + ". Run with --headless to play without a window.");
        return false;
    }
    if (!mRenderer.Initialise(mWindow.Flavour())) {
        engine::Log::Error("the renderer cannot run on " + mWindow.Description() +
                           ". Run with --headless to play without a window.");
        // mOpen is still false here, so a later Close would return at once; the window has to be
        // closed on the spot.
        mWindow.Close();
        return false;
    }
    // The interface is drawn first over the scene; overlays added later go over it.
    mInterface.UseFont(settings.font);
    // A failure here is not fatal: the overlay is left out and the game runs without its interface
    // drawn.
    if (mInterface.Initialise(mWindow.Flavour(), mRenderer.Resources())) {
        mRenderer.AddOverlay(&mInterface);
    }
    mShowStats = settings.stats;
    mOpen = true;
    mStatsSince = std::chrono::steady_clock::now();
    mLastPresent = mStatsSince;
    // At 60 Hz this is about 0.0167 s; without vsync it is 0, which turns the wait in Present off.
    mMinFrameSeconds = settings.window.vsync ? 1.0 / mWindow.RefreshRate() : 0.0;
    return true;
}

void FrontEnd::Close() {
    if (!mOpen) {
        return;
    }
    mOpen = false;
    const gpu::RenderTotals& totals = mRenderer.Totals();
    // The averages divide by the frame count, so a run that drew nothing logs no totals.
    if (totals.frames > 0) {
        engine::Log::Info("renderer totals: " + std::to_string(totals.frames) + " frames, " +
                          std::to_string(totals.drawCalls / totals.frames) + " draw calls a frame (at most " +
                          std::to_string(totals.peakDrawCalls) + "), " +
                          std::to_string(totals.uploadedBytes) + " B uploaded, GPU memory at most " +
                          std::to_string(totals.peakGpuMemory >> 10) + " KiB");
    }
    // The services go while SDL is still up (an input device closes its pads); the window pumps
    // no event after this.
    mServices.clear();
    mInterface.Release();
    mRenderer.Release();
    mWindow.Close();
}

void FrontEnd::AddService(std::shared_ptr<FrontEndService> service) {
    if (!service) {
        return;
    }
    // The window gets a plain pointer; the shared pointer stored below is what keeps the service
    // alive while events reach it.
    mWindow.AddSink(service.get());
    if (mSuspended) {
        service->SetSuspended(true);
    }
    mServices.push_back(std::move(service));
}

// Acts only on a change, so services hear each switch once. Both BeginFrame and Idle call it right
// after pumping, which is how a suspended front end notices that the window is back.
void FrontEnd::UpdateSuspension() {
    const bool suspended = mWindow.Minimised() || (mSettings.suspendOnFocusLoss && !mWindow.Focused());
    if (suspended == mSuspended) {
        return;
    }
    mSuspended = suspended;
    engine::Log::Info(suspended ? "window in the background: the game waits"
                                : "window back: the game goes on");
    for (const auto& service : mServices) {
        service->SetSuspended(suspended);
    }
}

bool FrontEnd::BeginFrame() {
    const bool open = mWindow.Pump();
    UpdateSuspension();
    for (const auto& service : mServices) {
        service->BeforeFrame();
    }
    mWidth = mWindow.DrawableWidth();
    mHeight = mWindow.DrawableHeight();
    // A drawable without area leaves the engine's screen at its last size, so layout never works
    // with a zero width or height.
    if (mWidth > 0 && mHeight > 0) {
        engine::Screen::SetSize(mWidth, mHeight);
    }
    return open;
}

void FrontEnd::EndFrame() {
    for (const auto& service : mServices) {
        service->AfterFrame();
    }
}

bool FrontEnd::Idle() {
    // Events are still pumped, but no service is stepped here; what a service must do for the
    // pause belongs in SetSuspended.
    const bool open = mWindow.WaitAndPump(50);
    UpdateSuspension();
    return open;
}

void FrontEnd::Draw(engine::Scene* scene) {
    mRenderer.Render(scene, mWidth, mHeight);
    // Handled after Render and before Present, so the file gets the frame just drawn. The number
    // lives in a member, so the next request goes on from the last one tried.
    if (mWindow.TakeScreenshotRequest()) {
        std::string path;
        // The first free number: earlier screenshots stay.
        for (;;) {
            char name[64];
            std::snprintf(name, sizeof name, "screenshot-%03d.png", ++mScreenshotNumber);
            path = (mSettings.screenshotFolder / name).string();
            std::error_code ignored;
            if (!std::filesystem::exists(path, ignored) || mScreenshotNumber > 999) {
                break;
            }
        }
        Screenshot(path);
    }
    if (mWindow.TakeStatsToggle()) {
        mShowStats = !mShowStats;
        if (!mShowStats) {
            // LogStats no longer runs once the display is off, so the last lines have to be
            // cleared here.
            mInterface.SetStatsLines({});
        }
    }
    if (mShowStats) {
        LogStats();
    }
}

void FrontEnd::LogStats() {
    ++mStatsFrames;
    mStatsCpu += mRenderer.LastCpuSeconds();
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - mStatsSince).count();
    if (seconds < 1.0) {
        return;
    }
    char head[96];
    std::snprintf(head, sizeof head, "stats: %.1f fps, renderer CPU %.3f ms a frame, ",
                  mStatsFrames / seconds, 1000.0 * mStatsCpu / mStatsFrames);
    engine::Log::Info(head + mRenderer.LastFrame().Line());
    // The on-screen line drops the final comma and space that join the two halves in the log.
    mInterface.SetStatsLines({std::string(head, std::strlen(head) - 2), mRenderer.LastFrame().Line()});
    mStatsSince = now;
    mStatsFrames = 0;
    mStatsCpu = 0.0;
}

bool FrontEnd::Screenshot(const std::string& path) {
    return gpu::WriteScreenshot(path, mWidth, mHeight);
}

// Holds the frame until the minimum time since the last present has passed: at 0.0167 s, a frame
// ready after 5 ms sleeps for about 12 more. The next wait counts from the actual time, so a late
// frame is not made up for by shorter ones.
void FrontEnd::Present() {
    mWindow.Present();
    const auto due = mLastPresent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(mMinFrameSeconds));
    auto now = std::chrono::steady_clock::now();
    if (now < due) {
        std::this_thread::sleep_until(due);
        now = std::chrono::steady_clock::now();
    }
    mLastPresent = now;
}

}  // namespace platform::sdl
