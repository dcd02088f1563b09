// The simulation clock: the delta of all game logic is the frame delta times a time scale (slow motion,
// pause) that moves toward its target at a set rate. Published in "SIMULATION_TIME"/"SIM" on first use;
// main thread only.
#pragma once

class MXSimulationTime
{
public:
    struct tTimeData
    {
        static constexpr const char* kCellTypeKey = "SIMULATION_TIME";
        static constexpr const char* kCellGroupKey = "SIM";

        float m_fTargetScale;
        float m_fCurrentScale;
        float m_fScaleRate; // scale units per second of frame time
        float m_fFactor;
        float m_fTotal; // simulated seconds
    };

    static tTimeData* GetTimeData();
    // Once per frame, after the frame clock.
    static void Update();
    static float GetDeltaTime();
    // Takes effect at once; 0.001 or less pauses.
    static void SetTimeScale(float scale);
};
