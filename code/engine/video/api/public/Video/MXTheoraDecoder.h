// Reads an Ogg file's first Theora stream and first Vorbis stream: demuxes pages into the two streams,
// decodes pictures into RGB or RGBA rows (the picture region only) or into copies of the decoder's Y, Cb
// and Cr planes (converted later where they are drawn), and sound into interleaved stereo floats (mono is
// doubled, more channels are mixed down). No threads of its own; one user at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where the file's bytes come from; the decoder reads forward and seeks only to rewind and to find the
// last frame.
class MXVideoByteSource
{
public:
    virtual ~MXVideoByteSource() = default;
    // Bytes read; 0 at the end or on failure.
    virtual uint64_t Read(void* buffer, uint64_t length) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() = 0;
};

class MXVideoMemorySource final : public MXVideoByteSource
{
public:
    MXVideoMemorySource(const uint8_t* data, uint64_t size) : m_pData(data), m_uqSize(size) {}
    uint64_t Read(void* buffer, uint64_t length) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_uqSize; }

private:
    const uint8_t* m_pData; // not owned
    uint64_t m_uqSize;
    uint64_t m_uqPosition = 0;
};

// One sample of a Vorbis frame of `channels` channels (Vorbis channel order) as stereo, clamped to -1..1:
// centre and surround channels at -3 dB on their side (a rear centre at -6 dB on both), the LFE left out.
// Beyond eight channels the order is the file's own: only the first two are played.
void MXTheoraMixToStereo(const float* const* pcm, uint32_t channels, int sample, float& left, float& right);

// Where a decoded frame's planes and its picture lie in OUTPUT_YCBCR: the whole Y plane (frame width x
// frame height bytes), then the Cb and the Cr plane (each the frame's size shifted right by the chroma
// shifts: 1 across for 4:2:0 and 4:2:2, 1 down for 4:2:0), rows top first and packed. The picture is the
// rectangle at (picture x, picture y) from the top left of the Y plane.
struct MXVideoPlaneLayout
{
    uint32_t m_ulFrameWidth = 0;
    uint32_t m_ulFrameHeight = 0;
    uint32_t m_ulPictureX = 0;
    uint32_t m_ulPictureY = 0;
    uint32_t m_ulPictureWidth = 0;
    uint32_t m_ulPictureHeight = 0;
    uint32_t m_ulChromaShiftX = 0;
    uint32_t m_ulChromaShiftY = 0;

    uint32_t GetPlaneWidth(uint32_t plane) const
    {
        return plane ? m_ulFrameWidth >> m_ulChromaShiftX : m_ulFrameWidth;
    }
    uint32_t GetPlaneHeight(uint32_t plane) const
    {
        return plane ? m_ulFrameHeight >> m_ulChromaShiftY : m_ulFrameHeight;
    }
    uint64_t GetPlaneBytes(uint32_t plane) const
    {
        return uint64_t(GetPlaneWidth(plane)) * GetPlaneHeight(plane);
    }
    uint64_t GetPlaneOffset(uint32_t plane) const
    {
        return plane == 0 ? 0 : GetPlaneBytes(0) + (plane == 2 ? GetPlaneBytes(1) : 0);
    }
    uint64_t GetFrameBytes() const { return GetPlaneBytes(0) + 2 * GetPlaneBytes(1); }
    bool operator==(const MXVideoPlaneLayout&) const = default;
};

class MXTheoraDecoder
{
public:
    enum eOutputMode : int32_t
    {
        OUTPUT_RGB = 1,   // 3 bytes a pixel
        OUTPUT_RGBA = 2,  // 4 bytes a pixel, alpha 255
        OUTPUT_YCBCR = 3, // the planes as they come from the decoder (MXVideoPlaneLayout)
    };
    // Pictures larger than this on either side are refused: a damaged header must not allocate gigabytes.
    static constexpr uint32_t kMaxSide = 4096;

    // The source is not owned and must outlive the decoder.
    MXTheoraDecoder(MXVideoByteSource* source, int32_t outputMode);
    ~MXTheoraDecoder();
    MXTheoraDecoder(const MXTheoraDecoder&) = delete;
    MXTheoraDecoder& operator=(const MXTheoraDecoder&) = delete;

    // Reads the headers of both streams from where the source stands (its start); false (with the reason in
    // GetError) without a usable Theora stream.
    bool Open();
    // Back to the first frame: the source from its start and fresh decoders.
    bool Rewind();
    // The next picture into out (GetFrameBytes bytes); false at the end of the stream or at damage.
    bool DecodeFrame(uint8_t* out, uint32_t& frameIndex);
    // Appends the stereo samples decoded so far and forgets them.
    void TakeAudio(std::vector<float>& out);

    bool IsOpen() const { return m_pDecoder != nullptr; }
    // Set when a page or packet could not be read, a chained part cannot follow, or the file is cut short;
    // the stream ends there (GetError says why where it can).
    bool IsDamaged() const { return m_bDamaged; }
    const std::string& GetError() const { return m_strError; }
    uint32_t GetWidth() const { return m_ulWidth; }
    uint32_t GetHeight() const { return m_ulHeight; }
    // Of the RGB and RGBA pictures; 1 for the planes (the luma's share).
    uint32_t GetBytesPerPixel() const
    {
        return m_iOutputMode == OUTPUT_RGB ? 3u : m_iOutputMode == OUTPUT_YCBCR ? 1u : 4u;
    }
    uint64_t GetFrameBytes() const
    {
        return m_iOutputMode == OUTPUT_YCBCR ? m_Layout.GetFrameBytes()
                                             : uint64_t(m_ulWidth) * m_ulHeight * GetBytesPerPixel();
    }
    // Set by Open.
    const MXVideoPlaneLayout& GetPlaneLayout() const { return m_Layout; }
    int32_t GetOutputMode() const { return m_iOutputMode; }
    float GetFramesPerSecond() const { return m_fFramesPerSecond; }
    // From the last page of the stream; at least the frames decoded so far.
    uint32_t GetFrameCount() const;
    uint32_t GetFramesDecoded() const { return m_ulNextFrame; }
    bool HasAudio() const { return m_bAudioReady; }
    uint32_t GetSampleRate() const { return m_ulSampleRate; }
    uint32_t GetSourceChannels() const { return m_ulSourceChannels; }

private:
    struct tState;

    void Close();
    // Frees the decoders and streams of the current link; the sync state stays.
    void CloseLink();
    // The identification and setup headers of a link, from firstPage (its first page, copied out) or from
    // the next pages read; false with the reason in m_strError.
    bool ReadHeaders(const void* firstPage);
    // A chained file's next link: its headers; false (with the reason) when it cannot continue this clip.
    bool StartNextLink();
    bool Fail(const char* reason);
    // One more page into its stream; false at the end of the source.
    bool ReadPage();
    bool ReadMore();
    void QueuePage(void* page);
    void DecodeAudio();
    // Rows first .. end - 1 of the picture from the decoder's planes (th_img_plane[3]) into out, a whole
    // picture's rows.
    void ConvertRows(const void* planes, uint32_t first, uint32_t end, uint8_t* out);
    // Rows first .. end - 1 of the Y plane, and the chroma rows they cover, copied into out's planes.
    void CopyPlaneRows(const void* planes, uint32_t first, uint32_t end, uint8_t* out) const;
    MXVideoPlaneLayout LayoutOf(const void* info) const;
    uint32_t FindLastFrame();

    MXVideoByteSource* m_pSource;
    int32_t m_iOutputMode;
    std::unique_ptr<tState> m_pState;
    void* m_pDecoder = nullptr; // th_dec_ctx
    bool m_bAudioReady = false;
    bool m_bDamaged = false;
    bool m_bEnded = false;
    std::string m_strError;
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    MXVideoPlaneLayout m_Layout;
    float m_fFramesPerSecond = 0.0f;
    uint32_t m_ulLastFrame = 0; // frames by the last granule position; 0: unknown
    uint32_t m_ulNextFrame = 0;
    uint64_t m_uqReadPosition = 0; // bytes of the source read so far
    uint32_t m_ulSampleRate = 0;
    uint32_t m_ulSourceChannels = 0;
    std::vector<float> m_aAudio; // stereo, interleaved
};
