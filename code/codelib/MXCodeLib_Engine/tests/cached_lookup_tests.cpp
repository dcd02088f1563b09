// The cached cross-reference lookup: an enum is resolved once per (enum, type), anew after a clear.
#include "GameLogicTestSupport.h"
#include "TestLog.h"
#include "process/MXCachedXRefLookup.h"
#include "process/MXGameLogicProcess.h"

#include <memory>

namespace
{
enum eTestEffect : uint32_t
{
    TEST_EFFECT_NONE = 0,
    TEST_EFFECT_SPARK = 1,
    TEST_EFFECT_SMOKE = 2,
    TEST_EFFECT_COUNT = 3,
};
} // namespace

template <> struct MXEnumDeclaration<eTestEffect>
{
    static constexpr int32_t kCount = TEST_EFFECT_COUNT;
    static void Declare(MXEnumConverterBase& table)
    {
        table.AddString(TEST_EFFECT_SPARK, "spark");
        table.AddString(TEST_EFFECT_SMOKE, "smoke");
    }
};

namespace
{
class MXTestLookupEffect : public MXXRefObject<MXTestLookupEffect>
{
public:
    MX_DECLARE_REFLECTED_TYPE(MXTestLookupEffect)
    std::string m_strName;
};
class MXTestLookupPrefab : public MXXRefObject<MXTestLookupPrefab>
{
public:
    MX_DECLARE_REFLECTED_TYPE(MXTestLookupPrefab)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXTestLookupEffect, declaration)
{
    declaration.XRefKeys();
}
MX_IMPLEMENT_REFLECTED_TYPE(MXTestLookupPrefab, declaration)
{
    declaration.XRefKeys();
}

template <typename T> std::unique_ptr<T> Make(const char* name)
{
    auto object = std::make_unique<T>();
    object->m_strName = name;
    return object;
}
} // namespace

TEST_F(GameLogicTest, CachedLookupResolvesAnEnumOnceAndAgainAfterAClear)
{
    MXCachedXRefLookup& cache = *MXCachedXRefLookup::GetInstance();
    cache.Clear();
    const MXEnumConverterBase* table = &MXEnumConverter<eTestEffect>::Get();
    MXReflectedDataType* type1 = MXTestLookupEffect::GetReflectedDataType();
    MXReflectedDataType* type2 = MXTestLookupPrefab::GetReflectedDataType();

    auto spark = Make<MXTestLookupEffect>("spark");
    auto smokeOfType2 = Make<MXTestLookupPrefab>("smoke");
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_SPARK), spark.get());
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_NONE), nullptr);  // "[NONE]" names nothing
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_SMOKE), nullptr); // only of the other type

    // Resolved once: an object made later is not seen...
    auto smoke = Make<MXTestLookupEffect>("smoke");
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_SMOKE), nullptr);
    // ...while the same enum with another type is an entry of its own.
    EXPECT_EQ(cache.Lookup(table, type2, TEST_EFFECT_SMOKE), smokeOfType2.get());
    EXPECT_EQ(cache.Lookup(table, type2, TEST_EFFECT_SPARK), nullptr);

    cache.Clear();
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_SMOKE), smoke.get());

    // An index outside the enum answers null instead of reading past the array.
    MXTestLog log;
    EXPECT_EQ(cache.Lookup(table, type1, TEST_EFFECT_COUNT), nullptr);
    EXPECT_EQ(cache.Lookup(table, type1, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(log.Count("outside the 3 values of its table"), 2);
    cache.Clear();
}

TEST_F(GameLogicTest, AttachingAndDetachingTheGameLogicProcessEmptiesTheCache)
{
    MXCachedXRefLookup& cache = *MXCachedXRefLookup::GetInstance();
    const MXEnumConverterBase* table = &MXEnumConverter<eTestEffect>::Get();
    MXReflectedDataType* type = MXTestLookupEffect::GetReflectedDataType();
    MXTestLog quiet; // no initial state
    auto process = std::make_unique<MXGameLogicProcess>();
    process->OnAttachInstance(nullptr, nullptr);
    EXPECT_EQ(cache.Lookup(table, type, TEST_EFFECT_SPARK), nullptr);
    auto spark = Make<MXTestLookupEffect>("spark");
    EXPECT_EQ(cache.Lookup(table, type, TEST_EFFECT_SPARK), nullptr);

    process->OnDetachInstance(nullptr);
    EXPECT_EQ(cache.Lookup(table, type, TEST_EFFECT_SPARK), spark.get());
    spark.reset();
    process->OnAttachInstance(nullptr, nullptr);
    EXPECT_EQ(cache.Lookup(table, type, TEST_EFFECT_SPARK), nullptr); // never the object of an earlier run
    process->OnDetachInstance(nullptr);
    cache.Clear();
}
