// Constant-buffer builders, compiled techniques and the shader system.
#include "RenderTestSupport.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXShaderSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

using namespace render_test;

namespace
{
// A device pass: takes over the other pass's name and streams, as back ends take over their content.
class TestPass : public MXCompiledShaderPass
{
public:
    // The stream mask serves as a fingerprint: the tests give passes of the same name different
    // masks to see whose content an object holds.
    explicit TestPass(const char* name, uint32_t streams = 0)
    {
        m_strName = name;
        m_ulStreamMask = streams;
    }
    // Overwrites the content and leaves the object where it is, so whoever holds a pointer to this
    // pass sees the new values without being told.
    void CopyFrom(const MXCompiledShaderPass& other) override
    {
        m_strName = other.m_strName;
        m_ulStreamMask = other.m_ulStreamMask;
    }
};

// Eight floats are 32 bytes, or two registers of four floats; the calls below pass on one register
// of it.
struct tValues
{
    float m_af[8];
};
} // namespace

TEST(ConstantBuffers, WrittenRangeAndFlagsFollowTheWrites)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferMaterial);
    // An empty range starts inverted, with the first register at 1024 and the end at 0. The first
    // write can then set both by a plain minimum and maximum.
    EXPECT_EQ(builder->m_iFirstRegister, 1024);
    EXPECT_EQ(builder->m_iEndRegister, 0);
    EXPECT_FALSE(builder->HasWritten());

    const float five[4] = {5.0f, 5.5f, 6.0f, 6.5f};
    const float two[4] = {2.0f, 0.0f, 0.0f, 1.0f};
    // Register 5 gives the range 5 to 6, with the end exclusive, and register 2 then widens it to
    // 2 to 6. Registers 3 and 4 lie inside that range without having been written, which is what
    // the separate flags record.
    builder->InternalSetParameter(5, five, 1);
    builder->InternalSetParameter(2, two, 1);
    EXPECT_EQ(builder->m_iFirstRegister, 2);
    EXPECT_EQ(builder->m_iEndRegister, 6);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(builder->m_aucWritten[i], (i == 2 || i == 5) ? 0xFF : 0) << i;
    // One register is four floats, so 16 bytes.
    EXPECT_EQ(std::memcmp(&builder->m_aRegisters[5], five, 16), 0);

    // Null values grow the range and write nothing.
    builder->InternalSetParameter(9, nullptr, 2);
    // Two registers from 9 on end at 11, although no value was given for them.
    EXPECT_EQ(builder->m_iEndRegister, 11);
    EXPECT_EQ(builder->m_aucWritten[9], 0);

    // 1023 is the last valid register: one register there ends exactly at 1024, the size of the
    // buffer.
    builder->InternalSetParameter(1023, five, 1);
    EXPECT_EQ(builder->m_iEndRegister, 1024);
}

// Index and count are checked separately and then together: {1023, 2} has a valid index, but would
// end at 1025.
TEST(ConstantBuffers, RegistersOutsideTheBufferStop)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(0);
    const float values[8] = {};
    struct tCase
    {
        int32_t m_iIndex;
        int32_t m_iCount;
        const char* m_szMessage;
    };
    const tCase cases[] = {
        {1024, 1, "Invalid register index 1024"},
        {-1, 1, "Invalid register index -1"}, // would write in front of the registers
        {1023, 2, "Too many registers specified!"},
        {0, -1, "Invalid register count -1"},
    };
    for (const tCase& test : cases)
    {
        ExpectFatal([&] { builder->InternalSetParameter(test.m_iIndex, values, test.m_iCount); }, "Renderer",
                    test.m_szMessage);
        // The cases share one builder, so anything left behind by a refused write would also show
        // up in the cases after it.
        EXPECT_FALSE(builder->HasWritten()) << "a refused write leaves the builder as it was";
    }
}

TEST(ConstantBuffers, ParametersAreFoundByNameInThePassLayout)
{
    MXConstantBufferDescriptor pixel;
    // The offsets are in bytes and the entries are not sorted by them. At 16 bytes a register, 80
    // / 16 gives register 5 for "g_vTint".
    pixel.m_aRegister = {{80, "g_vTint"}, {0, "g_mWorld"}};
    TestPass pass("tint");
    // The pass only gets the address of this local layout, which has to outlive the lookups. The
    // table index 1 in the calls below selects it.
    pass.m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_PIXEL] = &pixel;
    auto builder = std::make_unique<MXConstantBufferBuilder>(1);
    const tValues tint = {{0.25f, 0.5f, 0.75f, 1.0f}};

    // The name is found in spite of its different case, and the result is the register that was
    // written.
    EXPECT_EQ(builder->SearchAndAddParameter(&pass, 1, "G_VTINT", &tint, 1), 5) << "offset 80 is register 5";
    EXPECT_EQ(builder->m_aucWritten[5], 0xFF);
    EXPECT_EQ(std::memcmp(&builder->m_aRegisters[5], &tint, 16), 0);

    auto untouched = std::make_unique<MXConstantBufferBuilder>(1);
    // An unknown name and a table without a layout are ordinary misses: they return -1 and write
    // nothing. A null pass, by contrast, is fatal.
    EXPECT_EQ(untouched->SearchAndAddParameter(&pass, 1, "g_vMissing", &tint, 1), -1);
    EXPECT_EQ(untouched->SearchAndAddParameter(&pass, 7, "g_vTint", &tint, 1), -1)
        << "no layout for that table";
    EXPECT_FALSE(untouched->HasWritten());
    ExpectFatal([&] { untouched->SearchAndAddParameter(nullptr, 1, "g_vTint", &tint, 1); }, "Renderer",
                "Invalid parameter");
    EXPECT_STREQ(MXEnumConverter<MXRenderInterface::tConstantBufferType>::Get().GetString(9),
                 "g_GameLogicExposed");
    // 9 is the last value with a name; one past it gives "[NONE]".
    EXPECT_STREQ(MXEnumConverter<MXRenderInterface::tConstantBufferType>::Get().GetString(10), "[NONE]");
}

TEST(CompiledTechniques, UpdateFromTakesOverPassesInPlace)
{
    MXRefPtr<MXCompiledTechniqueImpl> held(new MXCompiledTechniqueImpl(new TestPass("lit", 0x1)));
    // Remembered as a plain address, so the checks below can tell an updated pass object from a
    // replaced one.
    MXCompiledShaderPass* heldPass = held->GetPass(0);
    EXPECT_STREQ(held->GetName(), "lit");

    // Same count: the held pass object takes over the new content.
    MXRefPtr<MXCompiledTechniqueImpl> replacement(new MXCompiledTechniqueImpl(new TestPass("lit", 0x3)));
    EXPECT_TRUE(held->UpdateFrom(*replacement));
    EXPECT_EQ(held->GetPass(0), heldPass);
    EXPECT_EQ(heldPass->m_ulStreamMask, 0x3u);

    // A source with two passes for the update below. It is only read from, so its own UpdateFrom
    // does nothing and merely reports success.
    class TwoPassTechnique final : public MXCompiledTechnique
    {
    public:
        uint32_t GetPassCount() const override { return 2; }
        MXCompiledShaderPass* GetPass(uint32_t index) const override
        {
            return index ? m_pSecond.get() : m_pFirst.get();
        }
        const char* GetName() const override { return "lit"; }
        bool UpdateFrom(const MXCompiledTechnique&) override { return true; }
        MXRefPtr<MXCompiledShaderPass> m_pFirst{new TestPass("lit", 0x10)};
        MXRefPtr<MXCompiledShaderPass> m_pSecond{new TestPass("lit_2", 0x20)};
    };
    TwoPassTechnique grown;
    // Growing from one pass to two treats the places differently. Place 0 already has an object
    // and takes over the content, while place 1 has none to copy into and shares the source's own
    // pass.
    held->UpdateFrom(grown);
    ASSERT_EQ(held->GetPassCount(), 2u);
    EXPECT_EQ(held->GetPass(0), heldPass);
    EXPECT_EQ(held->GetPass(1), grown.m_pSecond.get()) << "an added place holds a pass, never an empty one";
    // Going back to a source with one pass drops the added place again.
    held->UpdateFrom(*replacement);
    EXPECT_EQ(held->GetPassCount(), 1u);
}

class ShaderSystemTest : public testing::Test
{
protected:
    // Built anew for each test, before its body runs, so a test starts with a system that has no
    // techniques or providers.
    std::unique_ptr<MXShaderSystemImpl> m_pSystem = std::make_unique<MXShaderSystemImpl>();
};

TEST_F(ShaderSystemTest, IsPublishedAndOnlyOnce)
{
    EXPECT_EQ(MXShaderSystemImpl::Get(), m_pSystem.get());
    // The refusal has to come while the fixture's system is still alive, so this stands before the
    // reset.
    ExpectFatal([] { MXShaderSystemImpl second; }, "Renderer", "Shader system already present!");
    // Destroying the system withdraws the published pointer. Without that, the fixture of the next
    // test could not create its own.
    m_pSystem.reset();
    EXPECT_EQ(MXShaderSystemImpl::Get(), nullptr);
}

TEST_F(ShaderSystemTest, ReRegisteredTechniqueGivesHoldersTheNewPass)
{
    m_pSystem->RegisterTechnique(new MXCompiledTechniqueImpl(new TestPass("MXDebug_Default", 0x11)));
    // The technique and its pass are both kept as plain pointers across the second registration,
    // like a holder that looked them up once and does not ask again.
    MXCompiledTechnique* held = m_pSystem->FindTechnique("MXDebug_Default");
    ASSERT_NE(held, nullptr);
    MXCompiledShaderPass* pass = m_pSystem->FindShaderPass("MXDebug_Default");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->m_ulStreamMask, 0x11u);

    // The name is taken, so the registered technique takes over the new content in place: its pass
    // changes from 0x11 to 0x13 at the same address.
    m_pSystem->RegisterTechnique(new MXCompiledTechniqueImpl(new TestPass("MXDebug_Default", 0x13)));
    EXPECT_EQ(m_pSystem->FindTechnique("MXDebug_Default"), held) << "one entry per name";
    EXPECT_EQ(held->GetPass(0), pass);
    EXPECT_EQ(pass->m_ulStreamMask, 0x13u) << "the holder sees the second registration's pass";

    EXPECT_EQ(m_pSystem->FindShaderPass("MXDebug_Font"), nullptr);
    EXPECT_EQ(m_pSystem->FindTechnique("mxdebug_default"), nullptr) << "names compare byte for byte";
}

TEST_F(ShaderSystemTest, ProvidersAreCalledForTheirPassesOnly)
{
    // Writes down the ID of each pass it is called for. GetRenderPasses hands out addresses into
    // m_aPasses, so that vector must not change once the provider is registered.
    class Provider : public MXShaderProvider
    {
    public:
        explicit Provider(std::vector<tShaderRenderPass> passes) : m_aPasses(std::move(passes)) {}
        void GetRenderPasses(std::vector<const tShaderRenderPass*>& out) override
        {
            for (const tShaderRenderPass& pass : m_aPasses)
                out.push_back(&pass);
        }
        void UpdateParameters(void*, const tShaderRenderPass* pass, MXCompiledShaderPass*, void*) override
        {
            m_aCalls.push_back(pass->m_ucRenderPassId);
        }
        std::vector<tShaderRenderPass> m_aPasses;
        std::vector<int> m_aCalls;
    };
    Provider both({{3}, {7}});
    Provider seventh(std::vector<tShaderRenderPass>{{7}});
    m_pSystem->RegisterShaderProvider(&both);
    m_pSystem->RegisterShaderProvider(&seventh);
    TestPass pass("p");
    // 1, 254 and 255 have no provider and pass without a call or an error. 3 belongs to one
    // provider and 7 to both, so 7 has to reach each of them once.
    for (uint8_t id : {1, 3, 7, 254, 255})
    {
        const tShaderRenderPass renderPass{id};
        m_pSystem->UpdateParameters(nullptr, &renderPass, &pass, nullptr);
    }
    EXPECT_EQ(both.m_aCalls, (std::vector<int>{3, 7}));
    EXPECT_EQ(seventh.m_aCalls, (std::vector<int>{7}));

    MXTestLogInterface log;
    // A provider without passes is accepted with a warning, because it could not be called for
    // anything.
    Provider none(std::vector<tShaderRenderPass>{});
    m_pSystem->RegisterShaderProvider(&none);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING,
                             "A shader provider was registered, but no render passes were specified."));

    // Registering takes the IDs 0 to 254, which makes 255 passes. The loop above shows that merely
    // updating with ID 255 is not an error.
    Provider tooHigh(std::vector<tShaderRenderPass>{{255}});
    ExpectFatal([&] { m_pSystem->RegisterShaderProvider(&tooHigh); }, "Renderer",
                "Render pass had ID 255, which is larger than the max number supported render passes (255)");
    // The two data pointers may be null, as in the calls above; the render pass and the shader
    // pass may not.
    ExpectFatal([&] { m_pSystem->UpdateParameters(nullptr, nullptr, &pass, nullptr); }, "Default",
                "No render pass specified");
    const tShaderRenderPass renderPass{3};
    ExpectFatal([&] { m_pSystem->UpdateParameters(nullptr, &renderPass, nullptr, nullptr); }, "Default",
                "No shader pass specified");
}

TEST_F(ShaderSystemTest, BindersRegisterWhileTheRenderJobLooksUp)
{
    // Registration grows and rehashes the map while another thread reads it.
    m_pSystem->RegisterTechnique(new MXCompiledTechniqueImpl(new TestPass("MXInterface_Default", 0x1)));
    // Both values are shared between the threads, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::thread reader(
        [&]
        {
            // The name looked up here was registered before the thread started, so a lookup that
            // comes back empty at any moment counts as a miss.
            while (!done.load())
            {
                if (!m_pSystem->FindShaderPass("MXInterface_Default"))
                    ++misses;
            }
        });
    // Each name is new, so each registration adds an entry instead of updating one.
    for (int i = 0; i < 3000; ++i)
        m_pSystem->RegisterTechnique(
            new MXCompiledTechniqueImpl(new TestPass(("pass_" + std::to_string(i)).c_str(), 0x1)));
    // Set only after the last registration, so the reader keeps looking up while the map grows.
    // The join then makes sure that the count is final before it is checked.
    done = true;
    reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_NE(m_pSystem->FindShaderPass("pass_2999"), nullptr);
}
