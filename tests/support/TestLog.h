// Captures what reaches the log container while it lives. Shared by every module's tests.
#pragma once

#include "Foundation/MXError.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

struct tLoggedMessage
{
    std::string m_strChannel;
    uint32_t m_ulLevel;
    std::string m_strText;
};

class MXTestLogInterface : public MXLogInterface
{
public:
    MXTestLogInterface()
    {
        MXEnsureLogContainer();
        MXGetLogContainer()->m_apInterfaces.push_back(this);
    }
    ~MXTestLogInterface() override
    {
        auto& list = MXGetLogContainer()->m_apInterfaces;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    void OnInstalled() override {}
    // Worker threads log too.
    void Log(const char* channel, uint32_t level, const char* message) override
    {
        std::lock_guard lock(m_Lock);
        m_aMessages.push_back({channel, level, message});
    }
    void AddListener(const void*, MXLogListener*) override {}
    void RemoveListener(const void*, MXLogListener*) override {}

    // Messages of any level that contain the text.
    bool Contains(const std::string& part) { return CountIf([&](const tLoggedMessage& m) { return Has(m, part); }) > 0; }
    // Messages of that level that contain the text.
    bool Contains(uint32_t level, const std::string& part) { return Count(level, part) > 0; }
    int Count(uint32_t level, const std::string& part)
    {
        return CountIf([&](const tLoggedMessage& m) { return m.m_ulLevel == level && Has(m, part); });
    }
    // Warnings on the "Default" channel that contain the text.
    int Count(const std::string& part)
    {
        return CountIf([&](const tLoggedMessage& m)
                       { return m.m_ulLevel == MX_LOG_WARNING && m.m_strChannel == "Default" && Has(m, part); });
    }

    std::mutex m_Lock;
    std::vector<tLoggedMessage> m_aMessages;

private:
    static bool Has(const tLoggedMessage& m, const std::string& part) { return m.m_strText.find(part) != std::string::npos; }
    template <typename Predicate>
    int CountIf(Predicate predicate)
    {
        std::lock_guard lock(m_Lock);
        return static_cast<int>(std::count_if(m_aMessages.begin(), m_aMessages.end(), predicate));
    }
};

using MXTestLog = MXTestLogInterface;
