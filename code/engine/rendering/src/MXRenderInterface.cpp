/*
 * Turns camera, matrix, light, fog and colour settings into writes to numbered shader registers,
 * and builds screen-space quads on top of them. The matrices are also kept in m_amMatrices, with
 * flags in m_abCurrent telling which are up to date; setting one clears the flags of the products
 * that depend on it. Quad drawing replaces the matrices for one draw and puts them back from
 * copies. Fullscreen quads leave out the rows declared hidden by SetHiddenRows, and the scissor
 * and the opaque copy use the same row calculation.
 */
#include "Rendering/MXRenderInterface.h"

#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXShaderSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Frame-buffer registers the base writes.
constexpr uint32_t kRegProjection = 0;
// A matrix fills four registers, so projection takes 0 to 3, view 4 to 7 and inverse view 8 to 11.
// Moving one means checking its neighbours.
constexpr uint32_t kRegView = 4;
constexpr uint32_t kRegInverseView = 8;
constexpr uint32_t kRegDepthRange = 12;
constexpr uint32_t kRegCameraPosition = 17;
constexpr uint32_t kRegFogRange = 19;
constexpr uint32_t kRegFrameColor = 21;
constexpr uint32_t kRegAmbientFading = 23;
constexpr uint32_t kRegLightDirection = 24;
constexpr uint32_t kRegLightColor = 25;
constexpr uint32_t kRegTime = 16;
constexpr uint32_t kRegFramePixelColor = 26;
// Object-buffer registers.
constexpr uint32_t kRegWorld = 8;
// The world matrix takes 8 to 11 before this. Object registers are numbered apart from the frame
// registers, so equal numbers in the two groups do not collide.
constexpr uint32_t kRegObjectVector = 12;
constexpr uint32_t kRegObjectPixelVector = 16;
// Six registers, 17 to 22, directly after the single pixel vector.
constexpr uint32_t kRegObjectPixelBlock = 17;

// Maps 0 to 255 onto 0 to 1 and keeps the channel order.
MXVector4 ColorFromBytes(const uint8_t aucColor[4])
{
    return {aucColor[0] / 255.0f, aucColor[1] / 255.0f, aucColor[2] / 255.0f, aucColor[3] / 255.0f};
}

// An empty range (start = end) has no slope: its reciprocal is 0 rather than infinite.
MXVector4 Range(float fStart, float fEnd)
{
    // The reciprocal saves the shader a division: 100 to 300 gives 0.005, so (distance - 100) *
    // 0.005 runs from 0 to 1 across the range.
    return {fStart, fEnd, fEnd != fStart ? 1.0f / (fEnd - fStart) : 0.0f, 0.0f};
}
} // namespace

MXRenderInterface::MXRenderInterface() = default;

void MXRenderInterface::SetTexture(uint32_t ulSlot, MXTextureSource* pTexture)
{
    // The array of one is the parameter itself, so the pointer to it is valid only during this
    // call.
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

// Sends the camera's position, matrices and depth range together with the current times. Nothing
// is tied to the camera afterwards: if it moves, this has to be called again.
void MXRenderInterface::SetCamera(MXRenderCamera& camera)
{
    // Resets only the remembered value; the object register keeps what was last written to it.
    m_vObjectVector = {-1.0f, -1.0f, -1.0f, 0.0f};
    m_ulInputLayoutKey = 0xFFFFFFFFu;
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
    // Near and far must differ here. For 5 and 20000 the last two entries are 1 / 19995 and 19995.
    const MXVector4 depth(fNear, fFar, 1.0f / (fFar - fNear), fFar - fNear);
    SetVertexShaderConstantF(g_GlobalConstantBufferFrame, kRegDepthRange, &depth, 1);
    const tTimeData* frameTime = MXTime::GetTimeData();
    const MXSimulationTime::tTimeData* simulationTime = MXSimulationTime::GetTimeData();
    // Before the time sources exist the shaders get 0 instead.
    const MXVector4 time(frameTime ? frameTime->m_fTotal : 0.0f,
                         simulationTime ? simulationTime->m_fTotal : 0.0f, 0.0f, 0.0f);
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegTime, &time, 1);
}

// Expands four rows of three to a full matrix. The last row holds the translation, so it gets 1 in
// the fourth column and the others 0.
void MXRenderInterface::SetWorldTransform(const float afRows[4][3])
{
    MXMatrix4x4 world;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 3; ++column)
            world.m_af[row][column] = afRows[row][column];
        world.m_af[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    SetWorldMatrix(world);
}

void MXRenderInterface::SetObjectVector(const MXVector4& v)
{
    m_vObjectVector = v;
    SetVertexShaderConstantF(g_GlobalConstantBufferObject, kRegObjectVector, &v, 1);
}

void MXRenderInterface::SetObjectPixelVector(const MXVector4& v)
{
    SetPixelShaderConstantF(g_GlobalConstantBufferObject, kRegObjectPixelVector, &v, 1);
}

void MXRenderInterface::SetObjectPixelBlock(const MXVector4 av[6])
{
    SetPixelShaderConstantF(g_GlobalConstantBufferObject, kRegObjectPixelBlock, av, 6);
}

void MXRenderInterface::SetFramePixelColor(const uint8_t aucColor[4])
{
    const MXVector4 colour = ColorFromBytes(aucColor);
    SetPixelShaderConstantF(g_GlobalConstantBufferFrame, kRegFramePixelColor, &colour, 1);
}

void MXRenderInterface::SetFrameColorFromBytes(const uint8_t aucColor[4])
{
    SetFrameColor(ColorFromBytes(aucColor));
}

void MXRenderInterface::SetFramePixelScalar(float fValue)
{
    const MXVector4 value(fValue, 0.0f, 0.0f, 0.0f);
    // This is the register number SetCamera uses for the times, here written through the pixel
    // shader setter.
    SetPixelShaderConstantF(g_GlobalConstantBufferFrame, kRegTime, &value, 1);
}

void MXRenderInterface::SetFogRangeWithValue(float fStart, float fEnd, uint32_t ulValue)
{
    // A range of 0 to 0 moves both ends to the largest float, beyond any distance in a scene, and
    // Range then gives a slope of 0. GetFogRange reports these replaced values, not the zeros
    // passed in.
    if (fStart == fEnd && fStart == 0.0f)
    {
        fStart = std::numeric_limits<float>::max();
        fEnd = std::numeric_limits<float>::max();
    }
    m_ulRangeValue = ulValue;
    SetFogRange(fStart, fEnd);
}

void MXRenderInterface::GetFogRange(float& fStart, float& fEnd, uint32_t& ulValue) const
{
    fStart = m_fFogStart;
    fEnd = m_fFogEnd;
    ulValue = m_ulRangeValue;
}

// Changing the override also empties the pixel texture slots, so textures have to be set again
// afterwards. Disabling stores 0, which makes enabling with the value 0 the same as disabling.
void MXRenderInterface::SetTextureOverride(bool bEnable, uint32_t ulValue)
{
    m_ulTextureOverride = bEnable ? ulValue : 0;
    MXTextureSource* none[kTextureSlots] = {};
    SetTextures(0, none, kTextureSlots);
}

void MXRenderInterface::SetProjectionMatrix(const MXMatrix4x4& m)
{
    // World times view does not contain the projection, so its flag is left as it is.
    m_abCurrent[MATRIX_WORLD_VIEW_PROJECTION] = false;
    m_amMatrices[MATRIX_PROJECTION] = m;
    m_abCurrent[MATRIX_PROJECTION] = true;
    SetShaderConstantF(g_GlobalConstantBufferFrame, kRegProjection, &m, 4);
}

// Also derives the inverse view, by a shortcut that is right only for a rotation plus a
// translation.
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

// Replaces the inverse alone, leaving the view matrix as it was. It has to follow SetViewMatrix,
// which would overwrite it.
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

// Clears the flags only; the stored matrices and the shader registers keep their values.
void MXRenderInterface::InvalidateMatrices()
{
    for (bool& current : m_abCurrent)
        current = false;
}

// The vector is passed on as given, without being normalised; w = 0 marks it as a direction.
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
    m_fFogStart = fStart;
    m_fFogEnd = fEnd;
    const MXVector4 range = Range(fStart, fEnd);
    SetVertexShaderConstantF(g_GlobalConstantBufferFrame, kRegFogRange, &range, 1);
}

// Unlike the fog range, this one is not remembered, only sent.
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

// Covers the shown rows of the viewport and trims the texture coordinates to match, so the picture
// is cut rather than squeezed. At a height of 1000 with a tenth hidden at both ends, rows 100 to
// 900 are drawn with v from 0.1 to 0.9.
void MXRenderInterface::DrawFullscreenQuad(MXTextureSource* pTexture, MXCompiledShaderPass* pPass,
                                           const uint8_t aucColor[4], MXTextureSource* const* ppSlotTextures,
                                           uint32_t ulSlotCount)
{
    MXRectI viewport{0, 0, 0, 0};
    float top = 0.0f;
    float bottom = 0.0f;
    if (!ViewportRows(viewport, top, bottom))
        return;
    const float width = static_cast<float>(viewport.x1 - viewport.x0);
    const float height = static_cast<float>(viewport.y1 - viewport.y0);
    DrawScreenQuad(pTexture, pPass, aucColor, {0.0f, top}, {width, bottom},
                   {0.0f, top / std::max(height, 1.0f)}, {1.0f, bottom / std::max(height, 1.0f)}, false, 0.0f,
                   ppSlotTextures, ulSlotCount);
}

// Gives the rows to draw, counted from the top of the area, and false when there are none. Rows
// are hidden only if the area's aspect is within 1 percent of the declared one, so areas of
// another shape are drawn in full.
bool MXRenderInterface::FullscreenRows(float fWidth, float fHeight, float& fTop, float& fBottom) const
{
    fTop = 0.0f;
    fBottom = fHeight;
    // Whole rows only, so the rows drawn are shaded exactly as in a quad over all of them.
    if ((m_fHiddenTop > 0.0f || m_fHiddenBottom > 0.0f) && fHeight > 0.0f &&
        std::fabs(fWidth / fHeight - m_fHiddenAspect) <= m_fHiddenAspect * 0.01f)
    {
        // Rounding goes outwards, so a partly hidden row is still drawn: shares of 0.13 at a
        // height of 1080 give 140.4 and 939.6, hence rows 140 to 940.
        fTop = std::floor(m_fHiddenTop * fHeight);
        fBottom = std::ceil((1.0f - m_fHiddenBottom) * fHeight);
    }
    return fBottom > fTop;
}

bool MXRenderInterface::ViewportRows(MXRectI& viewport, float& fTop, float& fBottom)
{
    GetViewports(&viewport, 1);
    return FullscreenRows(static_cast<float>(viewport.x1 - viewport.x0),
                          static_cast<float>(viewport.y1 - viewport.y0), fTop, fBottom);
}

void MXRenderInterface::ScissorToShownRows()
{
    MXRectI viewport{0, 0, 0, 0};
    float top = 0.0f;
    float bottom = 0.0f;
    // No rows to draw leave an empty rectangle.
    static_cast<void>(ViewportRows(viewport, top, bottom));
    // The rows count from the top of the viewport, while the scissor is set in target coordinates,
    // so the viewport's origin is added.
    SetScissor(viewport.x0, viewport.y0 + static_cast<int32_t>(top), viewport.x1,
               viewport.y0 + static_cast<int32_t>(bottom));
}

// Returns false when the copy cannot stand in for the quad, and true when it was made or no row is
// shown.
bool MXRenderInterface::CopyAsOpaqueFullscreenQuad(MXTextureSource* pSource, MXTextureSource* pTarget)
{
    if (!pSource || !pTarget)
        return false;
    // The pass reads the texel under each pixel: only a viewport over the whole target maps them one to one.
    MXRectI viewport{0, 0, 0, 0};
    GetViewports(&viewport, 1);
    const uint32_t width = pTarget->GetWidth();
    const uint32_t height = pTarget->GetHeight();
    if (viewport.x0 != 0 || viewport.y0 != 0 || viewport.x1 != static_cast<int32_t>(width) ||
        viewport.y1 != static_cast<int32_t>(height))
        return false;
    float top = 0.0f;
    float bottom = 0.0f;
    if (!FullscreenRows(static_cast<float>(width), static_cast<float>(height), top, bottom))
        return true; // the quad would draw no row either
    return CopyRowsOpaque(pSource, pTarget, static_cast<uint32_t>(top), static_cast<uint32_t>(bottom));
}

// The shares are parts of the height and must sum to less than 1, so something remains visible.
// One bad value resets the three together, which turns the hiding off.
void MXRenderInterface::SetHiddenRows(float fTopShare, float fBottomShare, float fAspect)
{
    // Anything odd draws every row: a hidden row too many would show stale pixels.
    const bool valid = std::isfinite(fTopShare) && std::isfinite(fBottomShare) && std::isfinite(fAspect) &&
                       fAspect > 0.0f && fTopShare >= 0.0f && fBottomShare >= 0.0f &&
                       fTopShare + fBottomShare < 1.0f;
    m_fHiddenTop = valid ? fTopShare : 0.0f;
    m_fHiddenBottom = valid ? fBottomShare : 0.0f;
    m_fHiddenAspect = valid ? fAspect : 0.0f;
}

MXCompiledShaderPass* MXRenderInterface::DefaultQuadPass()
{
    MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get();
    // Null without a shader system; DrawScreenQuad then draws nothing.
    return shaders ? shaders->FindShaderPass("MXInterface_Default") : nullptr;
}

// Draws a textured, coloured rectangle given in viewport pixels. The rotation is in radians about
// the rectangle's centre, and positive angles turn it clockwise on screen, because y points down.
// The view, projection and world matrices are put back afterwards; the shader pass, the vertex
// stream and the texture slots above 0 stay as set here.
void MXRenderInterface::DrawScreenQuad(MXTextureSource* pTexture, MXCompiledShaderPass* pPass,
                                       const uint8_t aucColor[4], const MXVector2& vTopLeft,
                                       const MXVector2& vBottomRight, const MXVector2& vUVTopLeft,
                                       const MXVector2& vUVBottomRight, bool bKeepPassTextures,
                                       float fRotation, MXTextureSource* const* ppSlotTextures,
                                       uint32_t ulSlotCount)
{
    if (!pPass)
        pPass = DefaultQuadPass();
    if (!pPass || !m_pQuadVertices)
        return;
    SetShaderPass(pPass);
    MXRectI viewport{0, 0, 0, 0};
    GetViewports(&viewport, 1);
    const float vw = static_cast<float>(viewport.x1 - viewport.x0);
    const float vh = static_cast<float>(viewport.y1 - viewport.y0);
    if (vw <= 0.0f || vh <= 0.0f)
        return;

    // Corners in strip order: top left, top right, bottom left, bottom right.
    const MXVector2 corners[4] = {
        vTopLeft, {vBottomRight.x, vTopLeft.y}, {vTopLeft.x, vBottomRight.y}, vBottomRight};
    const MXVector2 uvs[4] = {
        vUVTopLeft, {vUVBottomRight.x, vUVTopLeft.y}, {vUVTopLeft.x, vUVBottomRight.y}, vUVBottomRight};
    const MXVector2 centre = {(vTopLeft.x + vBottomRight.x) * 0.5f, (vTopLeft.y + vBottomRight.y) * 0.5f};
    const float c = std::cos(fRotation);
    const float s = std::sin(fRotation);
    auto* vertices = static_cast<float*>(m_pQuadVertices->LockData(this));
    if (vertices)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Rotation happens in pixels, so a square stays square on a wide viewport.
            float x = corners[i].x;
            float y = corners[i].y;
            if (fRotation != 0.0f)
            {
                const float dx = x - centre.x;
                const float dy = y - centre.y;
                x = centre.x + dx * c - dy * s;
                y = centre.y + dx * s + dy * c;
            }
            // Nine floats per corner: three for the position, two for the texture coordinates,
            // four for the colour. The vertex layout has to agree with this.
            float* v = vertices + 9 * i;
            // Pixels become clip coordinates from -1 to 1, with y flipped: in a viewport of 800 by
            // 600 the pixel (200, 150) becomes (-0.5, 0.5).
            v[0] = x / vw * 2.0f - 1.0f;
            v[1] = (1.0f - y / vh) * 2.0f - 1.0f;
            v[2] = 0.0f;
            v[3] = uvs[i].x;
            v[4] = uvs[i].y;
            for (int k = 0; k < 4; ++k)
                v[5 + k] = aucColor[k] / 255.0f;
        }
    }
    m_pQuadVertices->UnlockData(this);
    ResetVertexStreams();
    SetVertexBufferStreams(0, m_pQuadVertices, 0xFFFFFFFFu, 0);

    if (!bKeepPassTextures)
    {
        // One texture for each sampler of the pixel shader, up to the number of slots: the
        // caller's texture for that slot comes first, then the pass's own, then pTexture.
        const uint32_t count = pPass->GetSamplerCount(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL);
        for (uint32_t i = 0; i < count && i < kTextureSlots; ++i)
        {
            const MXStateGroupTexture* binding =
                pPass->GetTexture(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, i);
            MXTextureSource* given = ppSlotTextures && i < ulSlotCount ? ppSlotTextures[i] : nullptr;
            MXTextureSource* own = binding ? static_cast<MXTextureSource*>(binding->m_pTexture) : nullptr;
            SetTexture(i, given ? given : own ? own : pTexture);
        }
    }

    // Copies, not references: the setters below overwrite these entries.
    const MXMatrix4x4 projection = m_amMatrices[MATRIX_PROJECTION];
    const MXMatrix4x4 view = m_amMatrices[MATRIX_VIEW];
    const MXMatrix4x4 world = m_amMatrices[MATRIX_WORLD];
    const MXMatrix4x4 identity;
    // The corners are already in clip space, so the three matrices must leave them unchanged.
    SetViewMatrix(identity);
    SetProjectionMatrix(identity);
    SetWorldMatrix(identity);
    // Lets the shader lead a clip position back to the world through the real camera. This comes
    // after SetViewMatrix, which has just stored the inverse of the identity in the same place.
    MXMatrix4x4 inverse = view * projection;
    inverse.Invert();
    SetInverseViewMatrix(inverse);
    // Two triangles from the strip of four corners.
    DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 2);
    // This also recomputes the inverse view from the restored view, replacing the one set for the
    // quad.
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    SetWorldMatrix(world);
    SetTexture(0, nullptr);
}
