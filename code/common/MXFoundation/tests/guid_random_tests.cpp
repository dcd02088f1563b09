/*
 * Pins the random generator to known draws and checks the layout, uniqueness and ordering of
 * GUIDs. The generator tests start from fixed seeds, so their results follow from the raw draw, a
 * value in 0..32767. The GUID tests take a new GUID apart with one helper, then hold its time
 * against the system clock and its node against the adapter addresses that a second helper reads.
 */
#include "Foundation/MXGuid.h"
#include "Foundation/MXRandom.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

// --- Random generator -----------------------------------------------------------------------------------

TEST(RandomGenerator, DrawsTheRuntimeSequence)
{
    struct tCase
    {
        uint32_t m_ulSeed;
        std::array<uint32_t, 3> m_aulValues;
    };
    const tCase cases[] = {
        {123456, {9977, 22818, 10150}}, {1, {41, 18467, 6334}}, // the C runtime's rand() after srand(1)
    };
    for (const tCase& c : cases)
    {
        // Starting from another seed and drawing once shows that Seed() drops the old state
        // instead of continuing from it.
        MXRandomGeneratorCRT generator(1000);
        generator.NextValue();
        generator.Seed(c.m_ulSeed); // reseeding restarts the sequence
        EXPECT_EQ(generator.GetSeed(), c.m_ulSeed);
        EXPECT_EQ(generator.GetState(), c.m_ulSeed);
        for (uint32_t expected : c.m_aulValues)
            EXPECT_EQ(generator.NextValue(), expected) << "seed " << c.m_ulSeed;
        EXPECT_EQ(generator.GetSeed(), c.m_ulSeed);
    }
}

TEST(RandomGenerator, RangesFromTheFirstDrawOfTheDefaultSeed)
{
    // The first value drawn from seed 123456 is 9977.
    struct tCase
    {
        const char* m_szCall;
        std::function<double(MXRandomGeneratorCRT&)> m_Call;
        double m_dExpected;
        // Whether the call uses up a draw: equal integer bounds do not, while equal float bounds
        // do.
        bool m_bSteps;
        bool m_bWarns;
    };
    using G = MXRandomGeneratorCRT;
    // Integer results are the minimum plus the draw modulo the span: 9977 % 100 = 77 for 0..99,
    // and 9977 % 11 = 0 for -5..5, giving -5. A span above 32767 leaves the draw as it is.
    // Reversed bounds are not swapped: 10..3 has a span of -6, a huge number as unsigned, so the
    // result is 10 + 9977. Floats scale the draw by 1/32768, which for 1..0 counts down from 1.
    const tCase cases[] = {
        {"int 0..99", [](G& g) { return g.GetRandom(0, 99); }, 77, true, false},
        {"int -5..5", [](G& g) { return g.GetRandom(-5, 5); }, -5, true, false},
        {"int 0..100000", [](G& g) { return g.GetRandom(0, 100000); }, 9977, true, false},
        {"int 5..5", [](G& g) { return g.GetRandom(5, 5); }, 5, false, false},
        {"int 10..3", [](G& g) { return g.GetRandom(10, 3); }, 10 + 9977, true, true},
        {"int full range", [](G& g) { return g.GetRandom(INT32_MIN, INT32_MAX); }, INT32_MIN + 9977.0, true,
         false},
        {"uint high", [](G& g) { return g.GetRandom(4000000000u, 4000000009u); }, 4000000007.0, true, false},
        {"uint full range", [](G& g) { return g.GetRandom(0u, 0xFFFFFFFFu); }, 9977, true, false},
        {"uint 7..7", [](G& g) { return g.GetRandom(7u, 7u); }, 7, false, false},
        {"float 0..1", [](G& g) { return g.GetRandom(0.0f, 1.0f); }, 9977 / 32768.0, true, false},
        {"float -1..1", [](G& g) { return g.GetRandom(-1.0f, 1.0f); }, -1 + 2 * 9977 / 32768.0, true, false},
        {"float 2..2", [](G& g) { return g.GetRandom(2.0f, 2.0f); }, 2, true, false},
        {"float 1..0", [](G& g) { return g.GetRandom(1.0f, 0.0f); }, 1 - 9977 / 32768.0, true, true},
    };
    for (const tCase& c : cases)
    {
        MXTestLogInterface log;
        MXRandomGeneratorCRT generator;
        EXPECT_DOUBLE_EQ(c.m_Call(generator), c.m_dExpected) << c.m_szCall;
        EXPECT_EQ(generator.GetState() != MXRandomGeneratorCRT::kDefaultSeed, c.m_bSteps) << c.m_szCall;
        if (c.m_bWarns)
        {
            ASSERT_EQ(log.m_aMessages.size(), 1u) << c.m_szCall;
            EXPECT_EQ(log.m_aMessages[0].m_strChannel, "Default");
            EXPECT_EQ(log.m_aMessages[0].m_ulLevel, MX_LOG_WARNING);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(log.m_aMessages[0].m_strText.rfind(
                          "MXFoundation/api/public/Foundation/MXRandom::MXRandomGeneratorCRT::GetRandom(", 0),
                      0u)
                << log.m_aMessages[0].m_strText;
            EXPECT_TRUE(log.Contains(")\n\tMax < min"));
        }
        else
        {
            EXPECT_TRUE(log.m_aMessages.empty()) << c.m_szCall;
        }
    }
}

TEST(RandomGenerator, WideRangesAndFloatFractionsFollowTheDrawnValue)
{
    // Three generators with one seed stay in step only if each ranged call uses up exactly one
    // draw.
    MXRandomGeneratorCRT draws(77);
    MXRandomGeneratorCRT wide(77);
    MXRandomGeneratorCRT fractions(77);
    for (int i = 0; i < 2000; ++i)
    {
        const uint32_t value = draws.NextValue();
        EXPECT_EQ(wide.GetRandom(0, 100000), static_cast<int32_t>(value));
        EXPECT_EQ(fractions.GetRandom(0.0f, 1.0f), static_cast<float>(value) / 32768.0f);
    }
}

TEST(RandomGeneratorDeathTest, ProgramInstanceStartsFromTheDefaultSeed)
{
    // A fresh process, whatever other tests did to the program-wide instance.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child returns the draw itself as its exit code: 9977 % 100 = 77. A wrong seed or state
    // gives 1, which cannot be mistaken for it.
    EXPECT_EXIT(
        {
            MXRandomGeneratorCRT& program = MXRandomGeneratorCRT::GetProgramInstance();
            const bool seeded = program.GetSeed() == 123456 && program.GetState() == 123456;
            std::exit(seeded ? program.GetRandom(0, 99) : 1);
        },
        ::testing::ExitedWithCode(77), "");
    EXPECT_EQ(&MXRandomGeneratorCRT::GetProgramInstance(), &MXRandomGeneratorCRT::GetProgramInstance());
}

// --- GUIDs ----------------------------------------------------------------------------------------------

namespace
{
struct tGuidFields
{
    uint32_t m_ulTimeLow;
    uint16_t m_usTimeMid;
    uint16_t m_usTimeHiAndVersion;
    std::array<uint8_t, 8> m_aucRest; // clock sequence, then the node
};

// Takes the halves apart from the low end: a first half of 0x1122334455667788 gives 0x55667788,
// 0x3344 and 0x1122. The second half yields its lowest byte first.
tGuidFields SplitGuid(const MXGuid& guid)
{
    tGuidFields fields;
    fields.m_ulTimeLow = static_cast<uint32_t>(guid.m_uqData1);
    fields.m_usTimeMid = static_cast<uint16_t>(guid.m_uqData1 >> 32);
    fields.m_usTimeHiAndVersion = static_cast<uint16_t>(guid.m_uqData1 >> 48);
    for (int i = 0; i < 8; ++i)
        fields.m_aucRest[i] = static_cast<uint8_t>(guid.m_uqData2 >> (8 * i));
    return fields;
}

// Where the directory is missing, the error code keeps the iterator's construction from throwing
// and the list stays empty. Entries without six colon-separated hex groups are skipped.
std::vector<std::array<uint8_t, 6>> ReadAdapterAddresses()
{
    std::vector<std::array<uint8_t, 6>> addresses;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error))
    {
        std::ifstream file(entry.path() / "address");
        // Read as unsigned, since extraction into a uint8_t would take a single character instead
        // of a hex number.
        std::array<unsigned, 6> parts{};
        char colon;
        if (file >> std::hex >> parts[0] >> colon >> parts[1] >> colon >> parts[2] >> colon >> parts[3] >>
            colon >> parts[4] >> colon >> parts[5])
        {
            std::array<uint8_t, 6> address;
            for (int i = 0; i < 6; ++i)
                address[i] = static_cast<uint8_t>(parts[i]);
            addresses.push_back(address);
        }
    }
    return addresses;
}
} // namespace

TEST(Guid, LayoutIsTimeBasedLittleEndianWithARandomNode)
{
    constexpr uint64_t kTicksPerSecond = 10000000; // 100 ns since 1582-10-15
    auto now = []
    {
        timespec time;
        clock_gettime(CLOCK_REALTIME, &time);
        // The constant is the number of seconds from 1582-10-15 to 1970-01-01, where the system
        // clock starts counting.
        return (uint64_t(time.tv_sec) + 12219292800ull) * kTicksPerSecond + uint64_t(time.tv_nsec) / 100;
    };
    const uint64_t before = now();
    MXGuid guid;
    MXGuid::GenerateNew(guid);
    const uint64_t after = now();
    const tGuidFields fields = SplitGuid(guid);

    EXPECT_EQ(fields.m_usTimeHiAndVersion >> 12, 1) << "time-based version";
    EXPECT_EQ(fields.m_aucRest[0] & 0xC0, 0x80) << "standard variant";

    // With the groups in the wrong byte order the time would be far off.
    const uint64_t ticks = (uint64_t(fields.m_usTimeHiAndVersion & 0x0FFF) << 48) |
                           (uint64_t(fields.m_usTimeMid) << 32) | fields.m_ulTimeLow;
    // The top four bits, holding the version, are masked out of the ticks above. A second either
    // way allows for clocks that do not agree exactly.
    EXPECT_GE(ticks, before - kTicksPerSecond);
    EXPECT_LE(ticks, after + kTicksPerSecond);

    std::array<uint8_t, 6> node;
    std::copy(fields.m_aucRest.begin() + 2, fields.m_aucRest.end(), node.begin());
    // Hardware addresses of adapters have this bit clear, so a node with it set cannot equal one.
    EXPECT_EQ(node[0] & 0x01, 0x01) << "multicast bit of a random node";
    for (const auto& address : ReadAdapterAddresses())
        EXPECT_NE(node, address);
}

TEST(Guid, GeneratedGuidsAreDistinctAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Sized before the threads start, so no element moves and each thread fills its own without a
    // lock.
    std::vector<std::vector<MXGuid>> generated(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&generated, t]
            {
                generated[t].resize(kPerThread);
                for (MXGuid& guid : generated[t])
                    MXGuid::GenerateNew(guid);
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<MXGuid> unique;
    for (const auto& list : generated)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), size_t(kThreads * kPerThread));
    // An entry that GenerateNew left unwritten would still hold this default value.
    EXPECT_EQ(unique.count(MXGuid{}), 0u);
}

TEST(Guid, EqualityAndOrderCompareTheHalvesAsUnsignedIntegers)
{
    const MXGuid zero{};
    const MXGuid low{0, ~0ull};
    const MXGuid high{1, 0};
    const MXGuid top{~0ull, 0};
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(zero, (MXGuid{0, 0}));
    EXPECT_NE(low, (MXGuid{0, ~0ull - 1}));
    EXPECT_NE(high, (MXGuid{1, 1}));
    EXPECT_LT(zero, low);
    EXPECT_LT(low, high); // the first half decides
    EXPECT_LT(high, top); // unsigned, not signed
    // std::set, used above, needs an order in which nothing precedes itself.
    EXPECT_FALSE(top < top);
}
