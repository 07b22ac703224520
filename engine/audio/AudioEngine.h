#pragma once
// The audio facade the game uses: sound effects that return ids, one background music track, and
// the two volumes. It writes the trace and finds the files; a backend makes the sound.
//
// Effect ids are the facade's own: 1 for the first effect after a reset, then one more per call,
// whether or not the file exists or the backend could play it, so a run traces the same with
// any backend and any asset pack. A sound file that cannot be found logs
// "asset missing: "NAME"" and plays nothing. Volumes are clamped to [0, 1]. Used from the main
// thread.
//
//   AudioEngine* audio = AudioEngine::getInstance();
//   audio->playBackgroundMusic("theme.mp3", true);     // looped; the track that played stops
//   const unsigned id = audio->playEffect("pop.mp3");  // an id, even when the file is missing
//   audio->stopEffect(id);
//   audio->setEffectsVolume(0.5f);                     // of every effect
//   audio->stopBackgroundMusic();                      // keeps the track for a later play
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// Makes the sound. Paths are full paths of existing files. A handle names one playing effect;
// a backend never hands out the same handle twice, and returns 0 when it plays nothing (a file
// it cannot decode, no free channel).
class AudioBackend {
public:
    virtual ~AudioBackend();
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned handle) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Replaces the track that plays, if any.
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    // releaseData false keeps the decoded track for a later play.
    virtual void stopMusic(bool releaseData) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void pauseAll() {}
    virtual void resumeAll() {}
    // Whether the effect's file can be decoded, as far as the backend can tell before playing
    // it (it may decode and keep it, and log one that cannot be); true unless it knows better.
    // Lets the engine pass over a broken file of an upper asset layer for the next one.
    virtual bool canPlayEffect(const std::string& /*fullPath*/) { return true; }
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Back to the first id, full volumes, nothing playing, and the recording backend.
    void reset();

    // Null puts the recording backend back.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    // Traces "sfx play "FILE" loop=L pitch=P pan=Q gain=G id=N".
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);     // "sfx stop N"; an unknown or finished id does nothing
    void stopAllEffects();            // "sfx stopall"
    void setEffectsVolume(float v);   // "sfx volume V"
    float getEffectsVolume() const { return effectsVolume_; }

    // Traces "music play "FILE" loop=L". The track that played stops, even when the new file
    // is missing.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);  // "music stop"
    void setBackgroundMusicVolume(float v);              // "music volume V"
    float getBackgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

    // Forwarded to the backend, not traced (nothing a run can observe changes).
    void pauseAll() { backend_->pauseAll(); }
    void resumeAll() { backend_->resumeAll(); }

private:
    AudioEngine();
    // The full path of a sound file, or "" after logging that it is missing.
    static std::string resolve(const std::string& file);

    std::unique_ptr<AudioBackend> backend_;
    unsigned nextId_ = 1;
    // Facade ids of effects the backend plays, to its handles. Cleared by stopAllEffects.
    std::unordered_map<unsigned, unsigned> handles_;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
