// Puts what sits in front of the 3D frame onto the target: the frames of the playing videos (each fitted to
// the target keeping its aspect, over black), the pipeline's widget (text, rectangles and images), then the
// interface movies of layer 1. Videos and movies are reached through two sources their subsystems install;
// with none installed those parts are skipped. Recorded on the immediate interface only.
#pragma once

#include "Geometry/MXVector2.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"
#include "Rendering/MXTextQuads.h"

#include <cstdint>
#include <string>
#include <vector>

class MXCompiledShaderPass;
class MXProjectData_Core_Font;
class MXRenderPipeline;
class MXTextureSource;
class MXVertexBufferSource;

// Pixels made on the processor that the interface pass shows as a texture (a glyph atlas): RGBA rows, white
// with the coverage in alpha. The pass keeps one texture of it and uploads the pixels again whenever the
// version changes; the owner writes them on the render thread only, and takes every new version from
// NextVersion, so that no two images or states of one ever share a version.
struct tInterfaceImage
{
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    std::vector<uint8_t> m_acPixels;
    uint64_t m_ulVersion = 0;
    static uint64_t NextVersion();
};

// One glyph of a laid-out run: its corners in target pixels (already rotated; clockwise from the top left)
// and where it sits in the run's image.
struct tInterfaceGlyph
{
    MXVector2 m_avCorners[4];
    MXVector2 m_vUVMin;
    MXVector2 m_vUVMax;
};

// One element of a widget's frame. Kinds: 0 text, 1 rectangle, 2 glyph run, 5 image; others are skipped
// with a warning.
struct tInterfaceElement
{
    int32_t m_iKind = 0;
    MXVector2 m_vPosition; // pixels
    MXVector2 m_vSize;
    uint8_t m_aucColor[4] = {255, 255, 255, 255};
    float m_afClip[4] = {0, 0, 0, 0}; // left, top, right, bottom
    MXVector2 m_vUVMin{0.0f, 0.0f};
    MXVector2 m_vUVMax{1.0f, 1.0f};
    std::u16string m_strText;
    const MXProjectData_Core_Font* m_pFont = nullptr;
    uint32_t m_ulFlags = 0; // bit 0: wrap text at the element's right edge
    MXTextureSource* m_pTexture = nullptr;
    MXTextureSource* m_pFontPage = nullptr; // the font's page, when loaded
    float m_fRotation = 0.0f;               // rectangles and images: radians about their centre
    std::vector<tInterfaceGlyph> m_aGlyphs; // glyph runs, drawn from m_pGlyphImage in m_aucColor
    const tInterfaceImage* m_pGlyphImage = nullptr;
};

// The object a pipeline holds for the interface pass: it lists its elements for a target size.
class MXRenderWidget
{
public:
    virtual ~MXRenderWidget() = default;
    virtual void GetRenderElements(float fWidth, float fHeight, std::vector<tInterfaceElement>& out) = 0;
};
// The widget of a pipeline; null when it holds none. Main thread sets it, the pass reads it.
void MXSetPipelineWidget(const MXRenderPipeline* pPipeline, MXRenderWidget* pWidget);
MXRenderWidget* MXGetPipelineWidget(const MXRenderPipeline* pPipeline);

// The playing videos' current frames, in player order; the video subsystem installs it.
class MXInterfaceVideoFrames
{
public:
    struct tFrame
    {
        MXTextureSource* m_pTexture = nullptr; // an RGB picture; null without planes: fills the target
        // Or the decoder's Y, Cb and Cr planes, single-channel (the chroma planes as small as their
        // subsampling makes them), converted to RGB by the "MXInterface_Video" pass.
        MXTextureSource* m_apPlanes[3] = {nullptr, nullptr, nullptr};
        // The picture inside the Y plane, in its texels: left, top, width, height.
        uint32_t m_aulPicture[4] = {0, 0, 0, 0};
        bool m_bFlipVertically = false;
    };
    virtual ~MXInterfaceVideoFrames() = default;
    virtual void GetPlayingFrames(std::vector<tFrame>& out) = 0;
    static void Install(MXInterfaceVideoFrames* pFrames);
    static MXInterfaceVideoFrames* Get();
};

// The interface movies: the movie runtime installs it and draws its layers into the pass's target.
class MXInterfaceMovieLayers
{
public:
    virtual ~MXInterfaceMovieLayers() = default;
    // Main thread, once a frame: makes the movies' latest frame the one the next RenderLayer draws.
    virtual void PublishRenderFrame() = 0;
    // Render thread: appends what the movies of the layer show on a target of fWidth x fHeight pixels, in
    // draw order; the pass draws the elements like the widget's.
    virtual void RenderLayer(int32_t iLayer, float fWidth, float fHeight,
                             std::vector<tInterfaceElement>& out) = 0;
    virtual void ReleaseRenderResources() = 0;
    static void Install(MXInterfaceMovieLayers* pLayers);
    static MXInterfaceMovieLayers* Get();
};

struct tInterfaceRect
{
    float x0, y0, x1, y1;
};
// Where a video of vw x vh goes on a W x H target: scaled to fill one side, centred, aspect kept.
tInterfaceRect MXFitInterfaceVideo(float fWidth, float fHeight, float fVideoWidth, float fVideoHeight);

class MXRenderNodeHandler_DrawInterface final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_DrawInterface_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_DrawInterface)

    static constexpr uint32_t kTextVertices = 0x60000;
    // The text buffer's first size; it grows to what a frame's text needs, up to kTextVertices.
    static constexpr uint32_t kInitialTextVertices = 0x1000;

    ~MXRenderNodeHandler_DrawInterface() override;
    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    void HandlerHook7(MXRenderInterface* pInterface) override;
    bool SupportsDeferredContext() override { return false; }
    bool HasCommandBuffer() override { return true; }

    // Lays the widget's text elements out into the buffer as the pass does; returns the triangles of each
    // text element (0 for other kinds), stopping at the end of the buffer. Exposed for checks.
    // Writes the glyph runs' quads into the buffer after `ulFirst` vertices; returns the triangles of each
    // element (0 for other kinds), stopping at the end of the buffer. Exposed for checks.
    static std::vector<uint32_t> LayOutGlyphRuns(const std::vector<tInterfaceElement>& elements, float fWidth,
                                                 float fHeight, tTextVertex* pOut, uint32_t ulFirst,
                                                 uint32_t ulCapacity);

    static std::vector<uint32_t> LayOutWidgetText(const std::vector<tInterfaceElement>& elements,
                                                  float fWidth, float fHeight, tTextVertex* pOut,
                                                  uint32_t ulCapacity);

    // At least the vertices the two layouts above write for these elements (one quad a character or
    // glyph), at most kTextVertices.
    static uint32_t CountTextVertices(const std::vector<tInterfaceElement>& elements);

    // Text, rectangles and images; any other kind is warned about.
    static bool IsDrawableElement(const tInterfaceElement& element);

private:
    void RenderWidget(MXRenderInterface* pInterface, float fWidth, float fHeight);
    // Draws m_aElements; text of a font whose page the element lacks uses the font's own page.
    void DrawElements(MXRenderInterface* pInterface, float fWidth, float fHeight);

    MXTextureSource* m_pTarget = nullptr;
    MXTextureSource* m_pDepth = nullptr;
    MXVertexBufferSource* m_pTextBuffer = nullptr; // "DEBUG_FONT_BUFFER", owned; made for the first text
    uint32_t m_ulTextCapacity = 0;                 // its vertices
    // The texture of the glyph image last drawn, owned; re-created when the image's size changes.
    MXTextureSource* m_pGlyphTexture = nullptr;
    uint32_t m_ulGlyphTextureWidth = 0, m_ulGlyphTextureHeight = 0;
    uint64_t m_ulGlyphTextureVersion = 0;
    MXTextureSource* GlyphTexture(MXRenderInterface* pInterface, const tInterfaceImage& image);
    std::vector<tInterfaceElement> m_aElements;
};
