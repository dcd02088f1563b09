#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_ForceFeedback.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ForceFeedback, ANewRecordRunsBothMotorsAtHalfForTwoSeconds)
{
    MXProjectData_Core_ForceFeedback record;
    EXPECT_EQ(record.m_strName, "unnamed");
    EXPECT_EQ(record.m_fDuration, 2.0f);
    EXPECT_EQ(record.m_fFadeOutTime, 0.0f);
    EXPECT_EQ(record.m_fCurveMultiplier_Small, 1.0f);
    ASSERT_NE(record.m_pMotorCurve_Small, nullptr);
    ASSERT_NE(record.m_pMotorCurve_Big, nullptr);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 7.0f, -1.0f})
    {
        EXPECT_FLOAT_EQ(record.m_pMotorCurve_Small->Evaluate(t).y, 0.5f) << t;
        EXPECT_FLOAT_EQ(record.m_pMotorCurve_Big->Evaluate(t).y, 0.5f) << t;
    }
}

TEST(ForceFeedback, CurvesEvaluateThroughTheirKeys)
{
    EXPECT_EQ(MXCurve().Evaluate(0.3f).y, 0.0f);
    MXCurve one(1);
    one.m_aKeys[0].m_vPoint = MXVector2(0.5f, 0.8f);
    EXPECT_EQ(one.Evaluate(0.0f).y, 0.8f);
    // A ramp with zero tangents: the keys themselves, and the eased midpoint between them.
    MXCurve ramp(3);
    ramp.m_aKeys[0].m_vPoint = MXVector2(0.0f, 0.0f);
    ramp.m_aKeys[1].m_vPoint = MXVector2(0.5f, 1.0f);
    ramp.m_aKeys[2].m_vPoint = MXVector2(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.0f).y, 0.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.5f).y, 1.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.25f).y, 0.5f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(2.0f).y, 0.0f); // clamped to the last key
}

TEST(ForceFeedback, LibraryRoundTripsThroughAnArchive)
{
    MXProjectData_Core_ForceFeedbackLibrary library;
    auto* record = new MXProjectData_Core_ForceFeedback;
    record->m_strName = "explosion_rumble";
    record->m_fDuration = 0.75f;
    record->m_fFadeOutTime = 0.25f;
    record->m_pMotorCurve_Big->m_aKeys[1].m_vPoint = MXVector2(1.0f, 0.9f);
    library.m_apForceFeedbacks.push_back(record);
    MXReflectedDataType* type = MXProjectData_Core_ForceFeedbackLibrary::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &library, type, nullptr, true);
    stream.Seek(0);
    MXReflectedDataType* expected = type;
    std::unique_ptr<MXProjectData_Core_ForceFeedbackLibrary> copy(static_cast<MXProjectData_Core_ForceFeedbackLibrary*>(
        MXReflectionInterface::GetInstance()->Deserialize(&stream, &expected, true, true, true)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apForceFeedbacks.size(), 1u);
    const MXProjectData_Core_ForceFeedback& back = *copy->m_apForceFeedbacks[0];
    EXPECT_EQ(back.m_strName, "explosion_rumble");
    EXPECT_EQ(back.m_fDuration, 0.75f);
    EXPECT_EQ(back.m_fFadeOutTime, 0.25f);
    ASSERT_NE(back.m_pMotorCurve_Big, nullptr);
    EXPECT_FLOAT_EQ(back.m_pMotorCurve_Big->Evaluate(1.0f).y, 0.9f);
}
