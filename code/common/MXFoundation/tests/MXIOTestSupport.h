// Shared by the stream, file-system, compressed-stream, archive and XML tests: a scratch folder on disk
// and a recorder of warnings.
#pragma once

#include "ScratchFolder.h"
#include "Foundation/MXError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>


// Gives the tests whole-file byte access, a log listener that collects warnings for as long as it
// is in scope, and a macro that checks a fatal exit in a death test. The file helpers report no
// failure: a path that cannot be opened reads as an empty vector, so callers judge by the bytes.
inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncation drops longer old content, and the stream flushes and closes on return, so the
    // caller can open the path at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Records every warning logged while it lives.
class tWarningRecorder : public MXLogListener
{
public:
    tWarningRecorder()
    {
        // Comes before front(), which needs at least one interface in the list.
        MXInstallDefaultLogInterface();
        m_pInterface = MXGetLogContainer()->m_apInterfaces.front();
        m_pInterface->AddListener(this);
    }
    ~tWarningRecorder() override { m_pInterface->RemoveListener(this); }

    void OnLog(const char*, uint32_t level, const char* message) override
    {
        // Matches the one level exactly, so errors and plain messages are not recorded.
        if (level == MX_LOG_WARNING)
            m_aMessages.emplace_back(message);
    }
    // Case-sensitive substring match; with nothing recorded even an empty text gives false.
    bool Contains(const std::string& text) const
    {
        for (const std::string& message : m_aMessages)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }
    const std::vector<std::string>& Messages() const { return m_aMessages; }

private:
    MXLogInterface* m_pInterface = nullptr;
    std::vector<std::string> m_aMessages;
};

// Fatal paths print "channel::text" on standard output; death tests read standard error.
#define MX_EXPECT_FATAL(statement, regex)                                                                    \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            dup2(2, 1);                                                                                      \
            statement;                                                                                       \
        },                                                                                                   \
        ::testing::ExitedWithCode(255), regex)
