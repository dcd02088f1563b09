// Captures what reaches the log container while it lives.
#pragma once

#include "Foundation/MXError.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Adds itself to the container's interface list on construction and takes itself out on
// destruction, so the object's scope bounds the capture. Log stores each message as level, colon
// and text, the form Count searches under the same lock.
class MXTestLog : public MXLogInterface
{
public:
    MXTestLog()
    {
        MXEnsureLogContainer();
        MXGetLogContainer()->m_apInterfaces.push_back(this);
    }
    ~MXTestLog() override
    {
        auto& list = MXGetLogContainer()->m_apInterfaces;
        // The list holds this object's address, which must be gone before the object is.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    void OnInstalled() override {}
    void Log(const char*, uint32_t level, const char* message) override
    {
        std::lock_guard lock(m_Lock);
        m_aMessages.emplace_back(std::to_string(level) + ":" + message);
    }
    void AddListener(const void*, MXLogListener*) override {}
    void RemoveListener(const void*, MXLogListener*) override {}

    // How many messages of that level contain the text.
    int Count(uint32_t level, const std::string& part)
    {
        std::lock_guard lock(m_Lock);
        const std::string prefix = std::to_string(level) + ":";
        return static_cast<int>(std::count_if(m_aMessages.begin(), m_aMessages.end(),
                                              [&](const std::string& m) {
                                                  // Searching back from position 0 matches only at the
                                                  // start, and the colon ends the number: level 1
                                                  // looks for "1:", which "12:text" does not begin
                                                  // with.
                                                  return m.rfind(prefix, 0) == 0 &&
                                                         m.find(part) != std::string::npos;
                                              }));
    }

private:
    std::mutex m_Lock;
    std::vector<std::string> m_aMessages;
};
