// Attack phases fit their clips to the phase times; description numbers keep one decimal unless the
// tenths digit is 0.
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationDefinition.h"
#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXReflectionInterface.h"
#include "animstatecode/genericmob/GHAttackPhases.h"
#include "codelib/GHFormatDescriptionNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(AttackPhases, OneSecondClipsPlayOutInTheirPhaseTimes)
{
    // Reflection is set up once per process, so the test first checks whether an earlier one
    // already did it.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    tGhAttackTiming timing;
    const float times[ATTACK_PHASE_COUNT] = {0.5f, 0.2f, 0.3f, 0.4f};
    std::copy(std::begin(times), std::end(times), timing.m_pfTimes);
    MXProjectData_Core_Raw_AnimationClip clip;
    // The expected speed is the clip length divided by the phase time: 1.0 / 0.5 gives 2, 1.0 /
    // 0.2 gives 5 and 1.0 / 0.3 gives 3.33.
    const float expected[ATTACK_PHASE_COUNT] = {2.0f, 5.0f, 3.3333333f, 2.5f};
    for (uint32_t phase = 0; phase < ATTACK_PHASE_COUNT; ++phase)
    {
        MXAnimTask_Simple task;
        task.GetClip()->m_pClip = &clip;
        task.GetClip()->m_fClipEnd = 1.0f; // a one-second clip
        ASSERT_FLOAT_EQ(task.GetClipLength(), 1.0f);
        EXPECT_TRUE(GHFitAttackPhaseTask(&task, timing, static_cast<eGHAttackPhase>(phase), "melee"));
        EXPECT_NEAR(task.GetSpeed(), expected[phase], 1e-4f) << phase;
        // The clip is a local shared by the tasks of this loop, so the link is cut before the task
        // is destroyed.
        task.GetClip()->m_pClip = nullptr;
    }

    // A phase time of 0 plays the clip a thousand times faster; a task without a clip stays as it was.
    timing.m_pfTimes[ATTACK_RECOVERY] = 0.0f;
    MXAnimTask_Simple task;
    task.GetClip()->m_fClipEnd = 1.0f;
    // A clip end alone is not enough: without a clip pointer the call returns false and the speed
    // keeps its value of 1.
    EXPECT_FALSE(GHFitAttackPhaseTask(&task, timing, ATTACK_RECOVERY, "melee"));
    EXPECT_EQ(task.GetSpeed(), 1.0f);
    task.GetClip()->m_pClip = &clip;
    EXPECT_TRUE(GHFitAttackPhaseTask(&task, timing, ATTACK_RECOVERY, "melee"));
    EXPECT_NEAR(task.GetSpeed(), 1000.0f, 1e-2f);
    task.GetClip()->m_pClip = nullptr;
    EXPECT_FALSE(GHFitAttackPhaseTask(nullptr, timing, ATTACK_RECOVERY, "melee"));

    const MXEnumConverter<eGHAttackPhase>& names = MXEnumConverter<eGHAttackPhase>::Get();
    EXPECT_STREQ(names.GetString(ATTACK_IMINNENT), "tGhAttackTiming::ATTACK_IMINNENT");
    // Numbers that name no phase still give a text: 4 reads as none and 5 as an error.
    EXPECT_STREQ(names.GetString(4), "[NONE]");
    EXPECT_STREQ(names.GetString(5), "[ERROR]");
}

TEST(DescriptionNumber, TheTenthsDigitDecidesTheForm)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase
    {
        float m_fValue;
        const char* m_szText;
    };
    // Halves round away from zero, so 0.25 gives "0.3". The products of 0.53f and 0.59f with 100
    // land just below 53 and 59, so their tenths digit is 9 and they keep the ".0". Four billion
    // does not fit a signed 32-bit integer, so the whole part must not pass through one.
    for (const tCase& c : {tCase{2.05f, "2"},
                           {2.96f, "3.0"},
                           {0.25f, "0.3"},
                           {-0.05f, "-0"},
                           {0.0f, "0"},
                           {3.0f, "3"},
                           {1000000.0f, "1000000"},
                           {2.5f, "2.5"},
                           {12.34f, "12.3"},
                           {0.1f, "0.1"},
                           {0.95f, "1.0"},
                           {0.53f * 100.0f, "53.0"},
                           {0.59f * 100.0f, "59.0"},
                           {-2.5f, "-2.5"},
                           {4.0e9f, "4000000000"},
                           {-4.0e9f, "-4000000000"},
                           {std::numeric_limits<float>::quiet_NaN(), "nan"},
                           {inf, "inf"},
                           {-inf, "-inf"}})
        EXPECT_EQ(GHFormatDescriptionNumber(c.m_fValue), c.m_szText) << c.m_fValue;
}
