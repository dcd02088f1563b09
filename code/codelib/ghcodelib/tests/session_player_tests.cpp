// The session's local players: controllers filling the slots, freed slots reused, names from the platform,
// bad slot indices, and one session per process.
#include "FatalSetting.h"
#include "GHNetworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceLan.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
MXRefPtr<MXPlatform_Controller> SessionPad(uint64_t id)
{
    return MXRefPtr<MXPlatform_Controller>(
        new MXPlatformController_SDL(id, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, true, MX_CONTROLLER_NO_USER));
}
} // namespace

class SessionPlayerTest : public GHSessionTest
{
};

TEST_F(SessionPlayerTest, ControllersFillTheSlotsInOrderAndAFreedSlotIsReused)
{
    GHGameSession& session = *m_pSession;
    EXPECT_EQ(GHGameSession::GetInstance(), &session);
    std::vector<MXRefPtr<MXPlatform_Controller>> pads;
    for (uint64_t id = 1; id <= 5; ++id)
        pads.push_back(SessionPad(id));

    // Each new controller's guest takes the lowest free slot of 1-3.
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(session.AddUIPlayerByPlatformController(pads[i].get()));
        EXPECT_EQ(session.FindSlotOfController(pads[i].get()), i + 1);
    }
    EXPECT_TRUE(session.IsLocalMultiplayer());
    EXPECT_FALSE(session.AddUIPlayerByPlatformController(pads[3].get()));
    EXPECT_FALSE(session.AddUIPlayerByPlatformController(pads[1].get()));
    EXPECT_EQ(session.FindSlotOfController(pads[3].get()), GHGameSession::kNoSlot);

    // The persona "player" numbers the guests by their slot.
    EXPECT_EQ(session.GetPlayerName(1), u"player 2");
    EXPECT_EQ(session.GetPlayerName(3), u"player 4");

    ASSERT_TRUE(session.RemoveUIPlayer(2));
    EXPECT_FALSE(session.RemoveUIPlayer(2));
    ASSERT_TRUE(session.RemoveUIPlayer(1));
    EXPECT_EQ(session.GetFreeLocalSlots(), (std::vector<uint32_t>{1, 2}));
    ASSERT_TRUE(session.AddUIPlayerByPlatformController(pads[3].get()));
    EXPECT_EQ(session.FindSlotOfController(pads[3].get()), 1u);
    EXPECT_EQ(session.GetFreeLocalSlots(), (std::vector<uint32_t>{2}));
}

TEST_F(SessionPlayerTest, ASlotOutsideTheFourIsNamedAndYieldsNothing)
{
    MXTestLogInterface log;
    EXPECT_EQ(m_pSession->GetPlayer(4, true), nullptr);
    EXPECT_EQ(m_pSession->GetPlayer(-2, false), nullptr);
    EXPECT_EQ(m_pSession->GetPlayer(-1, true), nullptr);
    EXPECT_EQ(log.Count("Invalid player index 4 (max 4)"), 1);
    EXPECT_EQ(log.Count("Invalid player index -2 (max 4)"), 1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Invalid player index"), 2);
}

TEST_F(SessionPlayerTest, ASecondSessionIsFatalAndANullControllerToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MX_EXPECT_FATAL_THROWN(GHGameSession second, "Tried to instantiate singleton more than once");
    MX_EXPECT_FATAL_THROWN(m_pSession->AddUIPlayerByPlatformController(nullptr), "The controller was null");
}
