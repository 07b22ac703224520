/*
 * Turns the game's sound requests into trace lines and backend calls. A play or stop request is
 * traced before anything is looked up, then FileUtils supplies the full path that goes to the
 * backend. An effect has two numbers, the id returned to the caller and the backend's handle;
 * handles_ joins them, so a stop has to translate one into the other. Both volumes are also kept
 * here, which lets setBackend() pass them on to a replacement.
 */
#include "audio/AudioEngine.h"

#include "audio/RecordingAudioBackend.h"
#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace engine {

namespace {
// NaN counts as silence.
float clampVolume(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }
}  // namespace

AudioBackend::~AudioBackend() = default;

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::AudioEngine() { reset(); }

void AudioEngine::reset() {
    backend_ = std::make_unique<RecordingAudioBackend>();
    nextId_ = 1;
    // Ids restart at 1, so an entry left from before would tie a new id to an old handle.
    handles_.clear();
    effectsVolume_ = 1.0f;
    musicVolume_ = 1.0f;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    // The old backend's effects died with it; the new one starts at the current volumes.
    handles_.clear();
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
}

std::string AudioEngine::resolve(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) logAssetMissing(file);
    return path;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    const unsigned id = nextId_++;
    trace::emit("sfx play " + trace::quoted(file) + " loop=" + trace::boolean(loop) +
                " pitch=" + trace::num(pitch) + " pan=" + trace::num(pan) +
                " gain=" + trace::num(gain) + " id=" + std::to_string(id));
    // The first layer's file the backend can decode (else the top one, which plays nothing).
    const std::vector<std::string> paths = FileUtils::getInstance()->fullPathsForFilename(file);
    if (paths.empty()) {
        logAssetMissing(file);
        return id;
    }
    std::string path = paths.front();
    for (const auto& candidate : paths)
        if (backend_->canPlayEffect(candidate)) {
            path = candidate;
            break;
        }
    // Handle 0 means nothing plays, so no entry is made and a later stopEffect(id) ends at its
    // lookup.
    if (const unsigned handle = backend_->playEffect(path, loop, pitch, pan, gain))
        handles_[id] = handle;
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    trace::emit("sfx stop " + std::to_string(id));
    const auto it = handles_.find(id);
    if (it == handles_.end()) return;
    backend_->stopEffect(it->second);
    // A second stop of the same id is still traced but no longer reaches the backend.
    handles_.erase(it);
}

void AudioEngine::stopAllEffects() {
    trace::emit("sfx stopall");
    backend_->stopAllEffects();
    handles_.clear();
}

void AudioEngine::setEffectsVolume(float v) {
    // Clamped before it is stored, so getter, trace and backend agree: 1.5 becomes 1 in all three.
    effectsVolume_ = clampVolume(v);
    trace::emit("sfx volume " + trace::num(effectsVolume_));
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    trace::emit("music play " + trace::quoted(file) + " loop=" + trace::boolean(loop));
    const std::string path = resolve(file);
    if (path.empty()) {
        // The old track has to be stopped explicitly, since no playMusic() call follows to replace
        // it.
        backend_->stopMusic(false);
        return;
    }
    backend_->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    trace::emit("music stop");
    backend_->stopMusic(releaseData);
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    trace::emit("music volume " + trace::num(musicVolume_));
    backend_->setMusicVolume(musicVolume_);
}

}  // namespace engine
