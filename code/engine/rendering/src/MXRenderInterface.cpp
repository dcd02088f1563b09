#include "Rendering/MXRenderInterface.h"

#include "Rendering/MXRenderCamera.h"

namespace
{
// Frame-buffer registers the base writes.
constexpr uint32_t kRegProjection = 0;
constexpr uint32_t kRegView = 4;
constexpr uint32_t kRegInverseView = 8;
constexpr uint32_t kRegDepthRange = 12;
constexpr uint32_t kRegCameraPosition = 17;
constexpr uint32_t kRegFogRange = 19;
constexpr uint32_t kRegFrameColor = 21;
constexpr uint32_t kRegAmbientFading = 23;
constexpr uint32_t kRegLightDirection = 24;
constexpr uint32_t kRegLightColor = 25;
constexpr uint32_t kRegWorld = 8; // object buffer

MXVector4 Range(float fStart, float fEnd)
{
    return {fStart, fEnd, 1.0f / (fEnd - fStart), 0.0f};
}
} // namespace

MXRenderInterface::MXRenderInterface() = default;

void MXRenderInterface::SetTexture(uint32_t ulSlot, MXTextureSource* pTexture)
{
    SetTextures(ulSlot, &pTexture, 1);
}

void MXRenderInterface::SetVertexTexture(uint32_t ulSlot, MXTextureSource* pTexture)
{
    SetVertexTextures(ulSlot, &pTexture, 1);
}

void MXRenderInterface::SetGeometryTexture(uint32_t ulSlot, MXTextureSource* pTexture)
{
    SetGeometryTextures(ulSlot, &pTexture, 1);
}

void MXRenderInterface::SetCamera(MXRenderCamera& camera)
{
    MXVector3 position;
    camera.GetPosition(position);
    const MXVector4 cameraPosition(position, 1.0f);
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegCameraPosition, &cameraPosition, 1);
    MXMatrix4x4 m;
    camera.GetViewMatrix(m);
    SetViewMatrix(m);
    camera.GetProjectionMatrix(m);
    SetProjectionMatrix(m);
    float fNear = 0.0f;
    float fFar = 0.0f;
    camera.GetNearFar(fNear, fFar);
    const MXVector4 depth(fNear, fFar, 1.0f / (fFar - fNear), fFar - fNear);
    SetVertexShaderConstantF(g_GlobalConstantBufferFrame, kRegDepthRange, &depth, 1);
}

void MXRenderInterface::SetProjectionMatrix(const MXMatrix4x4& m)
{
    m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION] = false;
    m_amMatrices[MATRIX_PROJECTION] = m;
    m_abCurrent[MATRIX_PROJECTION] = true;
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegProjection, &m, 4);
}

void MXRenderInterface::SetViewMatrix(const MXMatrix4x4& m)
{
    m_abCurrent[MATRIX_WORLD_VIEW] = false;
    m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION] = false;
    m_amMatrices[MATRIX_VIEW] = m;
    m_amMatrices[MATRIX_INVERSE_VIEW] = m;
    m_amMatrices[MATRIX_INVERSE_VIEW].InvertOrthonormal();
    m_abCurrent[MATRIX_VIEW] = true;
    m_abCurrent[MATRIX_INVERSE_VIEW] = true;
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegView, &m_amMatrices[MATRIX_VIEW], 4);
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegInverseView, &m_amMatrices[MATRIX_INVERSE_VIEW], 4);
}

void MXRenderInterface::SetInverseViewMatrix(const MXMatrix4x4& m)
{
    m_amMatrices[MATRIX_INVERSE_VIEW] = m;
    m_abCurrent[MATRIX_INVERSE_VIEW] = true;
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegInverseView, &m, 4);
}

void MXRenderInterface::SetWorldMatrix(const MXMatrix4x4& m)
{
    m_abCurrent[MATRIX_WORLD_VIEW] = false;
    m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION] = false;
    m_amMatrices[MATRIX_WORLD] = m;
    m_abCurrent[MATRIX_WORLD] = true;
    SetShaderConstantF(g_GlobalConstantBufferObject, kRegWorld, &m, 4);
}

void MXRenderInterface::InvalidateMatrices()
{
    for (bool& current : m_abCurrent)
        current = false;
}

void MXRenderInterface::SetLightDirection(float fX, float fY, float fZ)
{
    m_vLightDirection = {fX, fY, fZ, 0.0f};
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegLightDirection, &m_vLightDirection, 1);
}

void MXRenderInterface::SetLightColor(const MXVector4& v)
{
    m_vLightColor = v;
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegLightColor, &v, 1);
}

void MXRenderInterface::SetFrameColor(const MXVector4& v)
{
    m_vFrameColor = v;
    SetPixelShaderConstantF(g_GlobalConstantBufferFrame, kRegFrameColor, &v, 1);
}

void MXRenderInterface::SetFogRange(float fStart, float fEnd)
{
    const MXVector4 range = Range(fStart, fEnd);
    SetVertexShaderConstantF(g_GlobalConstantBufferFrame, kRegFogRange, &range, 1);
}

void MXRenderInterface::SetAmbientFadingRange(float fStart, float fEnd)
{
    const MXVector4 range = Range(fStart, fEnd);
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegAmbientFading, &range, 1);
}

void MXRenderInterface::ClearAllTextures()
{
    MXTextureSource* none[kTextureSlots] = {};
    SetVertexTextures(0, none, kTextureSlots);
    SetTextures(0, none, kTextureSlots);
    SetGeometryTextures(0, none, kTextureSlots);
}
