// Buffers, constant buffers and textures of the render interface, checked on the device.
#include "RenderGL/MXBuffers_GL.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXTextureFormat_GL.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

namespace
{
// Replaces the whole content of an engine array with the given bytes. The size is set first, so
// memcpy has room. An empty vector is kept away from memcpy, because its data pointer may be null
// and memcpy does not allow null even for a length of zero.
void SetBytes(MXArray<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.resize(bytes.size());
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
}
} // namespace

using namespace gl_test;

namespace
{
// Reads a range of a buffer object back to the CPU by name, so no binding point changes and the
// tests that check bindings are not disturbed. The range has to lie inside the buffer's storage:
// GL otherwise raises an error and leaves the returned bytes at the zeros they start with.
std::vector<uint8_t> BufferBytes(uint32_t buffer, uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    glGetNamedBufferSubData(buffer, offset, size, bytes.data());
    return bytes;
}

// Resident bytes of this process.
size_t ResourceTestResidentBytes()
{
    // The first two numbers of statm are the total and the resident size, counted in pages, so the
    // result has to be multiplied by the page size. If the file cannot be opened or parsed,
    // resident is 0 and so is the result.
    size_t pages = 0;
    size_t resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Builds a register whose four components differ, so a swapped or shifted component shows up in a
// byte comparison. Register(10) holds 10, 11, 12, 13. Neighbours such as Register(1) and
// Register(2) share numbers but are never equal as a whole.
MXConstantBuffer::tRegister Register(uint32_t value)
{
    return {{value, value + 1, value + 2, value + 3}};
}

// A pass that shows the depth texture bound to pixel unit 0 as grey.
const char* kDepthToGreyPixelShader = R"(#version 450
layout(binding = 0) uniform sampler2D depthTexture;
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(texelFetch(depthTexture, ivec2(gl_FragCoord.xy), 0).rrr, 1.0); }
)";

// A pass that copies the texture bound to pixel unit 0 texel for texel.
const char* kTexelCopyPixelShader = R"(#version 450
layout(binding = 0) uniform sampler2D source;
layout(location = 0) out vec4 outColor;
void main() { outColor = texelFetch(source, ivec2(gl_FragCoord.xy), 0); }
)";
} // namespace

TEST_F(RenderInterfaceTest, VertexRingLocksEachBufferInTurn)
{
    // The last argument is the number of buffers in the ring, here 3. CreateVertexBuffer hands
    // back a base pointer that the caller owns, hence the cast and the unique_ptr.
    std::unique_ptr<MXVertexBuffer> ring(static_cast<MXVertexBuffer*>(
        m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, nullptr, false, "ring", 3)));
    std::vector<uint32_t> order;
    std::vector<uint32_t> buffers;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(ring->LockData(m_pInterface.get()), nullptr);
        ring->UnlockData(m_pInterface.get());
        order.push_back(ring->GetCurrentIndex());
        buffers.push_back(ring->GetBuffer());
    }
    // A lock advances the index before it returns memory, so the first lock of a new ring lands on
    // buffer 1 and not on 0: four locks give 1, 2, 0, 1. The first and fourth lock therefore name
    // the same GL buffer, while the first and second must not, or a fill could overwrite data
    // still in use by an earlier draw.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 1}));
    EXPECT_EQ(buffers[0], buffers[3]);
    EXPECT_NE(buffers[0], buffers[1]);

    // What a fill writes is what the buffer locked last holds.
    const std::array<tColorVertex, 4> vertices = FullQuad(0.5f, 0.25f, 0.125f, 1.0f);
    ring->FillWithData(m_pInterface.get(), vertices.data());
    // FillWithData takes a turn of the ring like a lock does: the index was 1 after the loop and
    // is now 2. GetBuffer has to name that buffer for the read below to find the new vertices.
    EXPECT_EQ(ring->GetCurrentIndex(), 2u);
    const std::vector<uint8_t> stored = BufferBytes(ring->GetBuffer(), 0, sizeof(vertices));
    EXPECT_EQ(std::memcmp(stored.data(), vertices.data(), sizeof(vertices)), 0);
}

// The driver commits and clears a buffer's whole storage when it is made: a ring of large dynamic
// buffers that a frame locks once must not hold all of them.
TEST_F(RenderInterfaceTest, ADynamicRingCommitsOnlyTheBuffersItUses)
{
    // 48 MiB for each buffer makes the difference between one and three committed buffers (48
    // against 144 MiB) far larger than the other memory changes in the process.
    constexpr size_t kBufferBytes = size_t(48) << 20;
    const MXVertexBufferSource_tVertexDeclaration declaration = ColorVertexDeclaration();
    const auto vertices = static_cast<uint32_t>(kBufferBytes / declaration.m_usVertexStride);
    const size_t before = ResourceTestResidentBytes();
    std::unique_ptr<MXVertexBuffer> ring(static_cast<MXVertexBuffer*>(
        m_pInterface->CreateVertexBuffer(declaration, vertices, nullptr, false, "large ring", 3)));
    auto* written = static_cast<uint8_t*>(ring->LockData(m_pInterface.get()));
    ASSERT_NE(written, nullptr);
    // Writing the whole buffer touches its pages, so they count as resident. Without the write,
    // memory that is only reserved might not appear in the measurement at all.
    std::memset(written, 0x5A, kBufferBytes);
    ring->UnlockData(m_pInterface.get());
    // glFinish lets the driver complete the work of the unlock before memory is measured again.
    glFinish();
    const size_t grown = ResourceTestResidentBytes() - before;
    // The bounds are loose on purpose of the measure: growth has to be at least 24 MiB, so the
    // locked buffer is really seen, and below 96 MiB, which three committed buffers of 48 MiB
    // would exceed. The difference is unsigned, so a shrinking process would wrap to a huge value
    // and fail the upper bound.
    EXPECT_GE(grown, kBufferBytes / 2);
    EXPECT_LT(grown, 2 * kBufferBytes) << "all three buffers of the ring were committed";

    // A buffer never locked is still a real buffer when it is bound, and holds zeros.
    std::unique_ptr<MXVertexBuffer> unused(static_cast<MXVertexBuffer*>(
        m_pInterface->CreateVertexBuffer(declaration, 4, nullptr, false, "unused", 2)));
    // No lock came before this call, so GetBuffer itself has to return the name of an existing
    // buffer object. A name that was merely reserved would not pass glIsBuffer.
    const uint32_t name = unused->GetBuffer();
    EXPECT_TRUE(glIsBuffer(name));
    const std::vector<uint8_t> zeros = BufferBytes(name, 0, 4 * declaration.m_usVertexStride);
    EXPECT_EQ(std::count(zeros.begin(), zeros.end(), uint8_t(0)), static_cast<std::ptrdiff_t>(zeros.size()));
}

TEST_F(RenderInterfaceTest, BufferContractsAreFatalWithTheirTexts)
{
    const std::array<tColorVertex, 4> vertices = FullQuad(1, 1, 1, 1);
    std::unique_ptr<MXVertexBufferSource> fixed(
        m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, vertices.data(), true, "fixed", 1));
    // Locking and unlocking an immutable buffer are both fatal and share one text, so the unlock
    // message also speaks of a lock. Code that changes one of the two messages has to keep the
    // other in step with this test.
    ExpectFatal([&] { fixed->LockData(m_pInterface.get()); },
                "Tried to lock an immutable vertex buffer 'fixed'");
    ExpectFatal([&] { fixed->UnlockData(m_pInterface.get()); },
                "Tried to lock an immutable vertex buffer 'fixed'");
    // An immutable buffer can never be filled later, so missing data is already fatal at creation.
    // The pointer returned by the call is dropped, because a call that behaves as expected does
    // not return one.
    ExpectFatal([&]
                { m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, nullptr, true, "empty", 1); },
                "Resource was flagged as immutable, but no data was provided for buffer 'empty'");
    // The name is mandatory, and both forms of a missing one are covered: an empty string for the
    // vertex buffer here and a null pointer for the index buffer below.
    ExpectFatal([&] { m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, nullptr, false, "", 1); },
                "No name specified for vertex buffer");
    ExpectFatal([&] { m_pInterface->CreateIndexBuffer(6, 2, nullptr, false, nullptr, 1, 0); },
                "No name specified for index buffer");
    std::unique_ptr<MXVertexBufferSource> dynamic(
        m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, nullptr, false, "dynamic", 1));
    // A dynamic buffer may be created without data, but filling it from null is fatal.
    ExpectFatal([&] { dynamic->FillWithData(m_pInterface.get(), nullptr); },
                "Failed to provide input data for vertex buffer 'dynamic'");
}

TEST_F(RenderInterfaceTest, CreateTextureScalesAndPicksTextureOrTarget)
{
    // The multiplier applies to both sides: 1280 x 0.5 = 640 and 720 x 0.5 = 360. The size is
    // checked twice, once as the object reports it and once as GL allocated it, since the two are
    // kept separately and viewports or copies go wrong when they differ.
    MXRenderTargetDesc desc;
    desc.m_strName = "half";
    desc.m_ulWidth = 1280;
    desc.m_ulHeight = 720;
    desc.m_fResolutionMult = 0.5f;
    std::unique_ptr<MXTextureSource> target(m_pInterface->CreateTexture(desc));
    ASSERT_NE(dynamic_cast<MXRenderBuffer*>(target.get()), nullptr);
    EXPECT_EQ(target->GetWidth(), 640u);
    EXPECT_EQ(target->GetHeight(), 360u);
    GLint width = 0;
    GLint height = 0;
    const GLuint texture = static_cast<MXTexture*>(target.get())->GetResource();
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);

    // The same description with only this flag changed yields a plain MXTexture and no
    // MXRenderBuffer. The dynamic_casts tell the two apart, and callers that cast the result of
    // CreateTexture have to follow the same rule.
    desc.m_bUpdatedFromCPU = true;
    std::unique_ptr<MXTextureSource> plain(m_pInterface->CreateTexture(desc));
    EXPECT_EQ(dynamic_cast<MXRenderBuffer*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<MXTexture*>(plain.get()), nullptr);
}

TEST_F(RenderInterfaceTest, RenderBufferWrapsAnotherOwnersTexture)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 24, 12);
    {
        // Only the name is passed in, so the wrapper has to obtain the 24x12 size from the texture
        // itself. The inner scope ends the wrapper's life before the texture is checked again.
        MXRenderBuffer backBuffer(texture, "back_buffer");
        EXPECT_EQ(backBuffer.GetWidth(), 24u);
        EXPECT_EQ(backBuffer.GetHeight(), 12u);
        EXPECT_TRUE(backBuffer.HasRenderTargetView());
        EXPECT_EQ(backBuffer.GetShaderResourceView(), texture);
    }
    // The wrapper's destructor must leave a foreign name alone. Deleting it would take the texture
    // from its owner, and the name could then be reused for an unrelated object.
    EXPECT_TRUE(glIsTexture(texture)) << "the owner keeps its texture";
    glDeleteTextures(1, &texture);
    GLuint cube = 0;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &cube);
    glTextureStorage2D(cube, 1, GL_RGBA8, 4, 4);
    // The constructor checks the kind of texture behind the name, and a cube map is fatal. The
    // cube still belongs to the test, which deletes it itself.
    ExpectFatal([&] { MXRenderBuffer wrong(cube, "cube"); }, "Invalid texture type specified");
    glDeleteTextures(1, &cube);
}

TEST_F(RenderInterfaceTest, OneDimensionalAndCubeTexturesTakeTheirData)
{
    // Two texels of four bytes each, which gives the row pitch of 8 passed to the upload. All
    // bytes differ, so swapped channels or texels would be noticed.
    const uint8_t line[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MXTextureDesc desc;
    desc.m_ulType = TEXTURE_DIMENSION_1D;
    desc.m_ulWidth = 2;
    desc.m_ulHeight = 1;
    MXTexture texture1D(desc, "line");
    EXPECT_EQ(texture1D.GetTarget(), static_cast<uint32_t>(GL_TEXTURE_1D));
    texture1D.UploadMipData(0, line, 8, MXTextureSource::kKeepFormat);
    uint8_t back[8] = {};
    glGetTextureImage(texture1D.GetResource(), 0, GL_RGBA, GL_UNSIGNED_BYTE, sizeof(back), back);
    EXPECT_EQ(std::memcmp(back, line, 8), 0);

    // Six faces of 2x2, each filled with its index.
    std::vector<uint8_t> faces(6 * 16);
    // A face takes 2 x 2 x 4 = 16 bytes and the faces follow one another, so byte i belongs to
    // face i / 16: bytes 64 to 79 hold 4.
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<uint8_t>(i / 16);
    // The description from the 1D case is reused, so each field that differs has to be set again.
    // The faces are counted as slices. An immutable texture takes its texels from m_pData at
    // construction, so the vector has to be alive at that point.
    desc.m_ulType = TEXTURE_DIMENSION_CUBE;
    desc.m_ulHeight = 2;
    desc.m_ulSlices = 6;
    desc.m_bImmutable = true;
    desc.m_pData = faces.data();
    MXTexture cube(desc, "cube");
    EXPECT_EQ(cube.GetTarget(), static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    uint8_t face[16] = {};
    // For a cube map the z offset of this call selects the face. Offset 4 with depth 1 reads the
    // fifth face alone, whose bytes have to be 4. Data that went to the first face only, or in
    // another order, would show here.
    glGetTextureSubImage(cube.GetResource(), 0, 0, 0, 4, 2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, sizeof(face),
                         face);
    EXPECT_EQ(face[0], 4);
    EXPECT_NE(cube.GetShaderResourceView(), 0u);
}

TEST_F(RenderInterfaceTest, NewConstantBufferHoldsTheBuildersRegistersOnTheGPU)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferMaterial);
    const MXConstantBuffer::tRegister values[4] = {Register(10), Register(20), Register(30), Register(40)};
    // Writes registers 0 to 3, so the end register is 4 and the GPU buffer takes 4 x 16 = 64
    // bytes. Creation also uploads the values, which is why the buffer is expected to be clean
    // afterwards without any call to Upload.
    builder->InternalSetParameter(0, values, 4);
    std::unique_ptr<MXConstantBuffer> buffer(m_pInterface->CreateConstantBuffer(*builder));
    EXPECT_EQ(buffer->m_ulRegisterCount, 4u) << "the end register is one past the last written";
    EXPECT_EQ(buffer->m_ulSlot, 7u);
    const uint32_t name = static_cast<MXConstantBuffer_GL*>(buffer.get())->GetBuffer();
    GLint64 size = 0;
    glGetNamedBufferParameteri64v(name, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 64);
    const std::vector<uint8_t> bytes = BufferBytes(name, 0, 64);
    EXPECT_EQ(std::memcmp(bytes.data(), values, 64), 0);
    EXPECT_FALSE(buffer->m_bDirty);

    // A builder written up to its last register makes exactly 1024 registers.
    auto full = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferMaterial);
    // The size follows the highest register written and not how many were written: one register at
    // 1023 ends at 1024, which makes 1024 x 16 = 16384 bytes.
    full->InternalSetParameter(1023, values, 1);
    std::unique_ptr<MXConstantBuffer> largest(m_pInterface->CreateConstantBuffer(*full));
    EXPECT_EQ(largest->m_ulRegisterCount, 1024u);
    glGetNamedBufferParameteri64v(static_cast<MXConstantBuffer_GL*>(largest.get())->GetBuffer(),
                                  GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 1024 * 16);

    // Binding puts it at its type's binding point.
    auto pass = Compile(CookedPass("colour").get());
    // The pass has to be set first, since BindConstantBuffers does nothing for the device without
    // one. BindConstantBuffer then selects the buffer, and BindConstantBuffers brings the
    // selection to GL. The query for index 7 matches the m_ulSlot checked above.
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->BindConstantBuffer(buffer.get());
    m_pInterface->BindConstantBuffers();
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 7, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), name);
}

TEST_F(RenderInterfaceTest, ABufferWithDirtyRunsUploadsOnlyThemAndKeepsTheRestOnTheGPU)
{
    // A bone palette's shape: three tables of 8 rows; a skeleton of 3 bones writes rows 0-2 of each.
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_GlobalSkinning);
    // A null source with a count of 24 gives the buffer its size without supplying values. The
    // loop below writes the registers directly.
    builder->InternalSetParameter(0, nullptr, 24);
    std::unique_ptr<MXConstantBuffer> buffer(m_pInterface->CreateConstantBuffer(*builder));
    ASSERT_NE(buffer, nullptr);
    for (uint32_t row = 0; row < 24; ++row)
        buffer->m_aRegisters[row] = Register(row);
    // Writing to m_aRegisters does not set the dirty flag, so it is set by hand before Upload. No
    // run is described yet, so this first upload sends the whole range and gives the GPU a known
    // state for the cases below.
    buffer->m_bDirty = true;
    buffer->Upload(m_pInterface.get());
    const uint32_t name = static_cast<MXConstantBuffer_GL*>(buffer.get())->GetBuffer();

    // One shape of dirty runs: rows per run, first register, and the bytes expected to be
    // uploaded. The first case sends 3 runs x 3 rows x 16 = 144 bytes. The second would have 15
    // rows, but one falls past the end, so it sends 14 x 16 = 224.
    struct tCase
    {
        uint32_t m_ulRows;
        uint32_t m_ulFirst;
        uint32_t m_ulBytes;
    };
    // The last run of 5 from register 4 ends at the buffer's end: 4 rows of it reach the GPU.
    for (const tCase& test : {tCase{3, 0, 3 * 3 * 16}, tCase{5, 4, (5 + 5 + 4) * 16}})
    {
        SCOPED_TRACE(test.m_ulRows);
        // Starts as a copy of the CPU registers, which match the GPU at this point of every pass.
        // Only rows inside the runs are then changed in both, so it describes what the GPU should
        // hold after the upload.
        std::vector<MXConstantBuffer::tRegister> expected(buffer->m_aRegisters.begin(),
                                                          buffer->m_aRegisters.end());
        for (uint32_t run = 0; run < 3; ++run)
            for (uint32_t row = 0; row < test.m_ulRows; ++row)
            {
                // Runs start 8 registers apart. In the second case run 2, row 4 gives 4 + 16 + 4 =
                // 24, one past the last register, so it is skipped here and has to be clipped by
                // Upload as well.
                const uint32_t at = test.m_ulFirst + run * 8 + row;
                if (at < 24)
                    expected[at] = buffer->m_aRegisters[at] = Register(100 + at);
            }
        // A row outside the runs changed on the CPU only: the GPU keeps what it had.
        buffer->m_aRegisters[test.m_ulFirst + test.m_ulRows] = Register(7777);
        // Run k covers m_ulRunRegisters registers from m_ulFirstRegister + k * m_ulRunStride. The
        // four fields belong together and have to be set before Upload. A run length of 0 stands
        // for an upload of the whole range, and Upload returns to that by itself, so a run
        // description serves for one upload only.
        buffer->m_ulFirstRegister = test.m_ulFirst;
        buffer->m_ulRunRegisters = test.m_ulRows;
        buffer->m_ulRunCount = 3;
        buffer->m_ulRunStride = 8;
        buffer->m_bDirty = true;
        m_pInterface->ResetStats();
        buffer->Upload(m_pInterface.get());
        EXPECT_EQ(m_pInterface->GetStats().m_ullConstantBytesUploaded, test.m_ulBytes);
        EXPECT_EQ(buffer->m_ulRunRegisters, 0u) << "the next upload is of the whole range again";
        const std::vector<uint8_t> gpu = BufferBytes(name, 0, 24 * 16);
        EXPECT_EQ(std::memcmp(gpu.data(), expected.data(), gpu.size()), 0);
        // Takes back the 7777 on the CPU side. The next case copies its expected values from these
        // registers and would otherwise expect a value that never reached the GPU.
        buffer->m_aRegisters.assign(expected.begin(), expected.end());
    }
}

TEST_F(RenderInterfaceTest, ADeletedConstantBufferIsNoLongerBoundAndItsRecycledNameBindsAgain)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferMaterial);
    const MXConstantBuffer::tRegister values[4] = {Register(1), Register(2), Register(3), Register(4)};
    builder->InternalSetParameter(0, values, 4);
    auto pass = Compile(CookedPass("colour").get());
    m_pInterface->SetShaderPass(pass.get());
    std::unique_ptr<MXConstantBuffer> first(m_pInterface->CreateConstantBuffer(*builder));
    const uint32_t firstName = static_cast<MXConstantBuffer_GL*>(first.get())->GetBuffer();
    m_pInterface->BindConstantBuffer(first.get());
    m_pInterface->BindConstantBuffers();
    // The buffer is destroyed while it is still bound. GL drops the binding of a deleted buffer
    // and may give the same name to the next one, so a remembered name would make the interface
    // believe that the new buffer is already bound and skip the real bind.
    first.reset();

    uint32_t offset = 0;
    EXPECT_NE(m_pInterface->GetConstantBinding(7, offset), firstName);
    // Binding again after the deletion must not pass the dead name to GL, which would raise an
    // error. glGetError also reports an error left by an earlier call, so the whole sequence up to
    // here has to be free of them.
    m_pInterface->BindConstantBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Whether or not the driver hands the name out again, the new buffer must really be bound.
    std::unique_ptr<MXConstantBuffer> second(m_pInterface->CreateConstantBuffer(*builder));
    const uint32_t secondName = static_cast<MXConstantBuffer_GL*>(second.get())->GetBuffer();
    m_pInterface->BindConstantBuffer(second.get());
    m_pInterface->BindConstantBuffers();
    // Asks GL itself and not the interface's own record, since a stale record is exactly what
    // would hide a skipped bind.
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 7, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), secondName);
}

TEST_F(RenderInterfaceTest, PartialUploadOfTheShapeAndGameBuffersKeepsTheOtherRegisters)
{
    auto pass = Compile(CookedPass("colour").get());
    m_pInterface->SetShaderPass(pass.get());
    for (int32_t buffer : {MXRenderInterface::g_ConstantBufferShape, MXRenderInterface::g_ConstantBufferGame})
    {
        // The first write fills registers 0 to 3 and is uploaded. The second touches register 10
        // alone, so one register of 16 bytes may be sent, and the four earlier ones have to
        // survive even though they are not sent again.
        const MXConstantBuffer::tRegister first[4] = {Register(1), Register(2), Register(3), Register(4)};
        m_pInterface->SetGlobalBufferRegisters(buffer, 0, first, 4);
        m_pInterface->BindConstantBuffers();
        const MXConstantBuffer::tRegister later = Register(99);
        m_pInterface->ResetStats();
        m_pInterface->SetGlobalBufferRegisters(buffer, 10, &later, 1);
        m_pInterface->BindConstantBuffers();
        EXPECT_EQ(m_pInterface->GetStats().m_ullConstantBytesUploaded, 16u) << "only the written register";

        // GetConstantBinding returns the buffer's name and writes the byte offset of the constants
        // to start. The read covers registers 0 to 10, which is 11 x 16 bytes, and register 10
        // begins at byte 160.
        uint32_t start = 0;
        const uint32_t name = m_pInterface->GetConstantBinding(static_cast<uint32_t>(buffer), start);
        const std::vector<uint8_t> gpu = BufferBytes(name, start, 11 * 16);
        EXPECT_EQ(std::memcmp(gpu.data(), first, sizeof(first)), 0)
            << "buffer " << buffer << " lost registers 0-3";
        EXPECT_EQ(std::memcmp(gpu.data() + 160, &later, 16), 0);
    }
    const float registers[4] = {};
    // Type 1 is not accepted by SetGlobalBufferRegisters. The source is a valid register, so the
    // buffer type is the only reason for the fatal error.
    ExpectFatal([&] { m_pInterface->SetGlobalBufferRegisters(1, 0, registers, 1); },
                "Wrong constant buffer type");
}

TEST_F(RenderInterfaceTest, GlobalBuffersUploadWhenDirtyAndCarryTheCombinedMatrices)
{
    auto pass = Compile(CookedPass("colour").get());
    MXMatrix4x4 world;
    world.SetTranslation({1, 2, 3});
    MXMatrix4x4 view;
    view.SetTranslation({10, 0, 0});
    m_pInterface->SetWorldMatrix(world);
    m_pInterface->SetViewMatrix(view);
    // Both matrices are dirty but no pass is set, so nothing is uploaded. The dirty state has to
    // outlast this call, because the same data is expected on the GPU after the pass is set below,
    // without the matrices being given again.
    m_pInterface->BindConstantBuffers();
    EXPECT_EQ(m_pInterface->GetStats().m_ullConstantBytesUploaded, 0u) << "nothing before a pass is bound";

    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->BindConstantBuffers();
    GLint bound = 0;
    GLint64 start = 0;
    // The constants may lie anywhere in a larger buffer, so the start offset of the binding is
    // needed as well as the name. Reading from 0 could return another upload.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &bound);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 1, &start);
    const std::vector<uint8_t> object =
        BufferBytes(static_cast<uint32_t>(bound), static_cast<uint32_t>(start), 64);
    MXMatrix4x4 worldView;
    std::memcpy(&worldView, object.data(), 64);
    // The first 64 bytes hold the world matrix combined with the view matrix. Row 3 carries the
    // translation, so x is 1 + 10 = 11 and y is 2 + 0 = 2. The world matrix alone would give 1 for
    // x.
    EXPECT_FLOAT_EQ(worldView[3][0], 11.0f);
    EXPECT_FLOAT_EQ(worldView[3][1], 2.0f);

    m_pInterface->ResetStats();
    m_pInterface->BindConstantBuffers();
    EXPECT_EQ(m_pInterface->GetStats().m_ullConstantBytesUploaded, 0u) << "clean buffers stay on the GPU";
}

TEST_F(RenderInterfaceTest, StreamedConstantsStayRightAfterTheRingWrapsAround)
{
    // The pixel colour comes from frame register 21, written once; object uploads stream past it.
    auto pass = Compile(CookedPass("frame_colour", kColorVertexShader, R"(#version 450
layout(std140, binding = 0) uniform g_GlobalConstantBufferFrame { vec4 registers[29]; };
layout(location = 0) out vec4 outColor;
void main() { outColor = registers[21]; }
)")
                            .get());
    auto target = Target(4, 4);
    m_pInterface->SetRenderTarget(0, target.get(), true);
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->SetFrameColor({0.0f, 1.0f, 0.0f, 1.0f});
    auto quad = Quad(FullQuad(1, 1, 1, 1));
    // The first draw puts the frame constants into the stream. They are not set again afterwards,
    // so they count as clean while the ring moves on.
    DrawQuad(pass.get(), quad.get());
    MXMatrix4x4 world;
    // Past twice the ring's size.
    for (uint32_t i = 0; i < 2 * MXRenderInterface_GL::kStreamBytes / 368 + 100; ++i)
    {
        world.SetTranslation({static_cast<float>(i), 0, 0});
        m_pInterface->SetWorldMatrix(world);
        m_pInterface->BindConstantBuffers();
    }
    // The frame constants have to be available again at a valid place by now. If the binding still
    // pointed at the old offset, register 21 would read object data and the pixels would no longer
    // be green.
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(ReadPixels(*target)[0], (tPixel{0, 255, 0, 255}));
}

TEST_F(RenderInterfaceTest, CookedTexturesDropTopMipsUnlessTooSmallOrParticles)
{
    // 512x512 BC1 with 10 mips; each mip is filled with its own index so the kept top can be recognised.
    std::vector<std::vector<uint8_t>> mips;
    MXProjectData_Core_Raw_Texture description;
    description.m_eFormat = FORMAT_DXT1;
    description.m_ulWidth = 512;
    description.m_ulHeight = 512;
    MXProjectData_Core_Raw_Texture_Payload payload;
    payload.m_aLevels.resize(1);
    for (uint32_t m = 0; m < 10; ++m)
    {
        // The side is counted in 4x4 blocks and never drops below one: mip 0 has 128, mip 7 has 1,
        // and mip 8, two texels wide, still needs a whole block. A BC1 block takes 8 bytes. The
        // fill value is m + 1, so that even mip 0 differs from zeroed memory.
        const uint32_t side = std::max(1u, (512u >> m) / 4);
        mips.emplace_back(static_cast<size_t>(side) * side * 8, static_cast<uint8_t>(m + 1));
        SetBytes(payload.m_aLevels[0].m_aMips.emplace_back().m_aPixelData, mips.back());
    }

    // One skip setting with a texture name, and the width and mip count the texture should end up
    // with. Skip 2 gives 512 >> 2 = 128 and 10 - 2 = 8 mips. In the other three rows the skip is
    // ignored as a whole and not reduced to a smaller one. The last of these depends on the name
    // alone.
    struct tCase
    {
        uint32_t m_ulSkip;
        const char* m_szName;
        uint32_t m_ulSide;
        uint32_t m_ulMips;
    };
    const tCase cases[] = {
        {2, "textures\\rock.dds", 128, 8},
        {8, "textures\\rock.dds", 512, 10},  // 512 >> 8 is below 4
        {10, "textures\\rock.dds", 512, 10}, // not below the mip count
        {2, "effects\\particles\\spark.dds", 512, 10},
    };
    for (const tCase& c : cases)
    {
        // The skip is shared static state that is read when a texture is constructed, so it has to
        // be set before. It is put back to 0 after the loop, or textures of later tests would lose
        // mips too.
        MXTextureQuality::SetTextureMipSkip(c.m_ulSkip);
        MXTexture texture(description, &payload, c.m_szName);
        EXPECT_EQ(texture.GetWidth(), c.m_ulSide) << c.m_szName << " skip " << c.m_ulSkip;
        GLint width = 0;
        GLint levels = 0;
        glGetTextureLevelParameteriv(texture.GetResource(), 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureParameteriv(texture.GetResource(), GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
        EXPECT_EQ(static_cast<uint32_t>(width), c.m_ulSide);
        EXPECT_EQ(static_cast<uint32_t>(levels), c.m_ulMips);
        // The number of dropped mips is also the index of the cooked mip that becomes level 0.
        // With 8 mips left it is 2, so the level has to be filled with 3. This catches a texture
        // of the right size that was given the wrong data.
        const uint32_t top = 10 - c.m_ulMips;
        std::vector<uint8_t> bytes(mips[top].size());
        glGetCompressedTextureImage(texture.GetResource(), 0, static_cast<GLsizei>(bytes.size()),
                                    bytes.data());
        EXPECT_EQ(bytes, mips[top]) << "level 0 holds cooked mip " << top;
    }
    MXTextureQuality::SetTextureMipSkip(0);
}

TEST_F(RenderInterfaceTest, RowPitchesFollowTheFormat)
{
    // Arguments are format, width of mip 0 and mip. Block formats round up to whole blocks after
    // the mip shift: 13 texels are 4 blocks, or 32 bytes at 8 per block, and mip 3 is one texel
    // wide but still takes a block. RGBA32F at mip 1 is 5 >> 1 = 2 texels of 16 bytes.
    EXPECT_EQ(MXGetTextureRowPitch(FORMAT_DXT1, 13, 0), 32u);
    EXPECT_EQ(MXGetTextureRowPitch(FORMAT_DXT1, 13, 3), 8u);
    EXPECT_EQ(MXGetTextureRowPitch(FORMAT_DXT5, 13, 0), 64u);
    EXPECT_EQ(MXGetTextureRowPitch(FORMAT_RGBA32F, 5, 1), 32u);
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_DXT1, 16, 0), 4u);
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_DXT1, 16, 3), 1u);
    // Whole block rows for sides that are not multiples of 4.
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_DXT1, 27, 0), 7u);
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_DXT5, 27, 1), 4u);
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_DXT1, 6, 0), 2u);
    EXPECT_EQ(MXGetTextureRowCount(FORMAT_RGBA, 27, 1), 13u);
    // The UINT formats are integer textures; formats without a device form have no entry.
    EXPECT_TRUE(MXGetTextureFormatGL(FORMAT_RGBA32).m_bInteger);
    EXPECT_FALSE(MXGetTextureFormatGL(FORMAT_RGBA32F).m_bInteger);
    // An internal format of 0 is the sign for a format that no texture can be made with. Creating
    // a texture from such a description is fatal, as the RGB upload test checks with
    // FORMAT_RGB565.
    EXPECT_EQ(MXGetTextureFormatGL(FORMAT_RGB565).m_uInternalFormat, 0u);
    EXPECT_EQ(MXGetTextureFormatGL(FORMAT_A2R10G10B10).m_uInternalFormat, 0u);
}

TEST_F(RenderInterfaceTest, RGBUploadWidensToOpaqueRGBA)
{
    MXTextureDesc desc;
    desc.m_eFormat = FORMAT_RGBA;
    desc.m_ulWidth = 3;
    desc.m_ulHeight = 5;
    MXTexture texture(desc, "dynamic");
    std::vector<uint8_t> rgb(3 * 3 * 5);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i);
    // The source rows are 3 texels x 3 bytes = 9 bytes, which is no multiple of 4, so any
    // assumption about row alignment would shift the later rows. The 45 ascending bytes make such
    // a shift visible.
    texture.UploadMipData(0, rgb.data(), 9, FORMAT_RGB);
    std::vector<uint8_t> rgba(4 * 3 * 5);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture.GetResource(), 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(rgba.size()),
                      rgba.data());
    // Mismatches are counted and checked once, so a broken conversion gives one failure instead of
    // up to 60.
    int wrong = 0;
    for (size_t texel = 0; texel < 15; ++texel)
    {
        for (size_t c = 0; c < 3; ++c)
            wrong += rgba[4 * texel + c] != rgb[3 * texel + c];
        wrong += rgba[4 * texel + 3] != 255;
    }
    EXPECT_EQ(wrong, 0);

    // Same format: rows copied as given.
    const uint8_t red[4 * 3 * 5] = {255, 0, 0, 7};
    texture.UploadMipData(0, red, 12, MXTextureSource::kKeepFormat);
    glGetTextureImage(texture.GetResource(), 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(rgba.size()),
                      rgba.data());
    EXPECT_EQ(rgba[3], 7);

    MXTextureDesc compressed = desc;
    compressed.m_eFormat = FORMAT_DXT1;
    compressed.m_ulWidth = 4;
    compressed.m_ulHeight = 4;
    MXTexture dxt(compressed, "dxt");
    // A DXT texture takes only data that is already compressed, so asking for a conversion from
    // RGB is fatal.
    ExpectFatal([&] { dxt.UploadMipData(0, rgb.data(), 12, FORMAT_RGB); },
                "Realtime compression of DXT textures not supported 'dxt'");
    // The copy of the description adds the initial data that an immutable texture needs, so
    // construction succeeds and the later upload is what fails.
    MXTextureDesc fixedDesc = desc;
    fixedDesc.m_bImmutable = true;
    fixedDesc.m_pData = red;
    MXTexture fixed(fixedDesc, "fixed");
    ExpectFatal([&] { fixed.UploadMipData(0, red, 12, MXTextureSource::kKeepFormat); },
                "Tried to upload mipmap data to texture 'fixed', but texture was flagged as immutable");
    MXTextureDesc wrongFormat = desc;
    wrongFormat.m_eFormat = FORMAT_RGB565;
    ExpectFatal([&] { MXTexture texture565(wrongFormat, "565"); }, "Wrong texture format FORMAT_RGB565");
}

TEST_F(RenderInterfaceTest, D24S8IsADepthTargetAndASampledTexture)
{
    auto colour = Target(8, 8);
    MXTextureDesc desc;
    desc.m_eFormat = FORMAT_D24S8;
    desc.m_ulWidth = 8;
    desc.m_ulHeight = 8;
    MXRenderBuffer depth(desc, "depth");
    EXPECT_TRUE(depth.HasDepthStencilView());
    EXPECT_FALSE(depth.HasRenderTargetView());
    EXPECT_NE(depth.GetShaderResourceView(), 0u);

    // Depth target: a quad at 0.25 writes its depth.
    MXRefPtr<MXCompiledShaderPass> writes = CookedPass("writes_depth");
    // The pass gets a default depth state in place of the one from CookedPass, so that the quad is
    // written to the depth buffer. It has to be set before Compile, which takes the pass as input.
    writes->m_DepthStencil = MXStateGroupDepthStencil();
    auto writePass = Compile(writes.get());
    auto quad = Quad(FullQuad(1, 0, 0, 1, 0.25f));
    m_pInterface->SetRenderTarget(0, colour.get(), false);
    m_pInterface->SetDepthBuffer(&depth, true);
    // Depth is cleared to 1.0, so a value of 0.25 read later can only come from the quad.
    m_pInterface->Clear(0x10 | MXRenderInterface::kClearDepth, std::array<uint8_t, 4>{0, 0, 0, 255}.data(),
                        1.0f, 0);
    DrawQuad(writePass.get(), quad.get());

    // Sampled: unbind it as a target and read it as depth in a pixel shader.
    m_pInterface->SetDepthBuffer(nullptr, true);
    auto readPass = Compile(CookedPass("reads_depth", kColorVertexShader, kDepthToGreyPixelShader).get());
    m_pInterface->SetShaderPass(readPass.get());
    m_pInterface->SetTexture(0, &depth);
    DrawQuad(readPass.get(), quad.get());
    const tPixel p = ReadPixels(*colour)[0];
    // 0.25 x 255 = 63.75, which rounds to 64. The tolerance of 1 covers the rounding of the 24-bit
    // depth value and of the colour target.
    EXPECT_NEAR(p[0], 64, 1) << "depth 0.25 read back as grey";
}

// A render target holds no device storage until a pass first uses it; whatever that use is, it then sees the
// same texels as a target made with its storage: zeros until something is drawn.
TEST_F(RenderInterfaceTest, ARenderTargetGetsItsStorageAtItsFirstUseAndHoldsWhatAnEagerOneWould)
{
    constexpr tPixel kZero = {0, 0, 0, 0};
    constexpr tPixel kBlue = {0, 0, 255, 255};
    constexpr tPixel kGreen = {0, 255, 0, 255};
    constexpr tPixel kRed = {255, 0, 0, 255};
    auto colourPass = Compile(CookedPass("colour").get());
    auto copyPass = Compile(CookedPass("copies", kColorVertexShader, kTexelCopyPixelShader).get());
    auto redQuad = Quad(FullQuad(1, 0, 0, 1));
    // This target is never used in any case below. It shows at the end that storage is made for
    // the target in use and not for all that are waiting.
    auto bystander = Target(8, 8, FORMAT_RGBA, "bystander");

    // One way to use a target for the first time, with the first texel expected afterwards in the
    // fresh target and in a second one that was cleared to green. Checking both also shows the
    // direction of the copies, since CopyTexture takes the source first and the destination
    // second.
    struct tUse
    {
        const char* m_szName;
        std::function<void(MXRenderBuffer& fresh, MXRenderBuffer& other)> m_Use;
        tPixel m_Fresh; // the fresh target's texels after the use
        tPixel m_Other; // the other target's, which held green before
    };
    const tUse uses[] = {
        {"drawn into",
         [&](MXRenderBuffer& fresh, MXRenderBuffer&)
         {
             m_pInterface->SetRenderTarget(0, &fresh, true);
             DrawQuad(colourPass.get(), redQuad.get());
         },
         kRed, kGreen},
        {"cleared",
         [&](MXRenderBuffer& fresh, MXRenderBuffer&)
         {
             m_pInterface->SetRenderTarget(0, &fresh, true);
             ClearColor(1, kBlue);
         },
         kBlue, kGreen},
        {"sampled",
         [&](MXRenderBuffer& fresh, MXRenderBuffer& other)
         {
             // The fresh target is read while the other is drawn to, so its zeros, alpha included,
             // replace the green. Unit 0 is emptied afterwards because the fresh target goes away
             // at the end of the loop step.
             m_pInterface->SetRenderTarget(0, &other, true);
             m_pInterface->SetTexture(0, &fresh);
             DrawQuad(copyPass.get(), redQuad.get());
             m_pInterface->SetTexture(0, nullptr);
         },
         kZero, kZero},
        {"copied from",
         [&](MXRenderBuffer& fresh, MXRenderBuffer& other)
         { m_pInterface->CopyTexture(&fresh, &other, nullptr, nullptr); },
         kZero, kZero},
        {"copied into",
         [&](MXRenderBuffer& fresh, MXRenderBuffer& other)
         { m_pInterface->CopyTexture(&other, &fresh, nullptr, nullptr); },
         kGreen, kGreen},
        {"read back", [](MXRenderBuffer& fresh, MXRenderBuffer&) { static_cast<void>(ReadPixels(fresh)); },
         kZero, kGreen},
    };
    for (const tUse& use : uses)
    {
        SCOPED_TRACE(use.m_szName);
        auto other = Target(8, 8, FORMAT_RGBA, "other");
        m_pInterface->SetRenderTarget(0, other.get(), true);
        ClearColor(1, kGreen);
        // Created after the other target has been bound and cleared, so that those calls cannot be
        // its first use. The check that follows confirms that creation alone makes no storage.
        auto fresh = Target(8, 8, FORMAT_RGBA, "fresh");
        EXPECT_FALSE(fresh->HasDeviceStorage());
        use.m_Use(*fresh, *other);
        // This has to be asked before ReadPixels, since reading back is itself a first use and
        // would make the storage.
        EXPECT_TRUE(fresh->HasDeviceStorage());
        EXPECT_EQ(ReadPixels(*fresh)[0], use.m_Fresh);
        EXPECT_EQ(ReadPixels(*other)[0], use.m_Other);
        // Unbinds the targets before both go out of scope at the end of this step.
        m_pInterface->ResetRenderTargets();
    }
    EXPECT_FALSE(bystander->HasDeviceStorage()) << "the other targets' uses make none for it";

    // A depth target, made when first bound as the depth buffer and cleared there.
    auto depth = Target(8, 8, FORMAT_D24S8, "depth");
    EXPECT_FALSE(depth->HasDeviceStorage());
    auto colour = Target(8, 8);
    m_pInterface->SetRenderTarget(0, colour.get(), false);
    m_pInterface->SetDepthBuffer(depth.get(), true);
    // Here the clear is what gives the depth target its content. As no quad writes depth in this
    // part, the grey of 64 can only come from the cleared 0.25.
    m_pInterface->Clear(MXRenderInterface::kClearDepth, kZero.data(), 0.25f, 0);
    EXPECT_TRUE(depth->HasDeviceStorage());
    m_pInterface->SetDepthBuffer(nullptr, true);
    m_pInterface->SetTexture(0, depth.get());
    // The compiled pass is a temporary that lives until the end of this statement, which is long
    // enough for the draw.
    DrawQuad(Compile(CookedPass("reads_depth", kColorVertexShader, kDepthToGreyPixelShader).get()).get(),
             redQuad.get());
    EXPECT_NEAR(ReadPixels(*colour)[0][0], 64, 1) << "the cleared depth read back as grey";

    // A target the CPU fills: its first upload makes the storage it goes into.
    MXRenderTargetDesc desc;
    desc.m_strName = "cpu";
    desc.m_ulWidth = 2;
    desc.m_ulHeight = 2;
    desc.m_bUpdatedFromCPU = true;
    // The flag for CPU updates makes CreateTexture return a plain MXTexture, so the cast goes to
    // that type and not to MXRenderBuffer.
    std::unique_ptr<MXTexture> filled(static_cast<MXTexture*>(m_pInterface->CreateTexture(desc)));
    EXPECT_FALSE(filled->HasDeviceStorage());
    const std::array<tPixel, 4> texels = {kRed, kGreen, kBlue, kRed};
    // A row is 2 texels x 4 bytes = 8 bytes. Texel 2 is the first of the second row, so reading
    // blue there also shows that the pitch was respected.
    filled->UploadMipData(0, texels.data(), 8, MXTextureSource::kKeepFormat);
    EXPECT_TRUE(filled->HasDeviceStorage());
    EXPECT_EQ(ReadPixels(*filled)[2], kBlue);
}

// The mip count comes from the cooked file: past the 32nd a mip's size cannot be computed by shifting.
TEST_F(RenderInterfaceTest, CookedTextureWithMoreMipsThanASideHasBitsIsRefusedByTheDevice)
{
    MXProjectData_Core_Raw_Texture description;
    description.m_eFormat = FORMAT_RGBA;
    description.m_ulWidth = 4;
    description.m_ulHeight = 4;
    MXProjectData_Core_Raw_Texture_Payload payload;
    payload.m_aLevels.resize(1);
    // A 4x4 texture has only 3 mips, and this one claims 40. Shifting a 32-bit side by 32 or more
    // is undefined in C++, so the count has to be handled before a size is computed from it. Skip
    // 35 is below 40 and thus passes the comparison with the mip count, though it is itself too
    // large for a shift.
    for (uint32_t m = 0; m < 40; ++m)
        payload.m_aLevels[0].m_aMips.emplace_back().m_aPixelData.resize(64);
    // Also with a mip skip that only so many mips let through.
    for (const uint32_t skip : {0u, 35u})
    {
        MXTextureQuality::SetTextureMipSkip(skip);
        // A new log for each skip keeps the expected count at one message per texture. It has to
        // exist before the texture, whose constructor writes the message.
        MXTestLogInterface log;
        MXTexture texture(description, &payload, "deep");
        EXPECT_EQ(texture.GetShaderResourceView(), 0u) << "skip " << skip;
        EXPECT_EQ(log.Count("Failed to create texture 'deep'"), 1) << "skip " << skip;
    }
    MXTextureQuality::SetTextureMipSkip(0);
}

TEST_F(RenderInterfaceTest, CookedTextureWithoutPayloadWarnsAndDrawsBlack)
{
    MXProjectData_Core_Raw_Texture description;
    description.m_eFormat = FORMAT_RGBA;
    description.m_ulWidth = 4;
    description.m_ulHeight = 4;
    MXTestLogInterface log;
    // A null payload is not fatal: the constructor warns once and leaves an object without a view,
    // which can still be bound.
    MXTexture texture(description, nullptr, "old");
    EXPECT_EQ(
        log.Count("Payload resource not found for resource 'old' - possibly caused by trying to use too old "
                  "raw files"),
        1);
    EXPECT_FALSE(texture.IsValid());
    EXPECT_EQ(texture.GetShaderResourceView(), 0u);

    auto colour = Target(8, 8);
    m_pInterface->SetRenderTarget(0, colour.get(), true);
    // The target starts white, so the black checked at the end has to come from the draw. The
    // shader writes alpha as 1.0 itself, which leaves the colour as the part that depends on the
    // missing texture.
    ClearColor(1, {255, 255, 255, 255});
    auto pass = Compile(CookedPass("sample", kColorVertexShader, R"(#version 450
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(texture(diffuse, vec2(0.5)).rgb, 1.0); }
)")
                            .get());
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->SetTexture(0, &texture);
    auto quad = Quad(FullQuad(1, 1, 1, 1));
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(ReadPixels(*colour)[0], (tPixel{0, 0, 0, 255}));
}

TEST_F(RenderInterfaceTest, TextureMadeOnALoaderThreadSamplesOnTheRenderThreadAfterItsFence)
{
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = 0;
        texels[i + 1] = 200;
        texels[i + 2] = 0;
        texels[i + 3] = 255;
    }
    MXProjectData_Core_Raw_Texture description;
    description.m_eFormat = FORMAT_RGBA;
    description.m_ulWidth = 4;
    description.m_ulHeight = 4;
    MXProjectData_Core_Raw_Texture_Payload payload;
    payload.m_aLevels.resize(1);
    SetBytes(payload.m_aLevels[0].m_aMips.emplace_back().m_aPixelData, texels);
    // The loader thread writes these two variables and the test reads them only after join, which
    // orders the accesses, so no lock is needed.
    std::unique_ptr<MXTexture> texture;
    bool current = false;
    // The loader contexts have to exist before the thread starts, because the scope object inside
    // the thread makes one of them current.
    MXGLDevice::GetInstance()->CreateLoaderContexts();
    std::thread loader(
        [&]
        {
            MXGLLoaderContextScope scope;
            current = scope.IsCurrent();
            // Without a context no GL call may be made on this thread, so it leaves early. The
            // result is carried out in a flag because an ASSERT here would only leave the lambda
            // and not end the test.
            if (!current)
                return;
            texture = std::make_unique<MXTexture>(description, &payload, "loaded");
            // Waits until the GPU has finished the upload while the loader context is still
            // current. Without the wait the render thread could sample the shared texture before
            // its texels have arrived. The scope ends after this line and releases the context.
            MXGLDevice::FenceAndWait();
        });
    loader.join();
    ASSERT_TRUE(current);
    ASSERT_TRUE(texture->IsValid());

    auto colour = Target(4, 4);
    m_pInterface->SetRenderTarget(0, colour.get(), true);
    auto pass = Compile(CookedPass("sample", kColorVertexShader, R"(#version 450
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vec2(0.5)); }
)")
                            .get());
    m_pInterface->SetShaderPass(pass.get());
    m_pInterface->SetTexture(0, texture.get());
    auto quad = Quad(FullQuad(1, 1, 1, 1));
    DrawQuad(pass.get(), quad.get());
    EXPECT_EQ(ReadPixels(*colour)[0], (tPixel{0, 200, 0, 255}));
}

namespace
{
// A 72x27 DXT1 with its 7 mips (18x7, 9x4, 5x2, 3x1 and three single blocks), each mip filled with its
// own number.
struct tOddDXT1
{
    // Block counts are columns times rows, each rounded up: 72x27 gives 18 x 7 = 126, and mip 1 at
    // 36x13 gives 9 x 4 = 36. With 8 bytes per block, mip 0 takes 1008 bytes. The mark is taken
    // before the mip is added, so the mips are filled with 1 to 7.
    tOddDXT1()
    {
        m_Description.m_eFormat = FORMAT_DXT1;
        m_Description.m_ulWidth = 72;
        m_Description.m_ulHeight = 27;
        m_Payload.m_aLevels.resize(1);
        for (uint32_t blocks : {126u, 36u, 10u, 3u, 1u, 1u, 1u})
        {
            const uint8_t mark = static_cast<uint8_t>(m_aMips.size() + 1);
            m_aMips.emplace_back(blocks * 8u, mark);
            SetBytes(m_Payload.m_aLevels[0].m_aMips.emplace_back().m_aPixelData, m_aMips.back());
        }
    }
    MXProjectData_Core_Raw_Texture m_Description;
    MXProjectData_Core_Raw_Texture_Payload m_Payload;
    std::vector<std::vector<uint8_t>> m_aMips;
};
} // namespace

// Every mip reaches the device whole; a mip one block row short (27 rows counted as 6 block rows) is
// refused before anything is uploaded, not drawn half-filled.
TEST_F(RenderInterfaceTest, CookedDXT1WithSidesNotMultiplesOfFourUploadsWholeBlocks)
{
    tOddDXT1 odd;
    {
        MXTestLogInterface log;
        MXTexture texture(odd.m_Description, &odd.m_Payload, "odd");
        // The rest of the block reads from the texture by name, so the test stops here if there is
        // none.
        ASSERT_TRUE(texture.IsValid());
        ASSERT_NE(texture.GetShaderResourceView(), 0u);
        EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0);
        for (uint32_t mip = 0; mip < odd.m_aMips.size(); ++mip)
        {
            std::vector<uint8_t> bytes(odd.m_aMips[mip].size());
            glGetCompressedTextureImage(texture.GetResource(), static_cast<GLint>(mip),
                                        static_cast<GLsizei>(bytes.size()), bytes.data());
            EXPECT_EQ(bytes, odd.m_aMips[mip]) << "mip " << mip;
        }
    }
    // Cuts mip 0 down to 6 block rows, 18 x 6 x 8 = 864 bytes, while 7 rows need 1008. Both
    // numbers appear in the expected message. The copy in m_aMips keeps its full size.
    odd.m_Payload.m_aLevels[0].m_aMips[0].m_aPixelData.resize(18 * 6 * 8);
    MXTestLogInterface log;
    MXTexture shortTexture(odd.m_Description, &odd.m_Payload, "short");
    EXPECT_FALSE(shortTexture.IsValid());
    EXPECT_EQ(shortTexture.GetShaderResourceView(), 0u);
    EXPECT_EQ(log.Count("Texture 'short' holds 864 bytes for mip 0 of level 0, which needs 1008"), 1);
}

// The device refusing an upload (here: a pixel-unpack buffer left bound makes every upload read past it)
// refuses the texture with a warning instead of drawing what half arrived.
TEST_F(RenderInterfaceTest, AnUploadTheDeviceRefusesRefusesTheTexture)
{
    tOddDXT1 odd;
    MXProjectData_Core_Raw_Texture rgba;
    rgba.m_eFormat = FORMAT_RGBA;
    rgba.m_ulWidth = 4;
    rgba.m_ulHeight = 4;
    MXProjectData_Core_Raw_Texture_Payload rgbaPayload;
    rgbaPayload.m_aLevels.resize(1);
    SetBytes(rgbaPayload.m_aLevels[0].m_aMips.emplace_back().m_aPixelData, std::vector<uint8_t>(64, 0x7F));

    // While a buffer is bound here, GL takes the data pointer of an upload as an offset into that
    // buffer. An address is far beyond its 4 bytes, so the upload fails with a GL error. The
    // binding is state of the context and is undone at the end, or uploads of later tests would
    // fail too.
    GLuint unpack = 0;
    glCreateBuffers(1, &unpack);
    glNamedBufferStorage(unpack, 4, nullptr, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    // One plain and one block-compressed texture, because GL has separate upload calls for the two
    // and the error has to be noticed after either.
    const std::pair<MXProjectData_Core_Raw_Texture*, MXProjectData_Core_Raw_Texture_Payload*> cases[] = {
        {&rgba, &rgbaPayload}, {&odd.m_Description, &odd.m_Payload}};
    for (const auto& [description, payload] : cases)
    {
        MXTestLogInterface log;
        MXTexture texture(*description, payload, "refused");
        EXPECT_FALSE(texture.IsValid());
        // The name is 0 as well as the view, so the refused texture keeps no GL object behind.
        EXPECT_EQ(texture.GetResource(), 0u);
        EXPECT_EQ(texture.GetShaderResourceView(), 0u);
        EXPECT_EQ(log.Count("Failed to upload texture 'refused'"), 1);
    }
    // A run-time texture's later upload keeps the texture and says so.
    MXTextureDesc desc;
    desc.m_ulWidth = 4;
    desc.m_ulHeight = 4;
    // Made without data, so creation uploads nothing and succeeds although the unpack buffer is
    // still bound. Only the later upload fails, and the texture keeps its name, as the last check
    // of the test shows.
    MXTexture dynamic(desc, "dynamic");
    {
        MXTestLogInterface log;
        const std::vector<uint8_t> texels(64, 0x10);
        dynamic.UploadMipData(0, texels.data(), 16, MXTextureSource::kKeepFormat);
        EXPECT_EQ(log.Count("Failed to upload mip 0 of texture 'dynamic'"), 1);
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &unpack);
    EXPECT_NE(dynamic.GetResource(), 0u);
}

// A fence GL does not know is said at once, not waited for until the bound; nothing is finished in its
// place (a finish is a wait inside the driver without a bound).
TEST_F(RenderInterfaceTest, AFenceWaitThatFailsIsSaidAtOnce)
{
    MXTestLogInterface log;
    int notAFence = 0;
    // The address of a local integer is no sync object, and null is none either. The bound is in
    // nanoseconds and amounts to one hour, so waiting it out would make the test hang. Each call
    // has to return Failed and warn once, which gives the count of 2.
    EXPECT_EQ(MXGLDevice::WaitForFence(&notAFence, 3'600'000'000'000ull), MXGLDevice::eFenceWait::Failed);
    EXPECT_EQ(MXGLDevice::WaitForFence(nullptr, 3'600'000'000'000ull), MXGLDevice::eFenceWait::Failed);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "GL fence wait failed: not a fence of this context"), 2);
    // A real fence still works after the failed waits.
    EXPECT_TRUE(MXGLDevice::FenceAndWait());
}

// The last reference to a mesh's buffers or a texture may go on a loader thread without a GL context: the
// names are handed to the device's thread and deleted at its next frame, not leaked.
TEST_F(RenderInterfaceTest, BuffersAndTexturesFreedWithoutAContextAreDeletedAtTheNextFrame)
{
    MXTextureDesc desc;
    desc.m_ulWidth = 4;
    desc.m_ulHeight = 4;
    auto* texture = new MXTexture(desc, "handed");
    // This reference is the one that Release gives up on the other thread, which destroys the
    // texture there.
    texture->AddRef();
    // The GL names are noted now, since the objects that hold them are gone when the names are
    // checked.
    const GLuint textureName = texture->GetResource();
    const std::array<tColorVertex, 4> quad = FullQuad(1, 0, 0, 1);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    auto* vertices =
        m_pInterface->CreateVertexBuffer(ColorVertexDeclaration(), 4, quad.data(), true, "handed", 1);
    auto* index = m_pInterface->CreateIndexBuffer(6, 2, indices, true, "handed", 1, 0);
    const GLuint vertexName = static_cast<MXVertexBuffer*>(vertices)->GetBuffer();
    const GLuint indexName = static_cast<MXIndexBuffer*>(index)->GetBuffer();
    // The new thread has no current GL context, so the destructors cannot delete anything in GL
    // themselves. Joining at once makes sure that all three objects are destroyed before the
    // checks below.
    std::thread(
        [&]
        {
            delete vertices;
            delete index;
            texture->Release();
        })
        .join();
    EXPECT_TRUE(glIsBuffer(vertexName)) << "still there until the device's thread takes it";
    EXPECT_TRUE(glIsTexture(textureName));
    // The frame runs on the thread that owns the device context, where the names handed over can
    // be deleted.
    m_pInterface->BeginFrame();
    m_pInterface->EndFrame();
    EXPECT_FALSE(glIsBuffer(vertexName));
    EXPECT_FALSE(glIsBuffer(indexName));
    EXPECT_FALSE(glIsTexture(textureName));
    // Nothing may be left in the queue after the frame. A count above 0 would mean that some names
    // had not been taken at the frame.
    EXPECT_EQ(MXGLDevice::GetInstance()->DeleteHandedOverObjects(), 0u);
}
