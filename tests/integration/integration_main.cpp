// The binary's entry: run by hand, it gives its tests what ctest gives each suite where the caller gave
// nothing, so that the programs it starts neither share the developer's own user folder nor hear the lobbies
// of other programs on the machine: a user folder of this run's own, removed at the end, and the first of a
// block of discovery ports no socket holds.
#include "ResourceSystem/MXResourceSystem.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Whether a datagram socket may bind the port now: the programs bind their discovery port shared, so a
// probe that asks for it alone fails while any of them holds it.
bool PortIsFree(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}

// The first port of a free block, above the kernel's ephemeral ports and the blocks ctest hands out
// (20000-31999); 0 when every block is taken. Started at a block picked by the process id, so that two
// direct runs seldom probe the same one.
int FreePortBlock()
{
    constexpr int kFirst = 61000;
    constexpr int kBlocks = (65536 - kFirst) / MX_SUITE_PORT_COUNT;
    for (int tried = 0; tried < kBlocks; ++tried)
    {
        const int first = kFirst + ((getpid() + tried) % kBlocks) * MX_SUITE_PORT_COUNT;
        bool allFree = true;
        for (int port = first; allFree && port < first + MX_SUITE_PORT_COUNT; ++port)
            allFree = PortIsFree(port);
        if (allFree)
            return first;
    }
    return 0;
}

// A test that leaves its resource system behind leaves every object it loaded registered: later tests find
// those by name before their own (another test's font, upgrades, meshes), so the fault shows far from its
// cause. This names the test that left it.
class tLeftResourceSystemCheck final : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (MXResourceSystem_RefImpl::GetInstance())
            ADD_FAILURE() << "the test left its resource system, with the data it loaded, behind";
    }
};

bool Given(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new tLeftResourceSystemCheck);
    std::filesystem::path ownUserFolder;
    if (!Given("XDG_DATA_HOME"))
    {
        ownUserFolder = std::filesystem::path(MX_TEST_BINARY_DIR) / "test-tmp" / "xdg" /
                        ("direct-" + std::to_string(getpid()));
        std::filesystem::create_directories(ownUserFolder);
        setenv("XDG_DATA_HOME", ownUserFolder.c_str(), 1);
    }
    if (!Given("KELVARAN_LAN_PORT"))
        if (const int port = FreePortBlock())
            setenv("KELVARAN_LAN_PORT", std::to_string(port).c_str(), 1);
    const int result = RUN_ALL_TESTS();
    if (!ownUserFolder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(ownUserFolder, ignored);
    }
    return result;
}
