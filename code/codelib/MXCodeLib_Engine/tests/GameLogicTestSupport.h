// Game states that record what the manager does to them, a listener that records what it is told, and
// a fixture with the reflection system and a frame clock of fixed delta.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"
#include "gamestates/MXGameState.h"
#include "gamestates/MXGameStateManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// "<name>:<event>" per call, in call order.
inline std::vector<std::string> g_aStateLog;

class MXTestGameState : public MXGameState
{
    MX_DECLARE_TYPE(MXTestGameState)
    MX_DECLARE_REFLECTED_TYPE(MXTestGameState)

    ~MXTestGameState() override { Record("destroyed"); }

    bool HandleInput(MXInputState*) override
    {
        Record("input");
        return true;
    }
    void OnEnter() override
    {
        Record("enter");
        if (m_fnOnEnter)
            m_fnOnEnter(*this);
    }
    void OnExit() override { Record("exit"); }
    void OnUpdate(float dt) override
    {
        Record("update " + std::to_string(dt));
        if (m_fnOnUpdate)
            m_fnOnUpdate(*this);
    }
    void OnUpdatePostWorld(float) override { Record("post"); }
    void GameStateHook6(MXGameState* newState) override { Record("covered by " + NameOf(newState)); }
    void OnStatePopped(MXGameState* popped) override { Record("uncovered by " + NameOf(popped)); }

    static std::string NameOf(MXGameState* state)
    {
        auto* test = dynamic_cast<MXTestGameState*>(state);
        return test ? test->m_strName : "?";
    }
    void Record(const std::string& event) { g_aStateLog.push_back(m_strName + ":" + event); }

    // Reflected, so definitions can carry it.
    std::string m_strName;
    uint32_t m_ulValue = 0;

    std::function<void(MXTestGameState&)> m_fnOnEnter;
    std::function<void(MXTestGameState&)> m_fnOnUpdate;
};

class MXTestGameStateDerived : public MXTestGameState
{
    MX_DECLARE_TYPE(MXTestGameStateDerived)
};

class MXTestGameStateListener : public MXGameStateCallback
{
public:
    void OnGameStateChanged(MXGameState* top) override
    {
        g_aStateLog.push_back("told " + (top ? MXTestGameState::NameOf(top) : std::string("null")));
    }
};

class GameLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_aStateLog.clear();
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        // Another suite's framework may have published its clock: it is back afterwards.
        m_pClockBefore = m_TimeCell.Get();
        m_TimeCell.Set(&m_Time);
        m_Time.m_fDelta = 0.25f;
        m_Time.m_fMinStep = 0.0f;
    }
    void TearDown() override { m_TimeCell.Set(m_pClockBefore); }

    static MXTestGameState* NewState(const char* name)
    {
        auto* state = new MXTestGameState;
        state->m_strName = name;
        return state;
    }

    tTimeData m_Time{};
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    tTimeData* m_pClockBefore = nullptr;
};
