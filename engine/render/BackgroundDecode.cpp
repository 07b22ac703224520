#include "render/BackgroundDecode.h"

#include <algorithm>
#include <cstdlib>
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
        // Never destroyed (static destructors may still find it); its threads are stopped at
        // exit instead, see stop().
        static DecodeWorkers* workers = new DecodeWorkers();
        return *workers;
    }

    void push(std::shared_ptr<BackgroundDecode> job) {
        {
            std::lock_guard lock(mutex_);
            if (!started_) startThreads();
            if (threads_.empty() || stopping_) return;  // no worker: take() runs it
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
        unsigned n = std::clamp(cores - 1, 1u, 4u);
        // NURSERY_DECODE_THREADS=N sets the count (0: every decode where it is awaited).
        if (const char* set = std::getenv("NURSERY_DECODE_THREADS"); set && *set)
            n = unsigned(std::clamp(std::atoi(set), 0, 16));
        try {
            for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads (none at worst): the jobs left over run where they are awaited.
        }
        // The threads end before the process does: nothing of ours is left running while exit
        // handlers (a leak checker's among them) look at the process.
        if (!threads_.empty()) std::atexit([] { get().stop(); });
#endif
    }

    // Ends the threads once each has finished the job in its hands; jobs still queued are left
    // to whoever waits for them.
    void stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : threads) t.join();
    }

    void work() {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), "nursery-decode");  // told apart in a profiler
#endif
        for (;;) {
            std::shared_ptr<BackgroundDecode> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job->runIfQueued();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<BackgroundDecode>> queue_;
    std::vector<std::thread> threads_;
    bool started_ = false;
    bool stopping_ = false;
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
