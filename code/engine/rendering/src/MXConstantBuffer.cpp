/*
 * Finds shader constants by name, gathers their values in a block of registers, and keeps the
 * passes of a compiled technique. SearchAndAddParameter asks a pass for the layout of a buffer,
 * gets an offset from FindEntry and gives the register index to InternalSetParameter. The builder
 * tracks both the range of registers asked for and which of them received values. A technique
 * starts with one pass and can later take over those of another technique.
 */
#include "Rendering/MXConstantBuffer.h"

#include "Foundation/MXError.h"

#include <cstring>
#include <strings.h>

void MXEnumDeclaration<MXRenderInterface::tConstantBufferType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(MXRenderInterface::g_GlobalConstantBufferFrame, "g_GlobalConstantBufferFrame");
    table.AddString(MXRenderInterface::g_GlobalConstantBufferObject, "g_GlobalConstantBufferObject");
    table.AddString(MXRenderInterface::g_ConstantBufferCustom, "g_ConstantBufferCustom");
    table.AddString(MXRenderInterface::g_ConstantBufferShape, "g_ConstantBufferShape");
    table.AddString(MXRenderInterface::g_GlobalConstantDynLight, "g_GlobalConstantDynLight");
    table.AddString(MXRenderInterface::g_ConstantBufferGame, "g_ConstantBufferGame");
    table.AddString(MXRenderInterface::g_GlobalConstantShadowData, "g_GlobalConstantShadowData");
    table.AddString(MXRenderInterface::g_ConstantBufferMaterial, "g_ConstantBufferMaterial");
    table.AddString(MXRenderInterface::g_GlobalSkinning, "g_GlobalSkinning");
    table.AddString(MXRenderInterface::g_GameLogicExposed, "g_GameLogicExposed");
}

int32_t MXConstantBufferDescriptor::FindEntry(const char* szName) const
{
    if (!szName)
        return -1;
    // Names are compared without regard to case and the first match wins, so a later entry
    // differing only in case is not found.
    for (const tEntry& entry : m_aRegister)
    {
        if (strcasecmp(entry.m_strName.c_str(), szName) == 0)
            return static_cast<int32_t>(entry.m_ulIndex);
    }
    return -1;
}

MXConstantBufferBuilder::MXConstantBufferBuilder(int32_t iBufferType) : m_iBufferType(iBufferType)
{
    std::memset(m_aRegisters, 0, sizeof(m_aRegisters));
    std::memset(m_aucWritten, 0, sizeof(m_aucWritten));
}

int32_t MXConstantBufferBuilder::SearchAndAddParameter(const MXCompiledShaderPass* pLayoutSource,
                                                       int32_t iBufferType, const char* szName,
                                                       const void* pValues, int32_t iRegisterCount)
{
    if (!pLayoutSource)
        MXFatalOn("Renderer", "Invalid parameter");
    const MXConstantBufferDescriptor* layout =
        iBufferType >= 0 ? pLayoutSource->GetConstantBufferDescriptor(static_cast<uint32_t>(iBufferType))
                         : nullptr;
    const int32_t offset = layout ? layout->FindEntry(szName) : -1;
    if (offset < 0)
        return -1;
    // Sixteen units of the layout's offset make one register, so an entry at offset 32 goes to
    // register 2.
    const int32_t index = offset / 16;
    InternalSetParameter(index, pValues, iRegisterCount);
    return index;
}

void MXConstantBufferBuilder::InternalSetParameter(int32_t iIndex, const void* pValues, int32_t iCount)
{
    // A negative index would write in front of the registers.
    if (iIndex < 0 || iIndex > kRegisterCount - 1)
        MXFatalOn("Renderer", "Invalid register index %i", iIndex);
    if (iCount < 0)
        MXFatalOn("Renderer", "Invalid register count %i", iCount);
    // Checked before the range grows, so a refused call leaves the builder as it was.
    if (iIndex + iCount > kRegisterCount)
        MXFatalOn("Renderer", "Too many registers specified!");
    // The range only grows and its end is exclusive: index 2 with count 3, then index 7 with count
    // 1, make it span at least 2 to 8, gap included.
    m_iFirstRegister = std::min(m_iFirstRegister, iIndex);
    m_iEndRegister = std::max(m_iEndRegister, iIndex + iCount);
    // With null values the range is still extended, but the registers keep their content and their
    // written marks.
    if (pValues && iCount > 0)
    {
        std::memcpy(&m_aRegisters[iIndex], pValues, static_cast<size_t>(iCount) * sizeof(tRegister));
        std::memset(&m_aucWritten[iIndex], 0xFF, static_cast<size_t>(iCount));
    }
}

MXCompiledTechniqueImpl::MXCompiledTechniqueImpl(MXCompiledShaderPass* pPass)
{
    MXCheck(pPass != nullptr, "A technique needs a compiled pass");
    m_strName = pPass->m_strName;
    m_apPasses.emplace_back(pPass);
}

MXCompiledShaderPass* MXCompiledTechniqueImpl::GetPass(uint32_t ulIndex) const
{
    MXCheck(ulIndex < m_apPasses.size(), "Pass %u of technique '%s' requested, it has %u", ulIndex,
            m_strName.c_str(), GetPassCount());
    return m_apPasses[ulIndex].get();
}

bool MXCompiledTechniqueImpl::UpdateFrom(const MXCompiledTechnique& other)
{
    const uint32_t otherCount = other.GetPassCount();
    // Where both sides have a pass, the content is copied into the existing object, so pointers
    // from GetPass stay valid and see the new state. Going from three passes to two updates two,
    // and the resize drops the third.
    const uint32_t shared = std::min(otherCount, GetPassCount());
    for (uint32_t i = 0; i < shared; ++i)
    {
        MXCompiledShaderPass* source = other.GetPass(i);
        if (m_apPasses[i] && source)
            m_apPasses[i]->CopyFrom(*source);
        else
            m_apPasses[i] = source;
    }
    // Places the other technique adds hold its passes: an empty place would be a null pass to draw with.
    m_apPasses.resize(otherCount);
    for (uint32_t i = shared; i < otherCount; ++i)
        m_apPasses[i] = other.GetPass(i);
    return true;
}
