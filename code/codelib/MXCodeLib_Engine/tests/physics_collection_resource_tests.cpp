// The physics-collection resource type: imported as the source's bytes and a zero, cooked (with the
// version patch) to a collection that reads back the same, failures reported with their reason, and
// binding that gives both raw and cooked collection the run data and takes it back.
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "resourcetypes/MXResourceType_PhysicsCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Takes one small XML collection through import, version patch, cooking and binding, checking the
// data after each stage. The helpers build a resource through its descriptor, wrap text as raw
// data with a closing zero, and read a cooked stream back through reflection. Raw data has to be
// bound to the resource before cooking or binding, and the reflection instance has to exist before
// either.
constexpr char kThreeBodies[] = R"(<PhysX30Collection version="3.3.3">
  <PxRigidDynamic><Id>1</Id><Name>A</Name><GlobalPose>0 0 0 1 0 0 0</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 5</HalfExtents></PxBoxGeometry></Geometry></PxShape></Shapes></PxRigidDynamic>
  <PxRigidDynamic><Id>2</Id><Name>B</Name><GlobalPose>0 0 0 1 0 0 20</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 5</HalfExtents></PxBoxGeometry></Geometry></PxShape></Shapes></PxRigidDynamic>
  <PxRigidDynamic><Id>3</Id><Name>C</Name><GlobalPose>0 0 0 1 0 0 40</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 5</HalfExtents></PxBoxGeometry></Geometry></PxShape></Shapes></PxRigidDynamic>
  <PxSphericalJoint><Actors><actor0>1</actor0><actor1>2</actor1></Actors>
    <LocalPose><eACTOR0>0 0 0 1 0 0 10</eACTOR0><eACTOR1>0 0 0 1 0 0 -10</eACTOR1></LocalPose></PxSphericalJoint>
  <PxSphericalJoint><Actors><actor0>2</actor0><actor1>3</actor1></Actors>
    <LocalPose><eACTOR0>0 0 0 1 0 0 10</eACTOR0><eACTOR1>0 0 0 1 0 0 -10</eACTOR1></LocalPose></PxSphericalJoint>
</PhysX30Collection>)";

// Sets reflection up on first use, so a test works alone or after others in the same process.
MXReflectionInterface* Reflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Creates the resource from the type its descriptor names and attaches the descriptor by hand. The
// caller owns the result.
std::unique_ptr<MXResource> NewCollectionResource(const char* name)
{
    // Called for its side effect: the reflection instance must be there before the descriptor's
    // type is used below.
    Reflection();
    MXResourceDescriptor* descriptor = MXResourceDescriptor_Core_PhysicsCollection::GetInstance();
    std::unique_ptr<MXResource> resource(static_cast<MXResource*>(descriptor->GetResourceType()->Create()));
    resource->SetDescriptor(descriptor);
    resource->m_strName = name;
    return resource;
}

// Builds the form the importer produces, without running it. The callers pass the pointer to
// BindRawData and do not delete it themselves.
MXProjectData_Core_Raw_PhysicsCollection* NewRaw(const std::string& text)
{
    auto* raw = new MXProjectData_Core_Raw_PhysicsCollection;
    for (char c : text)
        raw->m_acData.push_back(static_cast<uint8_t>(c));
    // The loop over a std::string leaves out its terminator, so the closing zero is added here.
    raw->m_acData.push_back(0);
    return raw;
}

// Reads the cooked object out of the stream that CookData wrote; the caller owns it.
std::unique_ptr<MXProjectData_Core_Cooked_PhysicsCollection_Bullet>
ReadCooked(MXIOStream_MemoryDynamic& stream)
{
    // Writing left the position behind the data, so reading has to start over from the front.
    stream.Seek(0);
    MXReflectedDataType* type = MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType();
    return std::unique_ptr<MXProjectData_Core_Cooked_PhysicsCollection_Bullet>(
        static_cast<MXProjectData_Core_Cooked_PhysicsCollection_Bullet*>(
            Reflection()->Deserialize(&stream, &type, true, false, true)));
}
} // namespace

TEST(PhysicsCollectionResource, ImportKeepsTheBytesAndAZero)
{
    std::unique_ptr<MXResource> resource = NewCollectionResource("chain");
    MXResourceImporter_RepX importer;
    EXPECT_STREQ(importer.GetSourceExtension(), "repx");
    EXPECT_EQ(importer.GetDescriptor(), MXResourceDescriptor_Core_PhysicsCollection::GetInstance());
    EXPECT_STREQ(importer.GetDescriptor()->GetTypeName(), "Physics_Collection");
    EXPECT_STREQ(importer.GetDescriptor()->GetShortName(), "physics");
    const size_t n = std::strlen(kThreeBodies);
    std::vector<char> text(kThreeBodies, kThreeBodies + n);
    MXIOStream_Memory source(text.data(), n);
    // Plays the raw data of an earlier import; its GUID must carry over, so that references to the
    // collection survive a new import.
    MXProjectData_Core_Raw_PhysicsCollection current;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_PhysicsCollection> raw(
        static_cast<MXProjectData_Core_Raw_PhysicsCollection*>(
            importer.ConvertToRaw(payload, resource.get(), &source, &current)));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(raw->m_strName, "chain");
    EXPECT_EQ(raw->m_XRefGUID, current.m_XRefGUID);
    // n bytes of source and one zero, which sits at index n.
    ASSERT_EQ(raw->m_acData.size(), n + 1);
    EXPECT_EQ(raw->m_acData[n], 0);
    EXPECT_EQ(std::memcmp(raw->m_acData.data(), kThreeBodies, n), 0);
}

// The quote is part of what is searched for: in the third row the first 3.3.3 is followed by a
// space and passed over, and the second one is changed. Text without a match, empty text included,
// stays as it was.
TEST(PhysicsCollectionResource, OnlyTheFirstVersionTextFollowedByAQuoteIsPatched)
{
    struct tCase
    {
        const char* m_szIn;
        const char* m_szOut;
    } cases[] = {
        {R"(a="3.3.3" b="3.3.3")", R"(a="3.3.1" b="3.3.3")"},
        {"3.3.3 and 3.3.3", "3.3.3 and 3.3.3"},
        {R"(3.3.3 then 3.3.3")", R"(3.3.3 then 3.3.1")"},
        {"", ""},
    };
    for (const tCase& c : cases)
    {
        std::vector<uint8_t> text(c.m_szIn, c.m_szIn + std::strlen(c.m_szIn));
        MXResourceCooker_PhysicsCollection::PatchVersion(text);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.m_szOut);
    }
}

// Runs three cooks on one resource: with no raw data, with a valid entry bound for no platform,
// and with a broken entry bound for the platform next to the valid one.
TEST(PhysicsCollectionResource, CookingReadsBackTheSameAndFailsWithItsReason)
{
    std::unique_ptr<MXResource> resource = NewCollectionResource("chain");
    MXResourceCooker_PhysicsCollection cooker;
    MXPlatformInfo platform;
    MXIOStream_MemoryDynamic nothing;
    std::string error;
    EXPECT_EQ(cooker.CookData(&nothing, resource.get(), &platform, nullptr), MXResourceCooker::COOK_FAILED);
    cooker.GetLastError(error);
    EXPECT_EQ(error, "No raw data was attached to resource");

    // Raw data only without a platform serves every platform; a platform's own entry wins.
    resource->BindRawData(NewRaw(kThreeBodies), nullptr, true);
    MXIOStream_MemoryDynamic stream;
    ASSERT_EQ(cooker.CookData(&stream, resource.get(), &platform, nullptr), MXResourceCooker::COOK_OK);
    auto cooked = ReadCooked(stream);
    ASSERT_NE(cooked, nullptr);
    // The expected collection is parsed from the unpatched text, so equality also shows that the
    // version patch leaves bodies and joints alone.
    MXPhysicsCollection back, expected;
    ASSERT_TRUE(MXPhysicsCollection::Read(cooked->m_acData.data(), cooked->m_acData.size(), back));
    ASSERT_TRUE(MXPhysicsCollection::ReadXml(
        std::vector<uint8_t>(kThreeBodies, kThreeBodies + std::strlen(kThreeBodies)), expected, error));
    EXPECT_TRUE(back == expected);
    // Boxes at z 0, 20 and 40, held by two joints. The local offsets of 10 and -10 meet at z 10
    // for the first joint and at z 30 for the second.
    EXPECT_EQ(back.m_aBodies.size(), 3u);
    EXPECT_EQ(back.m_aJoints.size(), 2u);
    const std::string xml(cooked->m_acXMLData.begin(), cooked->m_acXMLData.end());
    EXPECT_NE(xml.find(R"(version="3.3.1")"), std::string::npos);

    std::string broken = kThreeBodies;
    // The search finds the second joint, the only one whose actor1 is 3, and 18 is the length of
    // that element. No body has the id 9, so the text stays well-formed XML and fails only when
    // the joint looks up its actor.
    broken.replace(broken.find("<actor1>3</actor1>"), 18, "<actor1>9</actor1>");
    // The valid entry without a platform is still bound, so a failure can only come from this one
    // being chosen.
    resource->BindRawData(NewRaw(broken), &platform, true);
    MXIOStream_MemoryDynamic failed;
    EXPECT_EQ(cooker.CookData(&failed, resource.get(), &platform, nullptr), MXResourceCooker::COOK_FAILED)
        << "the platform's own (broken) entry is the one cooked";
    cooker.GetLastError(error);
    EXPECT_NE(error.find("unknown actor 9"), std::string::npos) << error;
}

// Raw and cooked collection point at one shared run data object, so unbinding has to clear both
// pointers; one left behind would dangle.
TEST(PhysicsCollectionResource, BindingGivesRawAndCookedTheRunDataAndUnbindingTakesItBack)
{
    std::unique_ptr<MXResource> resource = NewCollectionResource("chain");
    auto* raw = NewRaw(kThreeBodies);
    resource->BindRawData(raw, nullptr, true);
    // Filled by hand from Write, so this test does not depend on the cooker.
    MXProjectData_Core_Cooked_PhysicsCollection_Bullet cooked;
    cooked.m_strName = "chain";
    MXPhysicsCollection collection;
    std::string error;
    ASSERT_TRUE(MXPhysicsCollection::ReadXml(
        std::vector<uint8_t>(kThreeBodies, kThreeBodies + std::strlen(kThreeBodies)), collection, error));
    std::vector<uint8_t> bytes;
    collection.Write(bytes);
    for (uint8_t byte : bytes)
        cooked.m_acData.push_back(byte);

    MXResourceBinder_PhysicsCollection_Bullet binder;
    MXReflectedDataType* type = MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType();
    EXPECT_EQ(binder.BindData(resource.get(), 0, &cooked, type), 4);
    ASSERT_NE(cooked.m_pRunData, nullptr);
    EXPECT_EQ(raw->GetRunData(), cooked.m_pRunData);
    EXPECT_EQ(cooked.m_pRunData->m_strName, "chain");
    EXPECT_EQ(cooked.m_pRunData->m_Guid, raw->m_XRefGUID);
    // The block must start at an address that is a multiple of 128, which the byte vector in the
    // cooked data does not promise. The comparison below shows that it holds the same bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cooked.m_pRunData->m_pBlock) % 128, 0u);
    EXPECT_EQ(std::memcmp(cooked.m_pRunData->m_pBlock, bytes.data(), bytes.size()), 0);

    EXPECT_EQ(binder.UnbindData(resource.get(), 0, &cooked, type), 3);
    EXPECT_EQ(cooked.m_pRunData, nullptr);
    EXPECT_EQ(raw->GetRunData(), nullptr);
}
