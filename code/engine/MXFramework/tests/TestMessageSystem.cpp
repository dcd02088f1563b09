#include "Foundation/MXSharedMemoryPtr.h"
#include "MessageSystem/MXMessageInterface.h"

#include <gtest/gtest.h>

namespace
{
// The program creates the message system before the job system; so do the tests, once per process.
class MessageSystemEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        MXSharedMemoryPtr<MXMessageInterface> cell("MXMessageInterface", "CORE_FRAMEWORK");
        if (!cell.Get())
            MXMessageInterface::CreateMessageSystem();
    }
};

testing::Environment* const g_pMessageSystem =
    testing::AddGlobalTestEnvironment(new MessageSystemEnvironment);
} // namespace
