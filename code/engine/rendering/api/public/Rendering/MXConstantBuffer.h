// CPU images of shader constant buffers, laid out as 1,024 registers of 16 bytes (a parameter at byte
// offset o lives in register o / 16), and compiled techniques: named lists of compiled passes that keep
// their identity when a shader is re-bound.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXRefCounter.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderInterface.h"

#include <cstdint>
#include <string>
#include <vector>

template <> struct MXEnumDeclaration<MXRenderInterface::tConstantBufferType>
{
    static constexpr int32_t kCount = MXRenderInterface::kConstantBufferTypeCount;
    static void Declare(MXEnumConverterBase& table);
};

struct MXConstantBufferBuilder
{
    static constexpr int32_t kRegisterCount = 1024;

    struct tRegister
    {
        uint32_t m_aulValues[4];
    };

    // An empty builder for the buffer type: no register written, all registers zero.
    explicit MXConstantBufferBuilder(int32_t iBufferType = 0);

    // Writes the named parameter of the pass's layout for the buffer type into its register; returns the
    // register, or -1 (nothing written) when the layout has no such parameter. A null pass is fatal.
    int32_t SearchAndAddParameter(const MXCompiledShaderPass* pLayoutSource, int32_t iBufferType,
                                  const char* szName, const void* pValues, int32_t iRegisterCount);
    // Copies iCount registers of 16 bytes from pValues (when given) into the registers from iIndex on and
    // grows the written range. An index outside 0..1023 or a range past register 1024 is fatal.
    void InternalSetParameter(int32_t iIndex, const void* pValues, int32_t iCount);

    bool HasWritten() const { return m_iFirstRegister < m_iEndRegister; }

    int32_t m_iBufferType;
    int32_t m_iFirstRegister = kRegisterCount; // lowest written
    int32_t m_iEndRegister = 0;                // one past the highest written
    tRegister m_aRegisters[kRegisterCount];
    uint8_t m_aucWritten[kRegisterCount]; // 0xFF for each written register
};

class MXCompiledTechnique : public MXRefCounter
{
public:
    ~MXCompiledTechnique() override = default;
    virtual uint32_t GetPassCount() const = 0;
    // The index must be below the pass count.
    virtual MXCompiledShaderPass* GetPass(uint32_t ulIndex) const = 0;
    virtual const char* GetName() const = 0;
    // Takes over the other technique's passes in place, so holders of this technique see them.
    virtual bool UpdateFrom(const MXCompiledTechnique& other) = 0;
};

class MXCompiledTechniqueImpl final : public MXCompiledTechnique
{
public:
    // A technique of one pass, named like the pass.
    explicit MXCompiledTechniqueImpl(MXCompiledShaderPass* pPass);

    uint32_t GetPassCount() const override { return static_cast<uint32_t>(m_apPasses.size()); }
    MXCompiledShaderPass* GetPass(uint32_t ulIndex) const override;
    const char* GetName() const override { return m_strName.c_str(); }
    bool UpdateFrom(const MXCompiledTechnique& other) override;

private:
    std::string m_strName;
    std::vector<MXRefPtr<MXCompiledShaderPass>> m_apPasses;
};
