/*
 * Checks what a force feedback record holds when it is newly built and whether a library of such
 * records survives a trip through the reflection archive. The first test reads the constructor's
 * defaults straight from the members. The second fills one record, writes the library to a memory
 * stream, rewinds it and compares the copy read back.
 */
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
    for (const MXCurve* curve : {record.m_pMotorCurve_Small, record.m_pMotorCurve_Big})
    {
        ASSERT_EQ(curve->m_avPoints.size(), 2u);
        EXPECT_EQ(curve->m_avPoints[0].m_vPoint.x, 0.0f);
        EXPECT_EQ(curve->m_avPoints[0].m_vPoint.y, 0.5f);
        EXPECT_EQ(curve->m_avPoints[1].m_vPoint.x, 1.0f);
        EXPECT_EQ(curve->m_avPoints[1].m_vPoint.y, 0.5f);
        // Equal heights at both ends do not make the curve flat by themselves; a slope here would
        // bend it away from 0.5 in between.
        EXPECT_EQ(curve->m_avPoints[1].m_vTangentIn.y, 0.0f);
    }
}

TEST(ForceFeedback, LibraryRoundTripsThroughAnArchive)
{
    MXProjectData_Core_ForceFeedbackLibrary library;
    auto* record = new MXProjectData_Core_ForceFeedback;
    record->m_strName = "explosion_rumble";
    record->m_fDuration = 0.75f;
    record->m_fFadeOutTime = 0.25f;
    // The constructor has already made the curve's two points. Moving the end from 0.5 to 0.9 sets
    // it apart from the default, so a copy that was merely constructed would fail below.
    record->m_pMotorCurve_Big->m_avPoints[1].m_vPoint = MXVector2(1.0f, 0.9f);
    library.m_apForceFeedbacks.push_back(record);
    MXReflectedDataType* type = MXProjectData_Core_ForceFeedbackLibrary::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->Serialize(&stream, &library, type, nullptr, true);
    // Writing leaves the position at the end of the data, so reading has to start again from 0.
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
    ASSERT_EQ(back.m_pMotorCurve_Big->m_avPoints.size(), 2u);
    EXPECT_EQ(back.m_pMotorCurve_Big->m_avPoints[1].m_vPoint.y, 0.9f);
}
