// Which local player owns a controller: the first in the user service's order, none for a stranger's pad,
// and every controller reference taken for the search given back.
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformUser.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "codelib/GHPlatformPlayerLookup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Registers two players that share one controller and asks GHGetPlatformPlayerByController who
// owns each pad. The expected owner of the shared pad is read from GetPlayers, so the test doesn't
// assume an order of its own. Reference counts taken before and after the lookups must match.
// LookupPad hands its pads out in counted pointers, which keep them alive while the counts are
// compared.
MXRefPtr<MXPlatform_Controller> LookupPad(uint64_t id)
{
    return MXRefPtr<MXPlatform_Controller>(
        new MXPlatformController_SDL(id, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, true, MX_CONTROLLER_NO_USER));
}
} // namespace

TEST(PlatformPlayerLookup, TheFirstLocalPlayerListingThePadOwnsItAndNoReferenceIsKept)
{
    // This has to run before the framework and service below are set up, as it checks the lookup
    // with neither in place.
    EXPECT_EQ(GHGetPlatformPlayerByController(LookupPad(9).get()), nullptr) << "no user service";
    MXStandaloneFramework();
    tScratchFolder scratch;
    tScopedEnv userData{"XDG_DATA_HOME", scratch.Path().string()};
    tScopedEnv lang{"LANG", "C"};
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    scratch.Write("Kelvaran/user.txt", "id=78\nname=player\n");
    auto services = std::make_unique<MXPlatformServiceLan>();
    services->Initialize("");
    MXPlatformServiceUser* users = services->GetUserService();
    ASSERT_NE(users, nullptr);

    const MXRefPtr<MXPlatform_Controller> first = LookupPad(1);
    const MXRefPtr<MXPlatform_Controller> shared = LookupPad(2);
    const MXRefPtr<MXPlatform_Controller> stranger = LookupPad(3);
    MXPlatform_Player* one = users->CreatePlayer(users->GetLocalUser(), first.get());
    MXPlatform_Player* two = users->CreatePlayer(users->GetLocalUser(), shared.get());
    ASSERT_TRUE(one && two);
    // Pad 2 now has two owners, since two received it at creation. Only a pad listed twice can
    // show which player the lookup prefers.
    one->AddController(shared.get());
    std::vector<MXPlatform_Player*> order;
    users->GetPlayers(order);
    // Entries other than these two players are skipped.
    const auto firstListed =
        std::find_if(order.begin(), order.end(), [&](auto* p) { return p == one || p == two; });
    ASSERT_NE(firstListed, order.end());

    // Counted after the players have their pads, so only the lookups can change the numbers.
    const int32_t before[] = {first->GetRefCount(), shared->GetRefCount(), stranger->GetRefCount()};
    EXPECT_EQ(GHGetPlatformPlayerByController(first.get()), one);
    EXPECT_EQ(GHGetPlatformPlayerByController(shared.get()), *firstListed)
        << "the first in the service's order";
    EXPECT_EQ(GHGetPlatformPlayerByController(stranger.get()), nullptr);
    EXPECT_EQ(GHGetPlatformPlayerByController(nullptr), nullptr);
    const int32_t after[] = {first->GetRefCount(), shared->GetRefCount(), stranger->GetRefCount()};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));

    // The players leave the service's list before they are deleted, so it isn't left listing freed
    // objects.
    users->RemovePlayer(one);
    users->RemovePlayer(two);
    delete one;
    delete two;
}
