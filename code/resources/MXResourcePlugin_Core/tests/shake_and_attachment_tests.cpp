// Camera shakes and attachment templates: stored member order, defaults, archives, references that find
// no template.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_CameraShake.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Creates the reflection singleton only while none exists, so a test can run alone or after others
// in the same process. Callers use the result without a null check.
MXReflectionInterface* ShakeAndAttachmentReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Keeps the order in which GetMembers yields the members and drops no repeats, so comparing the
// result with a literal list checks order, count and duplicates at once.
std::vector<std::string> ShakeAndAttachmentMemberNames(const MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        names.push_back(member->m_strName);
    return names;
}

// Writes the object to a memory stream and reads it back as a new object that the caller owns. The
// cast relies on the stream holding exactly a T, and a failed read comes back as null, so callers
// assert on the result first.
template <typename T> std::unique_ptr<T> RoundTrip(const T& object, bool resolveNow = true)
{
    MXIOStream_MemoryDynamic stream;
    ShakeAndAttachmentReflection()->Serialize(&stream, &object, T::GetReflectedDataType(), nullptr, true);
    // Reading must start at the first byte written; without the rewind it would begin behind the
    // data.
    stream.Seek(0);
    // Deserialize takes the type by address, so it needs a local variable rather than the getter's
    // return value.
    MXReflectedDataType* type = T::GetReflectedDataType();
    return std::unique_ptr<T>(
        static_cast<T*>(ShakeAndAttachmentReflection()->Deserialize(&stream, &type, true, true, resolveNow)));
}
} // namespace

TEST(CameraShakes, TheNameIsStoredTwiceAndDefaultsAreStill)
{
    ShakeAndAttachmentReflection();
    // The first three names are the ones MXAttachmentSlotTemplate lists in the test below; the
    // shake's own members follow and begin with a second m_strName. Dropping either entry would
    // change the stored order.
    EXPECT_EQ(ShakeAndAttachmentMemberNames(MXProjectData_Core_CameraShake::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strName",
                                        "m_fShakeDuration", "m_fCurveScale_Translation",
                                        "m_fCurveScale_Rotation", "m_bRotational", "m_fFadeOutTime",
                                        "m_pYawCurve_Translation", "m_pPitchCurve_Translation",
                                        "m_pYawCurve_Rotation", "m_pPitchCurve_Rotation"}));
    EXPECT_EQ(ShakeAndAttachmentMemberNames(MXCurve::GetReflectedDataType()),
              std::vector<std::string>{"m_avPoints"});
    EXPECT_EQ(ShakeAndAttachmentMemberNames(MXCurvePoint::GetReflectedDataType()),
              (std::vector<std::string>{"m_vPoint", "m_vTangentIn", "m_vTangentOut"}));

    MXProjectData_Core_CameraShake shake;
    EXPECT_EQ(shake.m_strName, "unnamed");
    EXPECT_EQ(shake.m_fShakeDuration, 2.0f);
    EXPECT_EQ(shake.m_fCurveScale_Translation, 1000.0f);
    EXPECT_EQ(shake.m_fCurveScale_Rotation, 45.0f);
    EXPECT_EQ(shake.m_fFadeOutTime, 0.0f);
    // All four curves start as the same flat line: 0.5 at x = 0 and 0.5 at x = 1.
    for (const MXCurve* curve : {shake.m_pYawCurve_Translation, shake.m_pPitchCurve_Translation,
                                 shake.m_pYawCurve_Rotation, shake.m_pPitchCurve_Rotation})
    {
        // An assertion rather than an expectation, because the lines below index both points.
        ASSERT_EQ(curve->m_avPoints.size(), 2u);
        EXPECT_EQ(curve->m_avPoints[0].m_vPoint, MXVector2(0.0f, 0.5f));
        EXPECT_EQ(curve->m_avPoints[1].m_vPoint, MXVector2(1.0f, 0.5f));
        EXPECT_EQ(curve->m_avPoints[1].m_vTangentIn, MXVector2(0.0f, 0.0f));
    }
}

TEST(CameraShakes, ALibrarySurvivesAnArchiveWithItsCurves)
{
    MXProjectData_Core_CameraShakeLibrary library;
    auto* shake = new MXProjectData_Core_CameraShake;
    shake->m_strName = "explosion_big";
    shake->m_fShakeDuration = 0.75f;
    shake->m_fFadeOutTime = 1.5f;
    // Only one of the four curves is changed, so the checks after the archive can tell a stored
    // value (0.9) from a default one (0.5).
    shake->m_pYawCurve_Rotation->m_avPoints[1].m_vPoint = {1.0f, 0.9f};
    library.m_apShakes.push_back(shake);

    auto copy = RoundTrip(library);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apShakes.size(), 1u);
    // A different address shows that the archive built a new shake instead of handing back the
    // pointer.
    ASSERT_NE(copy->m_apShakes[0], shake);
    const MXProjectData_Core_CameraShake& read = *copy->m_apShakes[0];
    EXPECT_EQ(read.m_strName, "explosion_big");
    EXPECT_EQ(read.m_fShakeDuration, 0.75f);
    EXPECT_EQ(read.m_fFadeOutTime, 1.5f);
    // The stored curves replace the constructor's (which are freed, not leaked).
    EXPECT_EQ(read.m_pYawCurve_Rotation->m_avPoints[1].m_vPoint, MXVector2(1.0f, 0.9f));
    // The untouched curve still ends at 0.5, so the changed point did not land in a neighbouring
    // curve.
    EXPECT_EQ(read.m_pPitchCurve_Rotation->m_avPoints[1].m_vPoint, MXVector2(1.0f, 0.5f));
}

// Takes a slot through three states: fresh, read back while its template lives, and read back
// after the template is gone. The lifetime of center decides which result the lookup gives.
TEST(AttachmentTemplates, SlotsFindTemplatesByReferenceAndLoseMissingOnes)
{
    ShakeAndAttachmentReflection();
    EXPECT_EQ(ShakeAndAttachmentMemberNames(MXAttachmentSlot::GetReflectedDataType()),
              (std::vector<std::string>{"m_pSlotTemplate", "m_strBoneName", "m_fSoftAttachTime"}));
    EXPECT_EQ(ShakeAndAttachmentMemberNames(MXAttachmentSlotTemplate::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex"}));
    EXPECT_EQ(ShakeAndAttachmentMemberNames(
                  MXProjectData_MXProjectData_AttachmentTemplateTopLevel::GetReflectedDataType()),
              std::vector<std::string>{"m_apTemplates"});

    MXAttachmentSlot fresh;
    EXPECT_EQ(fresh.m_pSlotTemplate, nullptr);
    EXPECT_EQ(fresh.m_strBoneName, "");
    EXPECT_EQ(fresh.m_fSoftAttachTime, -1.0f);

    auto center = std::make_unique<MXAttachmentSlotTemplate>();
    center->m_strName = "AT_Center";
    std::string shown;
    // The type builds the display text from the instance: a fixed prefix followed by the
    // template's name.
    MXAttachmentSlotTemplate::GetReflectedDataType()->GetDisplayName(shown, center.get());
    EXPECT_EQ(shown, "Attachment template: AT_Center");

    MXAttachmentSlot slot;
    slot.m_pSlotTemplate = center.get();
    slot.m_strBoneName = "Bip01 Spine";
    slot.m_fSoftAttachTime = 0.5f;
    auto copy = RoundTrip(slot);
    ASSERT_NE(copy, nullptr);
    // The same address as the original: the slot stores a reference that is looked up on reading,
    // not a copy of the template, unlike the shakes a library holds.
    EXPECT_EQ(copy->m_pSlotTemplate, center.get());
    EXPECT_EQ(copy->m_strBoneName, "Bip01 Spine");
    EXPECT_EQ(copy->m_fSoftAttachTime, 0.5f);

    // Without a template of that name the reference stays unresolved: no template.
    MXIOStream_MemoryDynamic stream;
    // RoundTrip does not fit here, because the template has to disappear between writing and
    // reading. The slot is written while the template still exists, so the stream carries a real
    // reference.
    ShakeAndAttachmentReflection()->Serialize(&stream, &slot, MXAttachmentSlot::GetReflectedDataType(),
                                              nullptr, true);
    center.reset();
    stream.Seek(0);
    MXReflectedDataType* type = MXAttachmentSlot::GetReflectedDataType();
    // The last argument is false, so the read leaves the reference pending and the explicit call
    // below resolves it.
    std::unique_ptr<MXAttachmentSlot> orphan(static_cast<MXAttachmentSlot*>(
        ShakeAndAttachmentReflection()->Deserialize(&stream, &type, true, true, false)));
    ASSERT_NE(orphan, nullptr);
    ShakeAndAttachmentReflection()->ResolvePendingXRefs(false);
    EXPECT_EQ(orphan->m_pSlotTemplate, nullptr);
    // A reference that finds nothing costs the slot only its template; the other members keep
    // their stored values.
    EXPECT_EQ(orphan->m_strBoneName, "Bip01 Spine");
}
