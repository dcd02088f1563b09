// A booted program stepped frame by frame at a fixed delta, with each game state that comes to the top
// printed under a label and kept, so a scripted test can wait for a state and read the road it took.
#pragma once

#include "Framework/MXFramework.h"
#include "SDLInputScript.h"
#include "gamestates/MXGameStateManager.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class tStateSteps
{
protected:
    tStateSteps(const char* label, float step) : m_strLabel(label), m_fStep(step) {}

    void Frame()
    {
        m_pFramework->RunFrame();
        m_fSeconds += m_fStep;
        MXGameState* top = m_pStates->GetTopState();
        const std::string name = top ? top->GetType()->m_strName : "(none)";
        if (m_aEntered.empty() || m_aEntered.back() != name)
        {
            m_aEntered.push_back(name);
            std::printf("%s: entered %s at %.2f s\n", m_strLabel, name.c_str(), m_fSeconds);
        }
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    bool RunUntil(const std::function<bool()>& done, float seconds = 30.0f)
    {
        for (const float end = m_fSeconds + seconds; m_fSeconds < end;)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    template <typename T> T* Top() const { return dynamic_cast<T*>(m_pStates->GetTopState()); }
    template <typename T> bool WaitFor(float seconds = 30.0f)
    {
        return RunUntil([this] { return Top<T>() != nullptr; }, seconds);
    }
    // A key pressed for a few frames and released, as a player taps it.
    void TapKey(SDL_Scancode scancode)
    {
        for (const bool down : {true, false})
        {
            PushKey(scancode, down);
            Frames(3);
        }
    }
    bool Entered(const char* name) const
    {
        return std::find(m_aEntered.begin(), m_aEntered.end(), name) != m_aEntered.end();
    }

    MXFramework* m_pFramework = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    float m_fSeconds = 0.0f;
    std::vector<std::string> m_aEntered;

private:
    const char* m_strLabel;
    float m_fStep;
};
