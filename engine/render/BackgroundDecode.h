#pragma once
// Pictures decoded on worker threads, so that the pictures a new scene asks for one after
// another are decoded side by side while the main thread goes on building the scene.
//
// A job is the file's bytes; its result is what decodeImage() gives for them, wherever it runs,
// so nothing that follows depends on which thread ran it or when. That holds as long as the
// decoders stay pure functions of their bytes: nothing they do may log, trace or touch shared
// state (a reason to refuse a file is returned, and reported on the main thread). Whoever needs the result
// waits for it; a job that no worker has started yet is then run by the waiting thread itself,
// so waiting never sits idle behind a queue (and a machine with one core still gets every
// result). The workers are a few threads started on first use and stopped at exit; the
// environment variable NURSERY_DECODE_THREADS sets how many (0: none; none by default in an
// address-sanitizer build, see the .cpp).
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "render/Image.h"

namespace engine {

class BackgroundDecode {
public:
    // Queues the decode of `bytes`.
    static std::shared_ptr<BackgroundDecode> start(std::vector<uint8_t> bytes);

    // Waits for the decoded picture (nullopt when the bytes do not decode) and hands it over;
    // call it once.
    std::optional<Image> take();

    // Gives the job up: one that has not started never runs.
    void cancel();

    // Worker threads in use (for tests and statistics): 0 before the first job, or when none
    // could be had or none are wanted.
    static unsigned workerCount();

    explicit BackgroundDecode(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

private:
    friend class DecodeWorkers;
    // Runs the job here unless another thread has taken it.
    void runIfQueued();

    enum class State { Queued, Running, Done };
    std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Queued;
    std::vector<uint8_t> bytes_;
    std::optional<Image> result_;
};

}  // namespace engine
