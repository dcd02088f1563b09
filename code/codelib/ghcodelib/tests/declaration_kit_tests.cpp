// The game's declaration protocol: first declarations from several threads, self-nesting types, types met
// by name before they are declared, cross-reference slots and the network registration lock.
#include "Framework/MXPluginInitContext.h"
#include "GHNetworkTestSupport.h"
#include "StartTogether.h"
#include "codelib/GHCodeLib_Registration.h"
#include "codelib/GHReflection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Holds itself, as tags hold their parent; first declared by many threads at once.
struct GHKitTest_Raced
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_Raced)
    ~GHKitTest_Raced() { delete m_pParent; }
    float m_fValue = 0.0f;
    // Owned: the destructor deletes it, which in turn deletes the parent's parent and so on up the
    // chain.
    GHKitTest_Raced* m_pParent = nullptr;
    // Not freed by the destructor, unlike m_pParent.
    MXArray<GHKitTest_Raced*> m_apChildren;
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_Raced, declaration)
{
    // The order of these lines fixes the member indices: m_fValue is 0, m_pParent 1 and
    // m_apChildren 2, and the test reads 1 and 2 by number.
    MX_MEMBER(declaration, m_fValue);
    // Needs the descriptor of the very type being declared, so the lookup must find the unfinished
    // declaration instead of starting another.
    MX_MEMBER(declaration, m_pParent);
    MX_MEMBER(declaration, m_apChildren);
}

struct GHKitTest_Later;
// Names its pointee only by name: GHKitTest_Later is declared after it.
struct GHKitTest_Earlier
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_Earlier)
    GHKitTest_Earlier() = default;
    // Copying is deleted because the destructor frees m_pLater, and two copies would free it
    // twice.
    GHKitTest_Earlier(const GHKitTest_Earlier&) = delete;
    GHKitTest_Earlier& operator=(const GHKitTest_Earlier&) = delete;
    // GHKitTest_Later is still incomplete here, so a plain delete could not run its destructor;
    // the object is destroyed through its type name instead.
    ~GHKitTest_Earlier() { GHDestroyOwned(m_pLater, "GHKitTest_Later"); }
    uint32_t m_ulCount = 0;
    GHKitTest_Later* m_pLater = nullptr; // owned
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_Earlier, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulCount);
    // The string must match the struct's name exactly, since the later declaration fills in the
    // placeholder made under it.
    declaration.Pointer(&GHKitTest_Earlier::m_pLater, "m_pLater", GHTypeByName("GHKitTest_Later"));
}
struct GHKitTest_Later
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_Later)
    std::string m_strText;
    // The default differs from the 300 the test sends, and 300 does not fit in one byte, so a lost
    // or truncated value shows up.
    int16_t m_iValue = -5;
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_Later, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_iValue);
}

class GHKitTest_Named : public MXXRefObject<GHKitTest_Named>
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_Named)
    std::string m_strName;
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_Named, declaration)
{
    declaration.XRefKeys();
}

// A named record a peer can send whole, as a shot pattern travels inside its payload.
class GHKitTest_Pattern : public MXXRefObject<GHKitTest_Pattern>
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_Pattern)
    std::string m_strName;
    float m_fSpread = 0.0f;
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_Pattern, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The name has no MX_MEMBER line of its own, yet it arrives with the object in the peer test,
    // so it travels through these keys.
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_fSpread);
}
struct GHKitTest_PatternCarrier
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_PatternCarrier)
    GHKitTest_PatternCarrier() = default;
    GHKitTest_PatternCarrier(const GHKitTest_PatternCarrier&) = delete;
    GHKitTest_PatternCarrier& operator=(const GHKitTest_PatternCarrier&) = delete;
    // The carrier owns its pattern, hence the deleted copy operations above.
    ~GHKitTest_PatternCarrier() { delete m_pPattern; }
    GHKitTest_Pattern* m_pPattern = nullptr; // owned
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_PatternCarrier, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_pPattern);
}

// Used only by the death test: if anything declared it before the lock, there would be no new
// registration left to refuse.
struct GHKitTest_LateNetworked
{
    MX_DECLARE_REFLECTED_TYPE(GHKitTest_LateNetworked)
    uint32_t m_ulValue = 0;
};
GH_IMPLEMENT_REFLECTED_TYPE(GHKitTest_LateNetworked, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulValue);
}

TEST(GameDeclarationKit, RacingFirstDeclarationsPrintOnceAndNobodySeesAnUnsealedType)
{
    // Called before the capture starts, so that anything printed while reflection is set up stays
    // out of the compared output.
    GHTestReflection();
    testing::internal::CaptureStdout();
    constexpr int kThreads = 8;
    // Sized in advance so that each thread writes only its own element and no lock is needed.
    std::vector<MXReflectedDataType*> seen(kThreads, nullptr);
    std::vector<uint32_t> memberCounts(kThreads, 0);
    RunOnThreadsStartedTogether(kThreads,
                                [&](int i)
                                {
                                    seen[i] = GHKitTest_Raced::GetReflectedDataType();
                                    // Read straight after the pointer is obtained: a thread handed
                                    // the type too early would count fewer than 3 members.
                                    memberCounts[i] = seen[i]->GetMemberCount();
                                });
    // A declaration prints the type's name, so a single line proves that one of the eight threads
    // declared it and the others waited or found it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GHKitTest_Raced\n");
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(memberCounts[i], 3u);
    }
    ASSERT_TRUE(seen[0]->IsDeclarationSealed());
    EXPECT_EQ(seen[0]->GetMemberInfo(1)->m_pPointerType, seen[0]);
    // For an array of pointers the same field holds the type the elements point to.
    EXPECT_EQ(seen[0]->GetMemberInfo(2)->m_pPointerType, seen[0]);

    testing::internal::CaptureStdout();
    EXPECT_EQ(GHKitTest_Raced::GetReflectedDataType(), seen[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GameDeclarationKit, ATypeMetByNameFirstIsCompletedInPlaceAndRoundTripsThroughTheEarlierPointer)
{
    MXReflectedDataType* earlier = GHKitTest_Earlier::GetReflectedDataType();
    // Member 1 is m_pLater; its pointee is so far known only by name, provided nothing declared
    // GHKitTest_Later earlier.
    MXReflectedDataType* placeholder = earlier->GetMemberInfo(1)->m_pPointerType;
    ASSERT_NE(placeholder, nullptr);
    // It must be the same descriptor, completed in place, or the pointer stored in the earlier
    // type would lead to an empty one.
    EXPECT_EQ(GHKitTest_Later::GetReflectedDataType(), placeholder);
    EXPECT_EQ(placeholder->GetSize(), sizeof(GHKitTest_Later));
    EXPECT_EQ(placeholder->GetMemberCount(), 2u);

    GHInstallHostTypeTable();
    GHKitTest_Earlier sent;
    sent.m_ulCount = 9;
    sent.m_pLater = new GHKitTest_Later;
    sent.m_pLater->m_strText = "carried";
    sent.m_pLater->m_iValue = 300;
    const std::vector<uint8_t> bytes = GHEncode(&sent, earlier);
    MXReflectedDataType* type = nullptr;
    auto* received = static_cast<GHKitTest_Earlier*>(GHDecode(bytes, &type));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_ulCount, 9u);
    ASSERT_NE(received->m_pLater, nullptr);
    EXPECT_EQ(received->m_pLater->m_strText, "carried");
    EXPECT_EQ(received->m_pLater->m_iValue, 300);
    // The decoder created this object through reflection, so it is released through the type's
    // constructor object.
    earlier->GetObjectConstructor()->Destroy(received);
    // The table belongs to the shared reflection object, so it is emptied for the tests that
    // follow.
    GHTestReflection()->SetNetworkTypeTable({});
}

TEST(GameDeclarationKit, CrossReferenceSlotsAreReusedAndGuidsAreNeverZero)
{
    auto* first = new GHKitTest_Named;
    auto* second = new GHKitTest_Named;
    EXPECT_NE(first->m_ulLocalIndex, 0xFFFFFFFFu);
    EXPECT_NE(first->m_ulLocalIndex, second->m_ulLocalIndex);
    // Saved before the delete, because the object cannot be read afterwards.
    const uint32_t freed = first->m_ulLocalIndex;
    delete first;
    auto* third = new GHKitTest_Named;
    EXPECT_EQ(third->m_ulLocalIndex, freed);

    std::set<std::pair<uint64_t, uint64_t>> guids;
    std::vector<GHKitTest_Named*> many;
    for (int i = 0; i < 100; ++i)
    {
        many.push_back(new GHKitTest_Named);
        const MXGuid& guid = many.back()->m_XRefGUID;
        // Only both halves being zero counts as a zero GUID; one zero half is allowed.
        EXPECT_FALSE(guid.m_uqData1 == 0 && guid.m_uqData2 == 0);
        guids.insert({guid.m_uqData1, guid.m_uqData2});
    }
    // The set drops duplicates, so 100 entries mean 100 different GUIDs.
    EXPECT_EQ(guids.size(), 100u);
    for (GHKitTest_Named* named : many)
        delete named;
    delete second;
    delete third;
}

TEST(GameDeclarationKitDeathTest, ANewNetworkTypeAfterTheLockIsRefusedARegisteredOneStillDeclares)
{
    // In this style the death check runs the test again from its start in a new process, so the
    // registrations and the lock are repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GHTestReflection();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    // Declared here explicitly, so the test does not depend on another one having registered the
    // type.
    GHKitTest_Later::GetReflectedDataType();
    GHTestReflection()->SetNetworkTypeRegistrationAllowed(false);
    // Already registered: declaring it again only finds it.
    EXPECT_NE(GHKitTest_Later::GetReflectedDataType(), nullptr);
    EXPECT_DEATH(GHKitTest_LateNetworked::GetReflectedDataType(), "explicitly disallowed registration");
    // The lock is shared state, and left on it would refuse new network types in later tests.
    GHTestReflection()->SetNetworkTypeRegistrationAllowed(true);
}

TEST(GameDeclarationKit, ANamedObjectReceivedFromAPeerIsNeverFoundByName)
{
    MXReflectedDataType* carrierType = GHKitTest_PatternCarrier::GetReflectedDataType();
    MXReflectedDataType* patternType = GHKitTest_Pattern::GetReflectedDataType();
    GHInstallHostTypeTable();
    std::vector<uint8_t> bytes;
    {
        // The inner scope destroys the sender's pattern before decoding, so a later hit by name
        // could only be the received object.
        GHKitTest_PatternCarrier sent;
        sent.m_pPattern = new GHKitTest_Pattern;
        sent.m_pPattern->m_strName = "shotpattern_sent";
        sent.m_pPattern->m_fSpread = 12.0f;
        bytes = GHEncode(&sent, carrierType);
    }
    ASSERT_EQ(GHTestReflection()->FindXRefObjectByName("shotpattern_sent", patternType), nullptr);
    MXReflectedDataType* type = nullptr;
    auto* received = static_cast<GHKitTest_PatternCarrier*>(GHDecode(bytes, &type));
    ASSERT_NE(received, nullptr);
    ASSERT_NE(received->m_pPattern, nullptr);
    EXPECT_EQ(received->m_pPattern->m_strName, "shotpattern_sent");
    EXPECT_EQ(received->m_pPattern->m_fSpread, 12.0f);
    // The index that marks an object without a cross-reference slot; locally created objects get a
    // real one.
    EXPECT_EQ(received->m_pPattern->m_ulLocalIndex, 0xFFFFFFFFu);
    EXPECT_EQ(GHTestReflection()->FindXRefObjectByName("shotpattern_sent", patternType), nullptr);
    carrierType->GetObjectConstructor()->Destroy(received);
    GHTestReflection()->SetNetworkTypeTable({});
}
