/*
 * Makes the active scene's audio sources heard by mirroring them into OpenAL sources. The engine
 * decides what plays; each Step places the listener, gives every enabled source a voice, brings
 * that voice in line through Mirror, then drops voices whose source was not met and frees the
 * buffers of dead clips. Clips are uploaded once and shared between voices. A device comes from
 * OpenDevice for real output or from OpenLoopback, whose mixed sound is fetched with Render.
 */
#include "platform/sdl/open_al_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"

namespace platform::sdl {

namespace {

/// The engine's world is left-handed (x right, y up, z forward), OpenAL's right-handed.
glm::vec3 ToAl(const glm::vec3& v) {
    // Flipping z turns the engine's forward (0, 0, 1) into (0, 0, -1), the way OpenAL faces by
    // default. Positions and directions must both pass through here, or left and right would swap.
    return {v.x, v.y, -v.z};
}

/// One OpenAL source mirroring one engine source.
/// What a voice was last told, so that only changes reach OpenAL (each change makes its mixer
/// work the source's panning out again).
struct VoiceParams {
    // The starting values lie outside what Mirror asks for: the flags are 0 or 1 and the distances
    // at least 0.01, so -1 differs from them and the first Tell sends them.
    float gain = -1.0f;
    float pitch = -1.0f;
    ALint looping = -1;
    ALint relative = -1;
    glm::vec3 position{-1e30f};
    float nearDistance = -1.0f;
    float farDistance = -1.0f;
};

// A plain record that frees nothing itself: Step deletes the OpenAL source when the voice is
// dropped, and ~Device deletes those left at the end.
struct Voice {
    ALuint source = 0;
    // The OpenAL buffer attached to the source; 0 means none.
    ALuint buffer = 0;
    VoiceParams told;
    /// The engine source's play count last mirrored.
    int plays = 0;
    // Cleared at the start of a step and set when the engine source is met; a voice still unmarked
    // at the end is removed.
    bool seen = false;
};

/// One uploaded clip; the weak handle tells a dead clip from a new one at the same address.
struct Buffer {
    std::weak_ptr<engine::AudioClip> clip;
    ALuint buffer = 0;
};

}  // namespace

// Owns the OpenAL device, its context and everything made in it. It may be half built when opening
// fails, so its destructor copes with a missing context or device.
struct OpenAlAudio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set only for a loopback device; Render returns nothing without it.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    int frequency = 0;
    bool suspended = false;
    bool warnedNoVoice = false;
    std::unordered_map<engine::ObjectId, Voice, engine::ObjectIdHash> voices;
    std::unordered_map<const engine::AudioClip*, Buffer> buffers;
    /// Buffers of dead clips, deleted once no voice holds them.
    std::vector<ALuint> retired;

    // Sources go before buffers because OpenAL refuses to delete a buffer that a source still
    // holds. The context is released before it is destroyed, and the device closes last.
    ~Device() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [id, voice] : voices) {
                alSourceStop(voice.source);
                alDeleteSources(1, &voice.source);
            }
            for (auto& [clip, buffer] : buffers)
                alDeleteBuffers(1, &buffer.buffer);
            if (!retired.empty())
                alDeleteBuffers(static_cast<ALsizei>(retired.size()), retired.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }

    // The two reasons that hold every voice at once; Mirror adds the pause of the single source.
    bool Held() const { return suspended || engine::AudioListener::Pause(); }

    // Finds or uploads the buffer of a clip; 0 means there is nothing to play. The map is keyed by
    // address, so a hit counts only if the weak handle still leads to this very clip. Otherwise
    // the old buffer is retired rather than deleted, since a voice may still hold it.
    ALuint BufferFor(const std::shared_ptr<engine::AudioClip>& clip) {
        if (!clip || !clip->HasSamples())
            return 0;
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (it->second.clip.lock() == clip)
                return it->second.buffer;
            retired.push_back(it->second.buffer);
            buffers.erase(it);
        }
        ALuint buffer = 0;
        // OpenAL keeps an error until it is read; clearing it makes the check below speak for
        // alGenBuffers alone.
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = clip->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        // The formats used here cover mono and stereo only, so a clip with more channels is
        // refused and the buffer just made is given back.
        if (alGetError() != AL_NO_ERROR || clip->Channels() > 2) {
            engine::Log::Warning("audio: the clip " + clip->Name() + " could not be uploaded (" +
                                 std::to_string(clip->Channels()) + " channels)");
            if (buffer)
                alDeleteBuffers(1, &buffer);
            return 0;
        }
        // The size is in bytes: 1000 stereo frames are 2000 samples of 2 bytes, so 4000.
        alBufferData(buffer, format, clip->Samples().data(),
                     static_cast<ALsizei>(clip->Samples().size() * sizeof(int16_t)), clip->Frequency());
        buffers.emplace(clip.get(), Buffer{clip, buffer});
        return buffer;
    }

    void PlaceListener() {
        alListenerf(AL_GAIN, engine::AudioListener::Volume());
        const engine::AudioListenerPose pose = engine::AudioListener::Pose();
        const glm::vec3 at = ToAl(pose.position);
        const glm::vec3 forward = ToAl(pose.forward);
        const glm::vec3 up = ToAl(pose.up);
        // OpenAL takes the forward vector first and the up vector after it, in one array of six.
        const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
        alListener3f(AL_POSITION, at.x, at.y, at.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }

    // Sends the values that differ from those last sent, then remembers the whole set. Changing
    // one of these properties elsewhere without updating told would leave the two out of step.
    static void Tell(Voice& voice, const VoiceParams& want) {
        VoiceParams& told = voice.told;
        const ALuint id = voice.source;
        if (want.gain != told.gain)
            alSourcef(id, AL_GAIN, want.gain);
        if (want.pitch != told.pitch)
            alSourcef(id, AL_PITCH, want.pitch);
        if (want.looping != told.looping)
            alSourcei(id, AL_LOOPING, want.looping);
        if (want.relative != told.relative)
            alSourcei(id, AL_SOURCE_RELATIVE, want.relative);
        if (want.position != told.position)
            alSource3f(id, AL_POSITION, want.position.x, want.position.y, want.position.z);
        if (want.nearDistance != told.nearDistance)
            alSourcef(id, AL_REFERENCE_DISTANCE, want.nearDistance);
        if (want.farDistance != told.farDistance)
            alSourcef(id, AL_MAX_DISTANCE, want.farDistance);
        told = want;
    }

    // Brings one voice in line with its engine source: the clip first, then the parameters, then
    // the play state. Fresh means the voice was made in this step.
    void Mirror(Voice& voice, const engine::AudioSource& source, bool fresh) {
        const ALuint id = voice.source;
        const ALuint buffer = BufferFor(source.Clip());
        // OpenAL does not accept a new buffer on a playing or paused source, so it is stopped
        // first. A play count of -1 matches no real count, so a sounding source starts the new
        // clip further down.
        if (voice.buffer != buffer) {
            alSourceStop(id);
            alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
            voice.buffer = buffer;
            voice.plays = -1;
        }
        VoiceParams want;
        // A muted source keeps running at zero gain, so unmuting it is heard at the right place in
        // the clip.
        want.gain = source.Mute() ? 0.0f : source.Volume();
        want.pitch = source.Pitch();
        want.looping = source.loop ? AL_TRUE : AL_FALSE;
        // A source that is not spatial sits at the origin relative to the listener, so it moves
        // along with the listener and distance does not weaken it.
        want.relative = source.spatial ? AL_FALSE : AL_TRUE;
        want.position = source.spatial ? ToAl(source.GetTransform()->Position()) : glm::vec3(0.0f);
        // Keeps the near distance above zero and the far one no smaller: 0 and 0 become 0.01 and
        // 0.01.
        want.nearDistance = std::max(source.minDistance, 0.01f);
        want.farDistance = std::max(source.maxDistance, want.nearDistance);
        Tell(voice, want);

        ALint state = AL_INITIAL;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        const bool sounding = source.IsPlaying() || source.IsPaused();
        // The engine's word is final: when it is neither playing nor paused, the voice stops even
        // with samples left. Taking over the count marks those plays as dealt with.
        if (buffer == 0 || !sounding) {
            if (state == AL_PLAYING || state == AL_PAUSED)
                alSourceStop(id);
            voice.plays = source.Plays();
            return;
        }
        const bool held = Held() || source.IsPaused();
        // Comparing counts catches a restart that the state cannot show: going from 3 plays to 4
        // while the clip still sounds rewinds it.
        if (voice.plays != source.Plays()) {
            // A new play starts at the top; a source first seen mid-clip (it played before this
            // device looked) joins where the engine has got to.
            alSourceRewind(id);
            const float length = source.Clip()->Length();
            // The remainder keeps the offset inside the clip: a time of 7.5 s in a clip of 3 s
            // joins at 1.5 s.
            if (fresh && length > 0.0f)
                alSourcef(id, AL_SEC_OFFSET, std::fmod(source.Time(), length));
            voice.plays = source.Plays();
            // A play that begins while held stays rewound, and the state check below starts it
            // once the hold ends.
            if (!held)
                alSourcePlay(id);
            return;
        }
        // A stopped voice is left alone on purpose: it has reached its end before the engine
        // noticed, and playing it again would repeat the clip.
        if (held) {
            if (state == AL_PLAYING)
                alSourcePause(id);
        } else if (state == AL_PAUSED || state == AL_INITIAL) {
            alSourcePlay(id);
        }
    }

    void Step() {
        // The current context is shared by the whole process, so another device may have taken it
        // since the last step.
        alcMakeContextCurrent(context);
        PlaceListener();
        for (auto& [id, voice] : voices)
            voice.seen = false;
        engine::SceneManager* scenes = engine::SceneManager::Current();
        // Without a scene no voice gets marked, so the loop further down removes them all.
        engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
        if (scene) {
            for (engine::AudioSource* source : scene->FindComponents<engine::AudioSource>()) {
                // A disabled source loses its voice in this step; if it is enabled again while
                // playing, it gets a fresh one that joins at the engine's time.
                if (!source->IsActiveAndEnabled())
                    continue;
                auto it = voices.find(source->Id());
                const bool fresh = it == voices.end();
                if (fresh) {
                    Voice voice;
                    alGetError();
                    alGenSources(1, &voice.source);
                    // No voice is stored on failure, so the source tries again at the next step,
                    // when others may have given theirs up. The warning is logged once per device.
                    if (alGetError() != AL_NO_ERROR) {
                        if (!warnedNoVoice)
                            engine::Log::Warning("audio: out of voices; some sounds are not heard");
                        warnedNoVoice = true;
                        continue;
                    }
                    // One behind the engine's count, so a new voice does not pass for one that has
                    // already handled the current play.
                    voice.plays = source->Plays() - 1;
                    it = voices.emplace(source->Id(), voice).first;
                }
                it->second.seen = true;
                Mirror(it->second, *source, fresh);
            }
        }
        // Runs before DeleteDeadBuffers, so buffers held only by these voices can be freed in the
        // same step.
        for (auto it = voices.begin(); it != voices.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            it = voices.erase(it);
        }
        DeleteDeadBuffers();
    }

    // Retires the buffers of clips that no longer exist, then tries to delete every retired one.
    // OpenAL reports an error for a buffer still attached to a source; such a buffer stays on the
    // list for the next step.
    void DeleteDeadBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                retired.push_back(it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<ALuint> stillHeld;
        for (ALuint buffer : retired) {
            // Clears the error before each attempt, so one buffer's failure is not blamed on the
            // next.
            alGetError();
            alDeleteBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR)
                stillHeld.push_back(buffer);
        }
        retired.swap(stillHeld);
    }
};

OpenAlAudio::OpenAlAudio(std::unique_ptr<Device> device) : mDevice(std::move(device)) {}

OpenAlAudio::~OpenAlAudio() = default;

// Opens the system's default output. Null means the game runs silent, and on that path the Device
// destructor closes whatever was already opened.
std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenDevice() {
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(nullptr);
    if (!device->device) {
        engine::Log::Info("no audio output device: the game runs without sound");
        return nullptr;
    }
    device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        engine::Log::Info("the audio output device could not be started: the game runs without sound");
        return nullptr;
    }
    ALCint frequency = 0;
    // No rate was asked for, so the one the device chose is read back.
    alcGetIntegerv(device->device, ALC_FREQUENCY, 1, &frequency);
    device->frequency = frequency;
    engine::Log::Info(std::string("audio output: ") + alcGetString(device->device, ALC_DEVICE_SPECIFIER));
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(device)));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(int frequency) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        engine::Log::Info("OpenAL has no loopback device");
        return nullptr;
    }
    // These functions belong to an extension and are looked up at run time; both have to be found
    // before the device can be used.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto device = std::make_unique<Device>();
    device->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    device->device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device->device || !device->renderSamples) {
        engine::Log::Info("OpenAL's loopback device could not be opened");
        return nullptr;
    }
    // Pairs of name and value closed by a zero: stereo and float, which is the layout Render sizes
    // its buffer for.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 0};
    device->context = alcCreateContext(device->device, attributes);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        engine::Log::Info("OpenAL's loopback device refuses stereo float at " + std::to_string(frequency) +
                          " Hz");
        return nullptr;
    }
    device->frequency = frequency;
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(device)));
}

void OpenAlAudio::Step() {
    mDevice->Step();
}

// Steps at once because the front end does not step its services while suspended; without it the
// voices would play on through the pause.
void OpenAlAudio::SetSuspended(bool suspended) {
    mDevice->suspended = suspended;
    mDevice->Step();
}

bool OpenAlAudio::Suspended() const {
    return mDevice->suspended;
}

// Mixes the next stretch of sound from a loopback device, left and right interleaved: 480 frames
// give 960 floats. Playback there moves on only as it is rendered. A real output device, or a
// count of zero or less, gives an empty result.
std::vector<float> OpenAlAudio::Render(int frames) {
    if (!mDevice->renderSamples || frames <= 0)
        return {};
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    alcMakeContextCurrent(mDevice->context);
    mDevice->renderSamples(mDevice->device, out.data(), frames);
    return out;
}

int OpenAlAudio::Frequency() const {
    return mDevice->frequency;
}

// Counts the voices kept by the last step, including those of enabled sources that are silent at
// the moment.
int OpenAlAudio::VoiceCount() const {
    return static_cast<int>(mDevice->voices.size());
}

}  // namespace platform::sdl
