// Worker threads that nothing waits for while they run (a window starts them and may close
// first): the holder keeps every thread and joins it, the finished ones whenever a new one
// starts and the rest when the holder goes. The application object owns one and joins it at
// shutdown after the GUI bridge has closed and the session has failed its waiting requests, so
// no worker outlives what it uses.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerThreads {
public:
    CWorkerThreads() = default;
    CWorkerThreads(const CWorkerThreads &) = delete;
    CWorkerThreads &operator=(const CWorkerThreads &) = delete;
    ~CWorkerThreads() { JoinAll(); }

    void Start(std::function<void()> job) {
        std::vector<std::thread> finished;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                if (it->done->load()) {
                    finished.push_back(std::move(it->thread));
                    it = m_workers.erase(it);
                } else {
                    ++it;
                }
            }
            auto done = std::make_shared<std::atomic<bool>>(false);
            m_workers.push_back({std::thread([job = std::move(job), done] {
                                     job();
                                     done->store(true);
                                 }),
                                 done});
        }
        for (std::thread &t : finished)
            t.join();
    }

    void JoinAll() {
        std::vector<Worker> all;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            all.swap(m_workers);
        }
        for (Worker &w : all)
            if (w.thread.joinable())
                w.thread.join();
    }

    size_t Count() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_workers.size();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    mutable std::mutex m_mutex;
    std::vector<Worker> m_workers;
};
