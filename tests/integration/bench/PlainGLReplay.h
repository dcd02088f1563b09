// The frame's plain-GL floor: the GL work of a stretch of the frame (draws, clears, blits, image copies and
// buffer uploads, each with the state it ran under) recorded by hooking libepoxy's dispatch pointers, then
// issued again with plain GL calls that change only the state differing from the previous event, as a
// hand-written renderer would. What the renderer spends beyond that is its own overhead.
//
// Record after the stretch has run once (every entry point resolved), and replay before the renderer runs
// again: dynamic vertex buffers and framebuffers are used as the recorded frame left them.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

class MXPlainGLReplay
{
public:
    static constexpr uint32_t kTextureUnits = 48;
    static constexpr uint32_t kUniformSlots = 10;
    static constexpr uint32_t kVertexBindings = 8;
    static constexpr uint32_t kViewports = 4;

    ~MXPlainGLReplay();

    // Hooks the GL entry points; every call until End is recorded (and still issued).
    void Begin();
    void End();
    // Issues the recorded events again. Needs a current context and the recording's objects alive.
    void Replay();

    uint32_t GetDrawCount() const { return m_ulDraws; }
    uint32_t GetEventCount() const { return static_cast<uint32_t>(m_aEvents.size()); }
    uint64_t GetUploadBytes() const { return m_uqUploadBytes; }

    // Everything a draw reads that the renderer sets; all 4-byte fields, so records compare bytewise.
    struct tRaster
    {
        GLint m_aiEnabled[8];
        GLint m_aiBlend[6];
        GLint m_aiColourMask[4];
        GLint m_iDepthFunc, m_iDepthMask;
        GLint m_aiStencil[2][6];
        GLint m_iStencilWriteMask, m_iStencilBackWriteMask;
        GLint m_iCullFace, m_iFrontFace, m_iPolygonMode;
        GLfloat m_afPolygonOffset[3];
        GLint m_aiScissor[4];
    };
    struct tVertexBinding
    {
        GLuint m_uBuffer;
        GLint m_iStride;
        GLint64 m_iOffset;
    };
    struct tUniformBinding
    {
        GLuint m_uBuffer;
        GLint64 m_iOffset;
        GLint64 m_iSize;
        uint32_t m_ulBytes; // into the byte pool; the contents at the draw
    };
    struct tState
    {
        GLuint m_uFramebuffer;
        GLfloat m_afViewports[kViewports][4];
        GLuint m_uPipeline, m_uProgram;
        GLuint m_uVertexArray, m_uElementBuffer;
        std::array<tVertexBinding, kVertexBindings> m_aVertex;
        std::array<GLuint, kTextureUnits> m_auTextures;
        std::array<GLuint, kTextureUnits> m_auSamplers;
        std::array<tUniformBinding, kUniformSlots> m_aUniforms;
        tRaster m_Raster;
    };

    enum class eKind : uint8_t
    {
        DRAW_ARRAYS,
        DRAW_ELEMENTS,
        CLEAR_FV,
        CLEAR_IV,
        CLEAR_UIV,
        CLEAR_FI,
        BLIT,
        COPY_IMAGE,
        UPLOAD
    };
    struct tEvent
    {
        eKind m_eKind;
        uint32_t m_ulState; // for draws, clears and blits
        GLuint m_auNames[2];
        GLenum m_auEnums[3];
        GLint m_aiValues[15];
        GLfloat m_afValues[4];
        GLint64 m_iOffset;
        uint32_t m_ulBytes; // uploads: into the byte pool
        uint32_t m_ulByteCount;
    };

    // Called from the hooks.
    void Capture(const tEvent& event, bool withState);
    uint32_t StoreBytes(const void* data, uint32_t count);
    std::vector<uint8_t> m_aBytePool;
    struct tMapping
    {
        GLuint m_uBuffer;
        GLintptr m_iOffset;
        GLsizeiptr m_iLength;
        const void* m_pData;
    };
    std::vector<tMapping> m_aMappings; // open write maps
    uint64_t m_uqUploadBytes = 0;

private:
    void CaptureState(tState& state);
    void Apply(const tState& state);

    std::vector<tEvent> m_aEvents;
    std::vector<tState> m_aStates;
    uint32_t m_ulDraws = 0;
    bool m_bHooked = false;

    // The replay's own uniform ring and what it last set.
    GLuint m_uRing = 0;
    uint8_t* m_pRing = nullptr;
    GLint64 m_iRingSize = 0;
    GLint64 m_iRingCursor = 0;
    GLint m_iRingAlignment = 256;
    bool m_bAnyApplied = false;
    tState m_Applied{};
    struct tArrayState
    {
        GLuint m_uVertexArray;
        GLuint m_uElementBuffer;
        std::array<tVertexBinding, kVertexBindings> m_aVertex;
    };
    std::vector<tArrayState> m_aArrays; // what each vertex array holds as the replay set it
    std::vector<GLuint> m_auUniformBuffers; // uploads into these are replaced by the ring's
};
