// The developer's actor inspector on a game-logic process of the test's own: it slows the simulation to a
// creep and turns the inspection drawing on, Escape or F2 ends it, and leaving restores the time scale, the
// sub-chunk flag and the drawing; the wheel's pick index wraps through the hits either way.
#include "Framework/MXSimulationTime.h"
#include "GHNetworkTestSupport.h"
#include "Input/MXInputState.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "StandaloneFramework.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Input in which one key is released this frame, for any controller.
class tKeyReleased final : public MXInputState
{
public:
    explicit tKeyReleased(int32_t key) : m_iKey(key) {}
    void Reset() override {}
    // Buttons always read as up, so whatever a handler does with this input comes from the one
    // key.
    uint32_t GetButtonState(const MXPlatform_Controller*, eInputButton) const override
    {
        return INPUTSTATE_UP;
    }
    float GetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl) const override { return 0.0f; }
    float GetDeltaTime() const override { return 0.0f; }
    uint32_t GetTimeStamp() const override { return 0; }
    void SetFrameInfo(float, uint32_t) override {}
    void AdvanceFrame() override {}
    void SetButton(const MXPlatform_Controller*, eInputButton, bool) override {}
    void SetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl, float, bool) override {}
    // Stays false even though a key reads as released, so the test's successful HandleInput call
    // shows that the release alone is enough.
    bool HasInput(const MXPlatform_Controller*) const override { return false; }
    void SetKey(const MXPlatform_Controller*, tInputKey, bool) override {}
    uint32_t GetKeyState(const MXPlatform_Controller*, tInputKey key) const override
    {
        // The stored key reads as released on every query, because nothing here ages the state:
        // tKeyReleased(57) gives INPUTSTATE_RELEASED for 57 and INPUTSTATE_UP for any other key.
        // The controller is ignored, so both key lookups agree.
        return key == m_iKey ? INPUTSTATE_RELEASED : INPUTSTATE_UP;
    }
    uint32_t GetKeyStateAnyController(tInputKey key) const override
    {
        return key == m_iKey ? INPUTSTATE_RELEASED : INPUTSTATE_UP;
    }
    bool GetMousePosition(float[2], const MXInputWindow*, bool) const override { return false; }
    void RegisterController(MXPlatform_Controller*) override {}
    void UnregisterController(const MXPlatform_Controller*) override {}
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>&) const override {}

private:
    int32_t m_iKey;
};

class DebugInspectTest : public GHGameSessionFixture
{
public:
    DebugInspectTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        MXStandaloneFramework();
        GHGameSessionFixture::SetUp();
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        // The render config set the visibility pass reads.
        m_pAction = new MXProjectData_Core_RenderConfig_Action();
        m_pAction->m_strName = "enableDebugInspect";
        m_pConfig = std::make_unique<MXProjectData_Core_RenderConfig>();
        m_pConfig->m_apActions.push_back(m_pAction);
        m_pSet = std::make_unique<MXProjectData_Core_RenderConfigSet>();
        m_pSet->m_strName = "DebugInspect";
        // The set holds a plain pointer while m_pConfig stays the owner, which is why TearDown
        // empties this list before it frees either of them.
        m_pSet->m_apConfigs.push_back(m_pConfig.get());
    }
    void TearDown() override
    {
        // Runs first, so a state left on the stack by a failed check is popped while the action
        // and the process still exist.
        m_pGameLogic->GetGameStateManager()->PopUntil(nullptr);
        m_pSet->m_apConfigs.clear();
        m_pSet.reset();
        // Frees the action too, so m_pAction dangles from here on.
        m_pConfig.reset();
        m_pGameLogic.reset();
        GHGameSessionFixture::TearDown();
    }
    // Valid only between SetUp and TearDown, since it dereferences m_pGameLogic.
    MXGameStateManager& States() { return *m_pGameLogic->GetGameStateManager(); }

    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    MXProjectData_Core_RenderConfig_Action* m_pAction = nullptr; // owned by the config
    std::unique_ptr<MXProjectData_Core_RenderConfig> m_pConfig;
    std::unique_ptr<MXProjectData_Core_RenderConfigSet> m_pSet;
};
} // namespace

TEST_F(DebugInspectTest, TheInspectorCreepsDrawsForInspectionAndRestoresEverythingOnEscapeOrF2)
{
    ASSERT_NE(MXSimulationTime::GetTimeData(), nullptr);
    // May be null, so each sub-chunk check below is guarded, while the time scale and the drawing
    // are checked regardless.
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    for (const int32_t key : {GHGameStateGame_DebugInspect::kKeyEscape, GHGameStateGame_DebugInspect::kKeyF2})
    {
        SCOPED_TRACE(key);
        // Whatever the scale was before, leaving sets 1.
        MXSimulationTime::SetTimeScale(0.5f);
        // Starting each pass from false means that the true seen later was set by this pass's
        // inspector.
        if (config)
            config->m_bDrawSubchunkDebug = false;
        // Handed to the state manager and never deleted here; the pointer is not used again after
        // the Update that removes the state.
        auto* inspect = new GHGameStateGame_DebugInspect();
        States().AddStateToStack(inspect, true);
        // One update has to run before the checks, which look at the effects of an inspector that
        // is already active.
        States().Update(0.1f);
        EXPECT_FLOAT_EQ(MXSimulationTime::GetTimeData()->m_fCurrentScale,
                        GHGameStateGame_DebugInspect::kCreepTimeScale)
            << "creeping, not stopped";
        EXPECT_TRUE(m_pAction->m_bValue) << "the inspection drawing is on";
        if (config)
        {
            EXPECT_TRUE(config->m_bDrawSubchunkDebug);
        }
        tKeyReleased other(57);
        // A key that is neither of the two is reported as unhandled and must leave the inspector
        // running.
        EXPECT_FALSE(States().HandleInput(&other));
        EXPECT_FALSE(inspect->IsFinished());
        tKeyReleased leave(key);
        EXPECT_TRUE(States().HandleInput(&leave));
        // Handling the key does not by itself empty the stack for this test; the state is expected
        // gone, and its effects undone, after the next update.
        States().Update(0.1f);
        EXPECT_EQ(States().GetTopState(), nullptr);
        EXPECT_FLOAT_EQ(MXSimulationTime::GetTimeData()->m_fCurrentScale, 1.0f);
        EXPECT_FALSE(m_pAction->m_bValue);
        if (config)
        {
            EXPECT_FALSE(config->m_bDrawSubchunkDebug);
        }
    }
}

TEST(DebugInspectPick, TheWheelWrapsThroughTheHitsEitherWay)
{
    const struct
    {
        int32_t m_iIndex;
        uint32_t m_ulHits, m_ulSlot;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {4, 3, 1}, {-1, 3, 0}, {-2, 3, 2}, {-1, 4, 3}, {5, 1, 0}};
    // The expected slots equal the index read as an unsigned 32-bit number, modulo the hits: -1
    // becomes 4294967295, which gives 0 for 3 hits and 3 for 4, and -2 becomes 4294967294, which
    // gives 2 for 3 hits.
    for (const auto& pick : cases)
        EXPECT_EQ(GHGameStateGame_DebugInspect::PickSlot(pick.m_iIndex, pick.m_ulHits), pick.m_ulSlot)
            << pick.m_iIndex << " of " << pick.m_ulHits;
    // A remainder by zero is undefined, so an empty hit list needs an answer of its own: slot 0
    // whatever the index.
    EXPECT_EQ(GHGameStateGame_DebugInspect::PickSlot(7, 0), 0u) << "no hits: nothing to wrap";
    // This is a plain TEST without the fixture, so the "DebugInspect" set that SetUp builds does
    // not exist and the call reports false.
    EXPECT_FALSE(GHGameStateGame_DebugInspect::SetInspectDrawing(true)) << "no config set here";
}
