// Runs a body on several threads released together, for races on first use: every thread waits until all
// have started, then runs `body(index)`; returns when all have finished.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

template <typename Body> void RunOnThreadsStartedTogether(int count, Body body)
{
    std::atomic<int> waiting{count};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        threads.emplace_back(
            [&waiting, &body, i]
            {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                body(i);
            });
    for (std::thread& thread : threads)
        thread.join();
}
