/*
 * Draws the interface onto the render target: playing videos first, then the elements of the
 * pipeline's widget, then those of movie layer 1. Widgets, videos and movies are registered from
 * outside in globals behind one mutex. Widget and movie elements take the same path: all their
 * text is laid out in one vertex buffer, bitmap text first and glyph runs after it, then the
 * elements are drawn in list order while two running offsets find each one's vertices. Counting,
 * layout and drawing must therefore agree on element order and on six vertices per glyph.
 */
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"

#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXNativeAction_Mesh.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "Rendering/MXShaderSystem.h"
#include "Rendering/MXTextQuads.h"
#include "Rendering/MXVertexBufferSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DrawInterface)

namespace
{
// The renderer's plain white texture (textures of the device are its render textures).
MXTextureSource* InterfaceWhiteTexture()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    return renderer ? reinterpret_cast<MXTextureSource*>(renderer->GetWhiteTexture()) : nullptr;
}

// Guards the map and the two pointers below, but only while they are read or changed. A caller
// uses the returned object after the lock is gone, so whoever registers one must keep it alive
// until no frame can still be using it. None of the objects is owned here.
std::mutex g_InterfaceSeamLock;
std::map<const MXRenderPipeline*, MXRenderWidget*> g_InterfaceWidgets;
MXInterfaceVideoFrames* g_pInterfaceVideoFrames = nullptr;
MXInterfaceMovieLayers* g_pInterfaceMovieLayers = nullptr;
} // namespace

void MXSetPipelineWidget(const MXRenderPipeline* pPipeline, MXRenderWidget* pWidget)
{
    // A second call for the same pipeline replaces its widget, and null removes the entry, so the
    // map holds no pipelines without a widget.
    std::lock_guard lock(g_InterfaceSeamLock);
    if (pWidget)
        g_InterfaceWidgets[pPipeline] = pWidget;
    else
        g_InterfaceWidgets.erase(pPipeline);
}

MXRenderWidget* MXGetPipelineWidget(const MXRenderPipeline* pPipeline)
{
    std::lock_guard lock(g_InterfaceSeamLock);
    const auto found = g_InterfaceWidgets.find(pPipeline);
    return found == g_InterfaceWidgets.end() ? nullptr : found->second;
}

void MXInterfaceVideoFrames::Install(MXInterfaceVideoFrames* pFrames)
{
    std::lock_guard lock(g_InterfaceSeamLock);
    g_pInterfaceVideoFrames = pFrames;
}

MXInterfaceVideoFrames* MXInterfaceVideoFrames::Get()
{
    std::lock_guard lock(g_InterfaceSeamLock);
    return g_pInterfaceVideoFrames;
}

void MXInterfaceMovieLayers::Install(MXInterfaceMovieLayers* pLayers)
{
    std::lock_guard lock(g_InterfaceSeamLock);
    g_pInterfaceMovieLayers = pLayers;
}

MXInterfaceMovieLayers* MXInterfaceMovieLayers::Get()
{
    std::lock_guard lock(g_InterfaceSeamLock);
    return g_pInterfaceMovieLayers;
}

// Scales the video to the largest size that fits the area with its proportions kept, and centres
// it. The first two steps enlarge it until it covers the area, the last two shrink it until
// nothing sticks out. A 1280x720 video in 1920x1200 goes to 1920x1080, to 2133x1200 and back to
// 1920x1080, placed from y 60 to y 1140. The video's width and height are divisors, so both must
// be above zero.
tInterfaceRect MXFitInterfaceVideo(float fWidth, float fHeight, float fVideoWidth, float fVideoHeight)
{
    float vw = fVideoWidth, vh = fVideoHeight;
    if (fWidth > vw)
    {
        vh *= fWidth / vw;
        vw = fWidth;
    }
    if (fHeight > vh)
    {
        vw *= fHeight / vh;
        vh = fHeight;
    }
    if (vw > fWidth)
    {
        vh *= fWidth / vw;
        vw = fWidth;
    }
    if (vh > fHeight)
    {
        vw *= fHeight / vh;
        vh = fHeight;
    }
    tInterfaceRect rect{};
    rect.x0 = fWidth > vw ? (fWidth - vw) / 2.0f : 0.0f;
    rect.x1 = fWidth > vw ? rect.x0 + vw : fWidth;
    rect.y0 = fHeight > vh ? (fHeight - vh) / 2.0f : 0.0f;
    rect.y1 = fHeight > vh ? rect.y0 + vh : fHeight;
    return rect;
}

// One counter serves all images, so two images numbered here differ in version even when their
// sizes match. The first number is 1, which leaves 0 free to mean that nothing has been uploaded
// yet.
uint64_t tInterfaceImage::NextVersion()
{
    static std::atomic<uint64_t> s_ulVersion{0};
    return ++s_ulVersion;
}

MXRenderNodeHandler_DrawInterface::~MXRenderNodeHandler_DrawInterface()
{
    delete m_pTextBuffer;
    delete m_pGlyphTexture;
    // The buffer and the texture belong to this handler; the movie layers do not and are only told
    // to let go of their render resources.
    if (MXInterfaceMovieLayers* movies = MXInterfaceMovieLayers::Get())
        movies->ReleaseRenderResources();
}

void MXRenderNodeHandler_DrawInterface::Init(MXRenderInterface*)
{
    m_pTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
}

// Upper estimate of the vertices for one element list, at two triangles per character of bitmap
// text (kind 0) or per glyph of a run (kind 2): ten characters and a run of four glyphs need 84.
// The sum is kept in 64 bits so that long texts cannot wrap it before the cap applies.
uint32_t MXRenderNodeHandler_DrawInterface::CountTextVertices(const std::vector<tInterfaceElement>& elements)
{
    uint64_t vertices = 0;
    for (const tInterfaceElement& element : elements)
    {
        if (element.m_iKind == 0 && element.m_pFont)
            vertices += 6u * static_cast<uint64_t>(element.m_strText.size());
        else if (element.m_iKind == 2)
            vertices += 6u * static_cast<uint64_t>(element.m_aGlyphs.size());
    }
    return static_cast<uint32_t>(std::min<uint64_t>(vertices, kTextVertices));
}

void MXRenderNodeHandler_DrawInterface::HandlerHook7(MXRenderInterface*)
{
    if (MXInterfaceMovieLayers* movies = MXInterfaceMovieLayers::Get())
        movies->PublishRenderFrame();
}

// Writes the bitmap text of all elements one after another from the start of pOut. The result
// holds a triangle count at each element's own index; elements of another kind or without a font
// keep 0, so the caller can walk both lists with one index.
std::vector<uint32_t>
MXRenderNodeHandler_DrawInterface::LayOutWidgetText(const std::vector<tInterfaceElement>& elements,
                                                    float fWidth, float fHeight, tTextVertex* pOut,
                                                    uint32_t ulCapacity)
{
    std::vector<uint32_t> triangles(elements.size(), 0);
    uint32_t used = 0;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const tInterfaceElement& element = elements[i];
        if (element.m_iKind != 0 || !element.m_pFont)
            continue;
        // A full buffer ends the frame's text; the rest of the elements still draw.
        if (used + 6 > ulCapacity)
            break;
        tTextLayout layout;
        // Text starts on a whole pixel, with halves rounded up: 10.4 becomes 10 and 10.5 becomes
        // 11.
        layout.m_fX = std::floor(element.m_vPosition.x + 0.5f);
        layout.m_fY = std::floor(element.m_vPosition.y + 0.5f);
        // The first byte goes lowest: {0x10, 0x20, 0x30, 0xFF} becomes 0xFF302010.
        layout.m_uColor = static_cast<uint32_t>(element.m_aucColor[0]) |
                          static_cast<uint32_t>(element.m_aucColor[1]) << 8 |
                          static_cast<uint32_t>(element.m_aucColor[2]) << 16 |
                          static_cast<uint32_t>(element.m_aucColor[3]) << 24;
        // These two hold the right and bottom edges in target pixels: an element at x 100 that is
        // 50 wide gives 150.
        layout.m_fClipWidth = std::trunc(element.m_vPosition.x + element.m_vSize.x);
        layout.m_fClipHeight = std::trunc(element.m_vPosition.y + element.m_vSize.y);
        layout.m_fViewportWidth = fWidth;
        layout.m_fViewportHeight = fHeight;
        float cursor = 0.0f;
        triangles[i] = MXBuildTextQuadsWide(cursor, *element.m_pFont, layout, pOut + used, ulCapacity - used,
                                            element.m_strText.c_str(), (element.m_ulFlags & 1u) != 0);
        // There is no index buffer, so each triangle uses three vertices of its own: 10 triangles
        // move the write position by 30.
        used += 3u * triangles[i];
    }
    return triangles;
}

// Appends the quads of the glyph runs behind the bitmap text, starting at vertex ulFirst.
// Positions count from the start of the whole buffer, so ulCapacity is its full size and not the
// room left. The counts are returned per element, as in LayOutWidgetText.
std::vector<uint32_t>
MXRenderNodeHandler_DrawInterface::LayOutGlyphRuns(const std::vector<tInterfaceElement>& elements,
                                                   float fWidth, float fHeight, tTextVertex* pOut,
                                                   uint32_t ulFirst, uint32_t ulCapacity)
{
    std::vector<uint32_t> triangles(elements.size(), 0);
    // Both sizes are divisors in the conversion below.
    if (fWidth <= 0.0f || fHeight <= 0.0f)
        return triangles;
    uint32_t used = ulFirst;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const tInterfaceElement& element = elements[i];
        if (element.m_iKind != 2)
            continue;
        const uint32_t color = static_cast<uint32_t>(element.m_aucColor[0]) |
                               static_cast<uint32_t>(element.m_aucColor[1]) << 8 |
                               static_cast<uint32_t>(element.m_aucColor[2]) << 16 |
                               static_cast<uint32_t>(element.m_aucColor[3]) << 24;
        // From pixels to clip space, where y points up: in a 1920x1080 target the pixel (480, 270)
        // becomes (-0.5, 0.5).
        const auto vertex = [&](const MXVector2& p, float u, float v)
        { return tTextVertex{p.x / fWidth * 2.0f - 1.0f, 1.0f - p.y / fHeight * 2.0f, 0.0f, u, v, color}; };
        for (const tInterfaceGlyph& glyph : element.m_aGlyphs)
        {
            // A full buffer ends the frame's text; the rest of the elements still draw.
            if (used + 6 > ulCapacity)
                return triangles;
            const tTextVertex a = vertex(glyph.m_avCorners[0], glyph.m_vUVMin.x, glyph.m_vUVMin.y);
            const tTextVertex b = vertex(glyph.m_avCorners[1], glyph.m_vUVMax.x, glyph.m_vUVMin.y);
            const tTextVertex c = vertex(glyph.m_avCorners[2], glyph.m_vUVMax.x, glyph.m_vUVMax.y);
            const tTextVertex d = vertex(glyph.m_avCorners[3], glyph.m_vUVMin.x, glyph.m_vUVMax.y);
            tTextVertex* out = pOut + used;
            // The corners run round the quad, so the triangles a-b-c and a-c-d share the diagonal
            // and keep the same winding.
            out[0] = a;
            out[1] = b;
            out[2] = c;
            out[3] = a;
            out[4] = c;
            out[5] = d;
            used += 6;
            // Counted glyph by glyph, so a run cut short by a full buffer still reports the part
            // that was written.
            triangles[i] += 2;
        }
    }
    return triangles;
}

// Returns the handler's one glyph texture, brought up to date with the given image, or null if
// there is nothing valid to show. A change of size makes a new texture, a change of version only
// uploads the pixels again, and an unchanged image costs neither.
MXTextureSource* MXRenderNodeHandler_DrawInterface::GlyphTexture(MXRenderInterface* pInterface,
                                                                 const tInterfaceImage& image)
{
    // The upload reads full rows of four bytes per pixel, so the size must match exactly: 256x128
    // needs 131072 bytes. The cast makes the product use size_t arithmetic.
    if (image.m_ulWidth == 0 || image.m_ulHeight == 0 ||
        image.m_acPixels.size() != std::size_t(image.m_ulWidth) * image.m_ulHeight * 4)
        return nullptr;
    if (m_pGlyphTexture &&
        (m_ulGlyphTextureWidth != image.m_ulWidth || m_ulGlyphTextureHeight != image.m_ulHeight))
    {
        delete m_pGlyphTexture;
        m_pGlyphTexture = nullptr;
    }
    if (!m_pGlyphTexture)
    {
        MXRenderTargetDesc desc;
        desc.m_strName = "InterfaceGlyphs";
        desc.m_ulWidth = image.m_ulWidth;
        desc.m_ulHeight = image.m_ulHeight;
        desc.m_eFormat = FORMAT_RGBA;
        desc.m_bUpdatedFromCPU = true;
        m_pGlyphTexture = pInterface->CreateTexture(desc);
        m_ulGlyphTextureWidth = image.m_ulWidth;
        m_ulGlyphTextureHeight = image.m_ulHeight;
        // NextVersion does not hand out 0 at its start, so the first numbered image is seen as new
        // and uploaded below.
        m_ulGlyphTextureVersion = 0;
    }
    if (m_pGlyphTexture && m_ulGlyphTextureVersion != image.m_ulVersion)
    {
        m_pGlyphTexture->UploadMipData(0, image.m_acPixels.data(), image.m_ulWidth * 4, FORMAT_RGBA);
        m_ulGlyphTextureVersion = image.m_ulVersion;
    }
    return m_pGlyphTexture;
}

// Accepts the kinds that DrawElements has a case for: bitmap text (0), plain quad (1), glyph run
// (2) and textured quad (5). A new kind has to be added in both places, or it is either warned
// about or silently passed.
bool MXRenderNodeHandler_DrawInterface::IsDrawableElement(const tInterfaceElement& element)
{
    if (element.m_iKind == 0 || element.m_iKind == 1 || element.m_iKind == 2 || element.m_iKind == 5)
        return true;
    // Widget data is outside input: an unknown element is skipped, not fatal.
    MXWarning("Unknown render element %i: it is skipped", element.m_iKind);
    return false;
}

void MXRenderNodeHandler_DrawInterface::RenderWidget(MXRenderInterface* pInterface, float fWidth,
                                                     float fHeight)
{
    MXRenderWidget* widget = MXGetPipelineWidget(static_cast<const MXRenderPipeline*>(m_pPipeline));
    if (!widget)
        return;
    // The list is a member shared with the movie layer, so old elements must go first; clearing a
    // vector keeps its storage for the next frame.
    m_aElements.clear();
    widget->GetRenderElements(fWidth, fHeight, m_aElements);
    DrawElements(pInterface, fWidth, fHeight);
}

// Works on m_aElements in three steps: find missing font pages, lay out all text, then draw in
// list order so that later elements cover earlier ones. With the layout done up front, the buffer
// is locked only once per call.
void MXRenderNodeHandler_DrawInterface::DrawElements(MXRenderInterface* pInterface, float fWidth,
                                                     float fHeight)
{
    for (tInterfaceElement& element : m_aElements)
    {
        if (element.m_iKind == 0 && element.m_pFont && !element.m_pFontPage)
        {
            // Asked for every frame until it is in: the black stand-in would draw each glyph as a block.
            if (MXProjectData_Core_Raw_Texture* page = MXFindFontPage(*element.m_pFont))
            {
                MXTextureSource* source = AssetTexture(page);
                element.m_pFontPage = IsAssetTextureLoaded(page) ? source : nullptr;
            }
        }
    }
    MXCompiledShaderPass* pass = RequestPass(MXFindShaderPassRef("MXDebug_Font"));
    // Sized to the text, not to the most any frame may hold: the driver commits and clears all of it.
    const uint32_t needed = CountTextVertices(m_aElements);
    if (needed > m_ulTextCapacity && pInterface)
    {
        delete m_pTextBuffer;
        // Growing to at least twice the old size keeps slowly growing text from making a new
        // buffer every frame: at capacity 6000, a need of 6600 asks for 12000 unless the initial
        // size is larger or the cap lower. The count is already limited to kTextVertices, so the
        // cap cannot make the buffer too small for it.
        m_ulTextCapacity =
            std::min(kTextVertices, std::max({needed, 2 * m_ulTextCapacity, kInitialTextVertices}));
        MXVertexBufferSource_tVertexDeclaration declaration;
        MXTextVertexDeclaration(declaration);
        m_pTextBuffer = pInterface->CreateVertexBuffer(declaration, m_ulTextCapacity, nullptr, false,
                                                       "DEBUG_FONT_BUFFER", 1);
    }
    // Without text or without a buffer this stays null, both triangle lists stay empty, and the
    // drawing loop reads their missing entries as 0.
    auto* vertices =
        m_pTextBuffer && needed ? static_cast<tTextVertex*>(m_pTextBuffer->LockData(pInterface)) : nullptr;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> glyphTriangles;
    if (vertices)
    {
        triangles = LayOutWidgetText(m_aElements, fWidth, fHeight, vertices, m_ulTextCapacity);
        uint32_t used = 0;
        for (const uint32_t count : triangles)
            used += 3u * count;
        glyphTriangles = LayOutGlyphRuns(m_aElements, fWidth, fHeight, vertices, used, m_ulTextCapacity);
        m_pTextBuffer->UnlockData(pInterface);
    }
    // Glyph runs follow the bitmap text in the buffer.
    uint32_t firstGlyphVertex = 0;
    for (const uint32_t count : triangles)
        firstGlyphVertex += 3u * count;
    uint32_t firstVertex = 0;
    for (std::size_t i = 0; i < m_aElements.size(); ++i)
    {
        const tInterfaceElement& element = m_aElements[i];
        // Set for every element whatever its kind, so the clip rectangle of the one before does
        // not carry over. The casts cut off fractions of a pixel.
        pInterface->SetScissor(
            static_cast<int32_t>(element.m_afClip[0]), static_cast<int32_t>(element.m_afClip[1]),
            static_cast<int32_t>(element.m_afClip[2]), static_cast<int32_t>(element.m_afClip[3]));
        const MXVector2 corner = element.m_vPosition + element.m_vSize;
        switch (element.m_iKind)
        {
        case 0:
            if (i < triangles.size() && triangles[i] && pass && element.m_pFontPage)
            {
                pInterface->SetShaderPass(pass);
                pInterface->ResetVertexStreams();
                pInterface->SetVertexBufferStreams(0, m_pTextBuffer, 0xFFFFFFFFu, 0);
                pInterface->SetTexture(0, element.m_pFontPage);
                pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, firstVertex,
                                          triangles[i]);
            }
            // Advanced even when the text was not drawn, since its vertices are in the buffer all
            // the same. With 10 and 4 triangles the second text starts at vertex 30; skipping the
            // step would make it show the first one's glyphs.
            firstVertex += i < triangles.size() ? 3u * triangles[i] : 0u;
            break;
        case 1:
            // If the font pass is not there, the null pass selects the default interface pass, as
            // for kind 5.
            pInterface->DrawScreenQuad(InterfaceWhiteTexture(), pass, element.m_aucColor, element.m_vPosition,
                                       corner, element.m_vUVMin, element.m_vUVMax, false,
                                       element.m_fRotation);
            break;
        case 2:
        {
            const uint32_t count = i < glyphTriangles.size() ? glyphTriangles[i] : 0u;
            // The image is looked at only when there are glyphs to draw with it, so an empty run
            // causes no upload.
            MXTextureSource* texture = count && pass && element.m_pGlyphImage
                                           ? GlyphTexture(pInterface, *element.m_pGlyphImage)
                                           : nullptr;
            if (texture)
            {
                pInterface->SetShaderPass(pass);
                pInterface->ResetVertexStreams();
                pInterface->SetVertexBufferStreams(0, m_pTextBuffer, 0xFFFFFFFFu, 0);
                pInterface->SetTexture(0, texture);
                pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, firstGlyphVertex,
                                          count);
            }
            // Moved on even if the texture was missing, for the same reason as the bitmap text
            // offset.
            firstGlyphVertex += 3u * count;
            break;
        }
        case 5:
            // The default interface pass: the font pass would show only the image's alpha.
            pInterface->DrawScreenQuad(element.m_pTexture, nullptr, element.m_aucColor, element.m_vPosition,
                                       corner, element.m_vUVMin, element.m_vUVMax, false,
                                       element.m_fRotation);
            break;
        default:
            IsDrawableElement(element); // warns
            break;
        }
    }
}

namespace
{
// Letter-boxed over black. Planes are sampled by their texels: the quad's texture coordinates are the
// picture's place in the Y plane.
void DrawVideoFrame(MXRenderInterface* pInterface, const MXInterfaceVideoFrames::tFrame& frame, float width,
                    float height)
{
    // A frame counts as planar only with all three planes present; otherwise its single texture is
    // drawn.
    const bool planes = frame.m_apPlanes[0] && frame.m_apPlanes[1] && frame.m_apPlanes[2];
    MXCompiledShaderPass* pass = nullptr;
    if (planes)
    {
        MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get();
        pass = shaders ? shaders->FindShaderPass("MXInterface_Video") : nullptr;
        if (!pass)
        {
            static std::atomic<bool> s_bWarned{false};
            // The exchange returns the old value, so the message appears once even if several
            // threads get here together.
            if (!s_bWarned.exchange(true))
                MXWarning("No shader pass \"MXInterface_Video\": movies are not drawn");
            return;
        }
    }
    const uint32_t* picture = frame.m_aulPicture;
    // The target's own size stands in for a frame that has neither planes nor a texture.
    float vw = width, vh = height;
    MXVector2 uvMin{0.0f, 0.0f}, uvMax{1.0f, 1.0f};
    if (planes)
    {
        // The picture is given as x, y, width and height in texels of the Y plane: {0, 4, 1920,
        // 1080} samples from (0, 4) to (1920, 1084), leaving out any padding around it.
        vw = static_cast<float>(picture[2]);
        vh = static_cast<float>(picture[3]);
        uvMin = {static_cast<float>(picture[0]), static_cast<float>(picture[1])};
        uvMax = {uvMin.x + vw, uvMin.y + vh};
    }
    else if (frame.m_pTexture)
    {
        vw = static_cast<float>(frame.m_pTexture->GetWidth());
        vh = static_cast<float>(frame.m_pTexture->GetHeight());
    }
    const tInterfaceRect rect = MXFitInterfaceVideo(width, height, vw, vh);
    // Exchanging the two v coordinates turns the picture over and leaves its place on the target
    // unchanged.
    if (frame.m_bFlipVertically)
        std::swap(uvMin.y, uvMax.y);
    constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
    constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    pInterface->DrawScreenQuad(BlackTexture(), nullptr, kBlack, {0.0f, 0.0f}, {width, height}, {0.0f, 0.0f},
                               {1.0f, 1.0f}, false, 0.0f);
    // A single texture goes through the default interface pass, as its pass is still null; the
    // three planes are handed over only together with the video pass.
    pInterface->DrawScreenQuad(frame.m_pTexture, pass, kWhite, {rect.x0, rect.y0}, {rect.x1, rect.y1}, uvMin,
                               uvMax, false, 0.0f, planes ? frame.m_apPlanes : nullptr, planes ? 3u : 0u);
}
} // namespace

void MXRenderNodeHandler_DrawInterface::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    if (!m_pTarget)
        return;
    // State left by earlier passes is reset before this node binds its own targets, so the order
    // of these calls must stay.
    pInterface->ResetState();
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pTarget, false);
    pInterface->SetDepthBuffer(m_pDepth, true);
    // Text vertices are made in clip space: the camera a pass before this one left must not move them.
    const MXMatrix4x4 identity;
    pInterface->SetWorldMatrix(identity);
    pInterface->SetViewMatrix(identity);
    pInterface->SetProjectionMatrix(identity);
    const float width = static_cast<float>(m_pTarget->GetWidth());
    const float height = static_cast<float>(m_pTarget->GetHeight());
    // Videos come first because each covers the whole target with black; drawn later, they would
    // hide the widget and the movie layer.
    if (MXInterfaceVideoFrames* videos = MXInterfaceVideoFrames::Get())
    {
        std::vector<MXInterfaceVideoFrames::tFrame> frames;
        videos->GetPlayingFrames(frames);
        for (const MXInterfaceVideoFrames::tFrame& frame : frames)
            DrawVideoFrame(pInterface, frame, width, height);
    }
    RenderWidget(pInterface, width, height);
    if (MXInterfaceMovieLayers* movies = MXInterfaceMovieLayers::Get())
    {
        // Cleared here as well, or the widget's elements would still be in the list and be drawn a
        // second time.
        m_aElements.clear();
        movies->RenderLayer(1, width, height, m_aElements);
        if (!m_aElements.empty())
            DrawElements(pInterface, width, height);
    }
}
