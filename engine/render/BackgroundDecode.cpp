#include "render/BackgroundDecode.h"

#include <algorithm>
#if defined(__linux__)
#include <pthread.h>
#endif
#include <deque>
#include <system_error>
#include <thread>

namespace engine {

// The worker threads and their queue, first come first served.
class DecodeWorkers {
public:
    static DecodeWorkers& get() {
        // Never destroyed: a worker may still be decoding when static destructors run, and
        // joining threads from a destructor at exit is how programs hang.
        static DecodeWorkers* workers = new DecodeWorkers();
        return *workers;
    }

    void push(std::shared_ptr<BackgroundDecode> job) {
        {
            std::lock_guard lock(mutex_);
            if (!started_) startThreads();
            if (threads_.empty()) return;  // no worker: take() runs it
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    unsigned count() {
        std::lock_guard lock(mutex_);
        return unsigned(threads_.size());
    }

private:
    void startThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A page without threads: every job runs where its result is awaited.
        started_ = true;
#else
        // Leave a core to the main thread, which decodes too while it waits; a few threads are
        // enough for the dozens of pictures a scene has.
        started_ = true;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned n = std::clamp(cores - 1, 1u, 4u);
        try {
            for (unsigned i = 0; i < n; ++i) {
                threads_.emplace_back([this] { work(); });
                threads_.back().detach();
            }
        } catch (const std::system_error&) {
            // Fewer threads (none at worst): the jobs left over run where they are awaited.
        }
#endif
    }

    void work() {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "nursery-decode");  // told apart in a profiler
#endif
        for (;;) {
            std::shared_ptr<BackgroundDecode> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->runIfQueued();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<BackgroundDecode>> queue_;
    std::vector<std::thread> threads_;  // detached; kept for their count
    bool started_ = false;
};

std::shared_ptr<BackgroundDecode> BackgroundDecode::start(std::vector<uint8_t> bytes) {
    auto job = std::make_shared<BackgroundDecode>(std::move(bytes));
    DecodeWorkers::get().push(job);
    return job;
}

void BackgroundDecode::runIfQueued() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Queued) return;
        state_ = State::Running;
    }
    std::optional<Image> image = decodeImage(bytes_);
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(image);
        bytes_ = {};
        state_ = State::Done;
    }
    done_.notify_all();
}

std::optional<Image> BackgroundDecode::take() {
    runIfQueued();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return state_ == State::Done; });
    return std::move(result_);
}

void BackgroundDecode::cancel() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Queued) return;
    state_ = State::Done;
    bytes_ = {};
}

unsigned BackgroundDecode::workerCount() { return DecodeWorkers::get().count(); }

}  // namespace engine
