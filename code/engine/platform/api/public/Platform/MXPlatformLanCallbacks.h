// The LAN platform's pending results. Services post what a request produces; the owner's Update runs the
// queue on the main thread, so listeners hear of results only inside it. Posting works from any thread;
// what a result posts while it runs waits for the next Update.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

class MXPlatformLanCallbacks
{
public:
    void Post(std::function<void()> result);
    void Run();

private:
    std::mutex m_Lock;
    std::vector<std::function<void()>> m_aPending; // under the lock
};
