#include "Threads/MXInputJob.h"

#include "Foundation/MXError.h"
#include "Input/MXInputProvider.h"
#include "MemoryManager/MXMemoryManager.h"
#include "MessageSystem/MXMessageInterface.h"

#include <optional>

namespace
{
// Pushes the area for the scope, also when an error unwinds it.
class tAreaScope
{
public:
    explicit tAreaScope(int32_t area)
    {
        if (area != -1)
            m_Override.emplace(MXMemoryManager::ALLOC_CPU, static_cast<uint32_t>(area));
    }

private:
    std::optional<MXMemoryManager::AreaOverride> m_Override;
};
} // namespace

MXInputThread::MXInputThread(const std::vector<MXInputProvider*>& providers) : m_apProviders(providers) {}

MXInputThread::~MXInputThread() = default;

void MXInputThread::Run()
{
    tAreaScope area(m_iMemoryArea);
    for (MXInputProvider* provider : m_apProviders)
    {
        if (!provider)
            MXFatal("Missing input provider");
        provider->Poll();
    }
    MXMessageInterface* messages = MXMessageInterface::GetInterface();
    messages->FlushOutgoingMessages();
    messages->ProcessIncomingMessages();
}

void MXInputJob::Run()
{
    tAreaScope area(m_iMemoryArea);
    m_pRunnable->Run();
}
