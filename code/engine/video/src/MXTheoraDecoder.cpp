/*
 * Pulls Ogg pages from a byte source, routes them to one Theora and one Vorbis stream, and turns
 * their packets into picture rows and stereo float samples. Open reads the headers, sets up the
 * decoders and finds the last frame in the file's tail. DecodeFrame then takes one picture packet
 * per call, reads pages when its queue runs dry and decodes sound along the way, which waits for
 * TakeAudio. Finished stripes are written to the caller's buffer from a callback while the packet
 * is still decoding. The links of a chained file play in turn over one sync state, and Rewind
 * starts over by reopening.
 */
#include "Video/MXTheoraDecoder.h"
#include "Foundation/MXError.h"
#include "MXYCbCrToRgb.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>

#include <immintrin.h>

namespace
{
// Bytes asked of the source at a time, both in normal reading and in the tail search.
constexpr uint32_t kTheoraReadChunk = 16384;
// Sound decoded but never taken stays bounded (about ten seconds at 48 kHz).
constexpr std::size_t kTheoraMaxBufferedAudio = 48000 * 2 * 10;
// How far from the end the last frame's page is looked for.
constexpr uint64_t kTheoraTailBytes = 256 * 1024;

// A plane row into the frame's buffer past the caches: the frame waits in the queue until it is due and
// is read once by its upload, so the stores need not first read the lines they fill.
void StreamRow(const uint8_t* source, uint8_t* target, uint32_t width)
{
    // _mm_stream_si128 needs a 16-byte aligned target, so single bytes are copied up to the first
    // aligned address. With a target address ending in 5 and a width of 40, 11 bytes go singly, 16
    // are streamed and the last 13 go singly. The source may have any alignment.
    uint32_t x = 0;
    for (; x < width && (reinterpret_cast<uintptr_t>(target + x) & 15) != 0; ++x)
        target[x] = source[x];
    for (; x + 16 <= width; x += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x)));
    for (; x < width; ++x)
        target[x] = source[x];
}
} // namespace

uint64_t MXVideoMemorySource::Read(void* buffer, uint64_t length)
{
    // m_uqPosition never passes m_uqSize, so the subtraction cannot wrap. At position 90 of 100 a
    // request for 16 bytes yields 10, and the next one yields 0, which the decoder takes as the
    // end.
    const uint64_t count = std::min(length, m_uqSize - m_uqPosition);
    if (count)
        std::memcpy(buffer, m_pData + m_uqPosition, count);
    m_uqPosition += count;
    return count;
}

bool MXVideoMemorySource::Seek(uint64_t position)
{
    // The position just behind the last byte is accepted; reads from there return 0.
    if (position > m_uqSize)
        return false;
    m_uqPosition = position;
    return true;
}

// The libogg, libtheora and libvorbis state behind the decoder. The sync state lasts from Open to
// Close, while the streams, headers and codec states belong to one link and are renewed by
// CloseLink and ReadHeaders. The bool flags tell which of the C structures were set up and so have
// to be cleared.
struct MXTheoraDecoder::tState
{
    ogg_sync_state m_Sync{};
    ogg_stream_state m_Video{};
    ogg_stream_state m_Audio{};
    bool m_bVideoStream = false;
    bool m_bAudioStream = false;
    th_info m_Info{};
    th_comment m_Comment{};
    th_setup_info* m_pSetup = nullptr;
    vorbis_info m_AudioInfo{};
    vorbis_comment m_AudioComment{};
    vorbis_dsp_state m_Dsp{};
    vorbis_block m_Block{};
    bool m_bDsp = false;
    // The first page of the next link of a chained file, copied out of the sync buffer.
    std::vector<unsigned char> m_aNextLinkHeader;
    // Both parts of the page are kept because an ogg_page only points into the sync buffer, which
    // later reads overwrite. A non-empty header is the sign that a next link is waiting.
    std::vector<unsigned char> m_aNextLinkBody;
    // The picture being decoded: its rows are converted as the decoder finishes each stripe, while the
    // planes are still in the caches. Null outside th_decode_packetin.
    uint8_t* m_pStripeOut = nullptr;
    // Rows written by the callback for the current packet; DecodeFrame compares the sum with the
    // full height to see whether the picture is complete.
    uint32_t m_ulStripeRows = 0;

    static void StripeDecoded(void* context, th_ycbcr_buffer planes, int firstFragmentRow,
                              int endFragmentRow);
};

// Called by libtheora from inside th_decode_packetin, with the end row exclusive. It writes the
// finished rows to their final place in the frame buffer and adds them to the row count.
void MXTheoraDecoder::tState::StripeDecoded(void* context, th_ycbcr_buffer planes, int firstFragmentRow,
                                            int endFragmentRow)
{
    auto* decoder = static_cast<MXTheoraDecoder*>(context);
    tState& s = *decoder->m_pState;
    if (!s.m_pStripeOut)
        return;
    if (decoder->m_iOutputMode == OUTPUT_YCBCR)
    {
        // Whole frame rows: the picture's place in them is the drawer's.
        const uint32_t first = uint32_t(firstFragmentRow) * 8;
        // The last fragment row is cut at the frame height, so the counted rows add up to exactly
        // that height.
        const uint32_t end = std::min(uint32_t(endFragmentRow) * 8, decoder->m_Layout.m_ulFrameHeight);
        if (first >= end)
            return;
        decoder->CopyPlaneRows(planes, first, end, s.m_pStripeOut);
        s.m_ulStripeRows += end - first;
        return;
    }
    // Fragment rows are 8 luma rows, counted from the top as the planes are.
    const int64_t top = s.m_Info.pic_y;
    // The stripe is clipped to the picture and made relative to its top row. With pic_y 4 and a
    // height of 120, fragment rows 0 to 2 are luma rows 0 to 16 and give picture rows 0 to 12. The
    // sums are signed because a stripe wholly above the picture has a negative end.
    const int64_t first = std::max<int64_t>(int64_t(firstFragmentRow) * 8, top) - top;
    const int64_t end = std::min<int64_t>(int64_t(endFragmentRow) * 8, top + decoder->m_ulHeight) - top;
    if (first >= end)
        return;
    decoder->ConvertRows(planes, uint32_t(first), uint32_t(end), s.m_pStripeOut);
    s.m_ulStripeRows += uint32_t(end - first);
}

// An unknown output mode falls back to RGBA. The source is borrowed and must outlive the decoder.
MXTheoraDecoder::MXTheoraDecoder(MXVideoByteSource* source, int32_t outputMode)
    : m_pSource(source),
      m_iOutputMode(outputMode == OUTPUT_RGB || outputMode == OUTPUT_YCBCR ? outputMode : OUTPUT_RGBA)
{
}

MXTheoraDecoder::~MXTheoraDecoder()
{
    Close();
}

// May be called repeatedly or before Open, since a null state means there is nothing to free. The
// link goes first because CloseLink works on the state that is reset last.
void MXTheoraDecoder::Close()
{
    if (!m_pState)
        return;
    CloseLink();
    ogg_sync_clear(&m_pState->m_Sync);
    m_pState.reset();
}

// Frees what belongs to the current link but leaves the sync state with its unread bytes, from
// which StartNextLink goes on reading. It also copes with headers that were only partly read.
void MXTheoraDecoder::CloseLink()
{
    tState& s = *m_pState;
    if (m_pDecoder)
        th_decode_free(static_cast<th_dec_ctx*>(m_pDecoder));
    m_pDecoder = nullptr;
    if (s.m_pSetup)
        th_setup_free(s.m_pSetup);
    if (s.m_bDsp)
    {
        // The block refers to the dsp state and the dsp state to the vorbis_info, so they are
        // cleared in that order, with the info after both.
        vorbis_block_clear(&s.m_Block);
        vorbis_dsp_clear(&s.m_Dsp);
    }
    if (s.m_bVideoStream)
        ogg_stream_clear(&s.m_Video);
    if (s.m_bAudioStream)
        ogg_stream_clear(&s.m_Audio);
    vorbis_comment_clear(&s.m_AudioComment);
    vorbis_info_clear(&s.m_AudioInfo);
    th_comment_clear(&s.m_Comment);
    th_info_clear(&s.m_Info);
    s.m_pSetup = nullptr;
    // Cleared flags keep a second call from freeing the streams and the dsp state again.
    s.m_bDsp = s.m_bVideoStream = s.m_bAudioStream = false;
    m_bAudioReady = false;
}

// Returns false so that callers can record the reason and leave in one statement.
bool MXTheoraDecoder::Fail(const char* reason)
{
    m_strError = reason;
    return false;
}

// Moves one chunk from the source into the sync buffer. False means the source gave nothing more
// or no buffer could be had.
bool MXTheoraDecoder::ReadMore()
{
    char* buffer = ogg_sync_buffer(&m_pState->m_Sync, kTheoraReadChunk);
    if (!buffer)
        return false;
    const uint64_t count = m_pSource->Read(buffer, kTheoraReadChunk);
    // Counts the bytes taken from the source, not those parsed; FindLastFrame seeks back to this
    // position after its detour.
    m_uqReadPosition += count;
    ogg_sync_wrote(&m_pState->m_Sync, static_cast<long>(count));
    return count > 0;
}

// Hands a page to the stream with its serial number; pages of other streams are dropped.
// ogg_stream_pagein copies the data, so the page may become invalid afterwards.
void MXTheoraDecoder::QueuePage(void* pageData)
{
    auto* page = static_cast<ogg_page*>(pageData);
    tState& s = *m_pState;
    // A stream beginning after the headers: the next link of a chained file. Reading stops there until
    // this link has been played.
    if (m_pDecoder && ogg_page_bos(page))
    {
        s.m_aNextLinkHeader.assign(page->header, page->header + page->header_len);
        s.m_aNextLinkBody.assign(page->body, page->body + page->body_len);
        return;
    }
    if (s.m_bVideoStream && ogg_page_serialno(page) == s.m_Video.serialno)
        ogg_stream_pagein(&s.m_Video, page);
    else if (s.m_bAudioStream && ogg_page_serialno(page) == s.m_Audio.serialno)
        ogg_stream_pagein(&s.m_Audio, page);
}

// Queues one page, reading from the source as needed. True does not mean that a picture packet is
// ready, as the page may hold sound, part of a packet or the start of the next link.
bool MXTheoraDecoder::ReadPage()
{
    // Nothing is read past a waiting link, so its remaining pages stay in order in the sync buffer
    // for ReadHeaders.
    if (!m_pState->m_aNextLinkHeader.empty())
        return false;
    ogg_page page;
    for (;;)
    {
        const int result = ogg_sync_pageout(&m_pState->m_Sync, &page);
        if (result > 0)
        {
            QueuePage(&page);
            return true;
        }
        // Skipped bytes are not pages: the file is damaged there.
        if (result < 0)
            m_bDamaged = true;
        if (!ReadMore())
            return false;
    }
}

// Starts reading at the source's current position; Rewind therefore seeks to 0 and resets the read
// position before calling this. Sound not yet taken is discarded. On failure the state is freed
// again and DecodeFrame returns false.
bool MXTheoraDecoder::Open()
{
    Close();
    m_pState = std::make_unique<tState>();
    m_bDamaged = false;
    m_bEnded = false;
    m_ulNextFrame = 0;
    m_aAudio.clear();
    ogg_sync_init(&m_pState->m_Sync);
    if (!ReadHeaders(nullptr))
    {
        Close();
        return false;
    }
    const th_info& info = m_pState->m_Info;
    m_ulWidth = info.pic_width;
    m_ulHeight = info.pic_height;
    m_Layout = LayoutOf(&info);
    // ReadHeaders has refused a zero numerator or denominator. A rate of 30000 over 1001 gives
    // about 29.97.
    m_fFramesPerSecond = static_cast<float>(static_cast<double>(info.fps_numerator) / info.fps_denominator);
    if (m_bAudioReady)
    {
        m_ulSampleRate = static_cast<uint32_t>(m_pState->m_AudioInfo.rate);
        m_ulSourceChannels = static_cast<uint32_t>(m_pState->m_AudioInfo.channels);
        if (m_ulSourceChannels > 8)
            MXWarningOn("Video", "The movie's sound has %u channels: only the first two are played",
                        m_ulSourceChannels);
    }
    // Needs the stream's serial number and the Theora decoder, so it can run only after the
    // headers are read.
    m_ulLastFrame = FindLastFrame();
    return true;
}

// Reads the headers of one link and creates its decoders. firstPage is the stored first page of a
// chained link, or null at the start of the file, where pages come from the sync state. On failure
// the pieces set up so far stay in the state until CloseLink.
bool MXTheoraDecoder::ReadHeaders(const void* firstPage)
{
    tState& s = *m_pState;
    th_info_init(&s.m_Info);
    th_comment_init(&s.m_Comment);
    vorbis_info_init(&s.m_AudioInfo);
    vorbis_comment_init(&s.m_AudioComment);

    // First pages: the beginning of each logical stream with its identification header. Bytes before the
    // first page are skipped, as other players do.
    int videoHeaders = 0;
    int audioHeaders = 0;
    bool anyPage = firstPage != nullptr;
    ogg_page page;
    if (firstPage)
        page = *static_cast<const ogg_page*>(firstPage);
    // The first pass uses the given page, if there is one; the loop step clears have, so later
    // passes, including those after a continue, take pages from the sync state.
    for (bool have = firstPage != nullptr;; have = false)
    {
        if (!have)
        {
            const int result = ogg_sync_pageout(&s.m_Sync, &page);
            if (result < 0)
                continue;
            if (result == 0)
            {
                if (!ReadMore())
                    break;
                continue;
            }
            anyPage = true;
        }
        // The first page that begins no stream ends the group of first pages. It has already left
        // the sync state and may carry further headers, so it is queued before the loop ends.
        if (!ogg_page_bos(&page))
        {
            QueuePage(&page);
            break;
        }
        // A temporary stream extracts the identification packet, which tells the codec. The first
        // Theora and the first Vorbis stream are kept; others are dropped.
        ogg_stream_state probe;
        ogg_stream_init(&probe, ogg_page_serialno(&page));
        ogg_stream_pagein(&probe, &page);
        ogg_packet packet;
        bool kept = false;
        if (ogg_stream_packetout(&probe, &packet) == 1)
        {
            if (!s.m_bVideoStream && th_decode_headerin(&s.m_Info, &s.m_Comment, &s.m_pSetup, &packet) > 0)
            {
                // The copy takes over the probe's heap buffers, so a kept probe must not be
                // cleared; CloseLink frees them through the copy.
                std::memcpy(&s.m_Video, &probe, sizeof(probe));
                s.m_bVideoStream = kept = true;
                videoHeaders = 1;
            }
            else if (!s.m_bAudioStream &&
                     vorbis_synthesis_headerin(&s.m_AudioInfo, &s.m_AudioComment, &packet) == 0)
            {
                std::memcpy(&s.m_Audio, &probe, sizeof(probe));
                s.m_bAudioStream = kept = true;
                audioHeaders = 1;
            }
        }
        if (!kept)
            ogg_stream_clear(&probe);
    }
    if (!anyPage)
        return Fail("the file holds no Ogg pages");
    if (!s.m_bVideoStream)
        return Fail("no Theora stream");

    // The remaining headers: comments and setup of each stream.
    while (videoHeaders < 3 || (s.m_bAudioStream && audioHeaders < 3))
    {
        ogg_packet packet;
        int result;
        // Stops at three headers, because the packets behind them are pictures or sound and must
        // stay queued for decoding.
        while (videoHeaders < 3 && (result = ogg_stream_packetout(&s.m_Video, &packet)) != 0)
        {
            // th_decode_headerin returns 0 for a picture packet, so a stream whose pictures begin
            // before its third header is refused here too.
            if (result < 0 || th_decode_headerin(&s.m_Info, &s.m_Comment, &s.m_pSetup, &packet) <= 0)
                return Fail("damaged Theora headers");
            ++videoHeaders;
        }
        while (s.m_bAudioStream && audioHeaders < 3 &&
               (result = ogg_stream_packetout(&s.m_Audio, &packet)) != 0)
        {
            if (result < 0 || vorbis_synthesis_headerin(&s.m_AudioInfo, &s.m_AudioComment, &packet) != 0)
                return Fail("damaged Vorbis headers");
            ++audioHeaders;
        }
        if (videoHeaders >= 3 && (!s.m_bAudioStream || audioHeaders >= 3))
            break;
        if (ogg_sync_pageout(&s.m_Sync, &page) > 0)
            QueuePage(&page);
        else if (!ReadMore())
            return Fail("the file ends inside the headers");
    }

    const th_info& info = s.m_Info;
    // The picture has to lie inside the coded frame, since the row conversion reads the planes at
    // pic_x and pic_y without further checks.
    if (info.pic_width == 0 || info.pic_height == 0 || info.pic_width > kMaxSide ||
        info.pic_height > kMaxSide || info.pic_x + info.pic_width > info.frame_width ||
        info.pic_y + info.pic_height > info.frame_height)
        return Fail("unsupported picture size");
    if (info.pixel_fmt != TH_PF_420 && info.pixel_fmt != TH_PF_422 && info.pixel_fmt != TH_PF_444)
        return Fail("unsupported pixel format");
    if (info.fps_numerator == 0 || info.fps_denominator == 0)
        return Fail("no frame rate");
    m_pDecoder = th_decode_alloc(&info, s.m_pSetup);
    if (!m_pDecoder)
        return Fail("the Theora decoder refused the headers");
    // Without stripes each picture is converted whole after its decode.
    th_stripe_callback stripes{this, &tState::StripeDecoded};
    th_decode_ctl(static_cast<th_dec_ctx*>(m_pDecoder), TH_DECCTL_SET_STRIPE_CB, &stripes, sizeof(stripes));

    // Sound that cannot be set up does not fail the movie: m_bAudioReady stays false and it plays
    // silent.
    if (s.m_bAudioStream && audioHeaders >= 3 && s.m_AudioInfo.channels > 0 && s.m_AudioInfo.rate > 0 &&
        vorbis_synthesis_init(&s.m_Dsp, &s.m_AudioInfo) == 0)
    {
        vorbis_block_init(&s.m_Dsp, &s.m_Block);
        s.m_bDsp = true;
        m_bAudioReady = true;
    }
    return true;
}

// Replaces the finished link by the one whose first page QueuePage stored. False leaves the reason
// in m_strError and makes DecodeFrame end the clip.
bool MXTheoraDecoder::StartNextLink()
{
    tState& s = *m_pState;
    std::vector<unsigned char> header, body;
    // Swapping empties the stored page, which lets ReadPage read again, while the local vectors
    // keep the bytes alive that the page below points to.
    header.swap(s.m_aNextLinkHeader);
    body.swap(s.m_aNextLinkBody);
    const bool hadAudio = m_bAudioReady;
    CloseLink();
    ogg_page page{};
    page.header = header.data();
    page.header_len = static_cast<long>(header.size());
    page.body = body.data();
    page.body_len = static_cast<long>(body.size());
    if (!ReadHeaders(&page))
        return false;
    // The textures and the sound stream were made for the first link.
    const th_info& info = s.m_Info;
    if (info.pic_width != m_ulWidth || info.pic_height != m_ulHeight)
    {
        m_strError = "a chained part of another picture size";
        return false;
    }
    // Planes are handed over whole: another frame size, offset or chroma layout would not fit them.
    if (m_iOutputMode == OUTPUT_YCBCR && !(LayoutOf(&info) == m_Layout))
    {
        m_strError = "a chained part of another plane layout";
        return false;
    }
    // hadAudio is the state of the link just ended, so once a link has played silent, the later
    // ones do too.
    if (m_bAudioReady && (!hadAudio || static_cast<uint32_t>(s.m_AudioInfo.rate) != m_ulSampleRate))
    {
        MXWarningOn("Video", "A chained part of the movie has sound at another rate: it plays silent");
        m_bAudioReady = false;
    }
    // The channel count may differ between links because the output is always mixed to two
    // channels.
    m_ulSourceChannels = m_bAudioReady ? static_cast<uint32_t>(s.m_AudioInfo.channels) : m_ulSourceChannels;
    // The count from the file's tail was the first link's.
    m_ulLastFrame = 0;
    return true;
}

// Returns the number of frames according to the highest granule position of the video stream in
// the tail, or 0 if none is found there.
uint32_t MXTheoraDecoder::FindLastFrame()
{
    // The tail goes through a sync state of its own; the source then returns to where reading had got.
    const uint64_t size = m_pSource->GetSize();
    const uint64_t start = size > kTheoraTailBytes ? size - kTheoraTailBytes : 0;
    uint32_t frames = 0;
    if (m_pSource->Seek(start))
    {
        ogg_sync_state tail;
        ogg_sync_init(&tail);
        for (;;)
        {
            char* buffer = ogg_sync_buffer(&tail, kTheoraReadChunk);
            const uint64_t count = buffer ? m_pSource->Read(buffer, kTheoraReadChunk) : 0;
            ogg_sync_wrote(&tail, static_cast<long>(count));
            ogg_page page;
            int result;
            while ((result = ogg_sync_pageout(&tail, &page)) != 0)
            {
                // The search usually starts in the middle of a page, so skipped bytes are normal
                // here and do not mark the file as damaged.
                if (result < 0 || ogg_page_serialno(&page) != m_pState->m_Video.serialno)
                    continue;
                const ogg_int64_t granule = ogg_page_granulepos(&page);
                // A granule position of -1 marks a page on which no packet ends.
                if (granule >= 0)
                {
                    // The frame index counts from 0, so index 29 means 30 frames.
                    const ogg_int64_t frame = th_granule_frame(m_pDecoder, granule);
                    if (frame >= 0 && frame < 0x7FFFFFFF)
                        frames = std::max(frames, static_cast<uint32_t>(frame + 1));
                }
            }
            // Checked after the pages are taken out, so those completed by the last read are still
            // counted.
            if (count == 0)
                break;
        }
        ogg_sync_clear(&tail);
    }
    m_pSource->Seek(m_uqReadPosition);
    return frames;
}

uint32_t MXTheoraDecoder::GetFrameCount() const
{
    // The number of frames decoded so far takes over when the tail gave no count or too small a
    // one, as after a change of link.
    return std::max(m_ulLastFrame, m_ulNextFrame);
}

// Builds all decoder state anew, which also clears an earlier end or damage. If the source cannot
// seek to 0, the present state is left as it was.
bool MXTheoraDecoder::Rewind()
{
    if (!m_pSource->Seek(0))
        return false;
    m_uqReadPosition = 0;
    return Open();
}

// Appends to out without clearing it and empties the internal buffer, making room below the limit
// that DecodeAudio keeps.
void MXTheoraDecoder::TakeAudio(std::vector<float>& out)
{
    out.insert(out.end(), m_aAudio.begin(), m_aAudio.end());
    m_aAudio.clear();
}

// Mixes sample i of all channels to a stereo pair. Centre and surround channels are added at about
// 0.7, and the LFE channel is left out.
void MXTheoraMixToStereo(const float* const* pcm, uint32_t channels, int i, float& left, float& right)
{
    // Vorbis channel order: L R | L C R | FL FR RL RR | FL C FR RL RR | FL C FR RL RR LFE |
    // FL C FR SL SR RC LFE | FL C FR SL SR RL RR LFE.
    constexpr float h = 0.7071f;
    switch (channels)
    {
    case 1:
        left = right = pcm[0][i];
        break;
    case 3:
        left = pcm[0][i] + h * pcm[1][i];
        right = pcm[2][i] + h * pcm[1][i];
        break;
    case 4:
        left = pcm[0][i] + h * pcm[2][i];
        right = pcm[1][i] + h * pcm[3][i];
        break;
    case 5:
    case 6:
        left = pcm[0][i] + h * pcm[1][i] + h * pcm[3][i];
        right = pcm[2][i] + h * pcm[1][i] + h * pcm[4][i];
        break;
    // The single rear centre goes to both sides at half strength.
    case 7:
        left = pcm[0][i] + h * pcm[1][i] + h * pcm[3][i] + 0.5f * pcm[5][i];
        right = pcm[2][i] + h * pcm[1][i] + h * pcm[4][i] + 0.5f * pcm[5][i];
        break;
    case 8:
        left = pcm[0][i] + h * pcm[1][i] + h * pcm[3][i] + h * pcm[5][i];
        right = pcm[2][i] + h * pcm[1][i] + h * pcm[4][i] + h * pcm[6][i];
        break;
    // Stereo, and more than eight channels, of which the first two are used. One channel has its
    // own case because pcm[1] would not exist.
    default:
        left = pcm[0][i];
        right = pcm[1][i];
        break;
    }
    // The sums can exceed full scale: with six channels all at 1.0, left is 1 + 0.7071 + 0.7071,
    // about 2.41, and is cut to 1.
    left = std::clamp(left, -1.0f, 1.0f);
    right = std::clamp(right, -1.0f, 1.0f);
}

// Decodes all queued sound packets into m_aAudio as interleaved left and right samples.
// DecodeFrame calls it after each page it reads, so sound gets ahead of the pictures by as much as
// the file's interleaving puts there.
void MXTheoraDecoder::DecodeAudio()
{
    if (!m_bAudioReady)
        return;
    tState& s = *m_pState;
    ogg_packet packet;
    int result;
    while ((result = ogg_stream_packetout(&s.m_Audio, &packet)) != 0)
    {
        if (result < 0)
            continue; // a gap in the sound only costs the sound
        if (vorbis_synthesis(&s.m_Block, &packet) == 0)
            vorbis_synthesis_blockin(&s.m_Dsp, &s.m_Block);
        float** pcm = nullptr;
        int count;
        while ((count = vorbis_synthesis_pcmout(&s.m_Dsp, &pcm)) > 0)
        {
            const uint32_t channels = m_ulSourceChannels;
            // A batch that would pass the limit is dropped whole, which keeps left and right
            // paired.
            if (m_aAudio.size() + std::size_t(count) * 2 <= kTheoraMaxBufferedAudio)
                for (int i = 0; i < count; ++i)
                {
                    float left;
                    float right;
                    MXTheoraMixToStereo(pcm, channels, i, left, right);
                    m_aAudio.push_back(left);
                    m_aAudio.push_back(right);
                }
            // Done for dropped batches as well; otherwise vorbis_synthesis_pcmout would return the
            // same samples again and the loop would not end.
            vorbis_synthesis_read(&s.m_Dsp, count);
        }
    }
}

// Decodes the next picture into out, which must hold GetFrameBytes() bytes. frameIndex is set only
// on success; after damage inside a packet, out may be partly written. Once it has returned false
// for the end or for damage, it goes on doing so until Rewind or Open.
bool MXTheoraDecoder::DecodeFrame(uint8_t* out, uint32_t& frameIndex)
{
    if (!m_pDecoder || m_bEnded)
        return false;
    tState& s = *m_pState;
    for (;;)
    {
        ogg_packet packet;
        const int result = ogg_stream_packetout(&s.m_Video, &packet);
        if (result == 0)
        {
            const bool more = ReadPage();
            // Runs even when no page was read, so the old link's remaining sound is decoded before
            // StartNextLink frees its stream.
            DecodeAudio();
            if (more && !m_bDamaged)
                continue;
            // This point is reached when no page could be read or damage was met. A waiting link
            // continues the clip; without one, a last page flagged as the end of the stream makes
            // this a normal end, and m_bDamaged stays false.
            if (!m_bDamaged && !s.m_aNextLinkHeader.empty())
            {
                if (StartNextLink())
                    continue;
                // The rest cannot be shown with this clip's textures: it ends here, as at damage.
                m_bDamaged = true;
            }
            // The source ended before the stream's last page: a file cut short.
            else if (!m_bDamaged && !s.m_Video.e_o_s)
            {
                m_strError = "the file ends before its last frame";
                m_bDamaged = true;
            }
        }
        // A gap in the pictures or bytes that are no page: the clip ends there.
        if (result < 0 || m_bDamaged || result == 0)
        {
            m_bDamaged = m_bDamaged || result < 0;
            m_bEnded = true;
            return false;
        }
        ogg_int64_t granule = -1;
        // Set only around the decode call, so the callback never sees a buffer of an earlier
        // frame.
        s.m_pStripeOut = out;
        s.m_ulStripeRows = 0;
        const int decoded = th_decode_packetin(static_cast<th_dec_ctx*>(m_pDecoder), &packet, &granule);
        s.m_pStripeOut = nullptr;
        if (decoded != 0 && decoded != TH_DUPFRAME)
        {
            m_bDamaged = true;
            m_bEnded = true;
            return false;
        }
        // A repeated frame comes without stripes (and out may hold another picture than the last).
        const bool planes = m_iOutputMode == OUTPUT_YCBCR;
        // In plane mode the whole coded frame counts, otherwise just the picture: 1088 rows
        // against 1080 for a 1080p movie. If the stripes did not cover it, the picture is fetched
        // from the decoder and written whole.
        if (s.m_ulStripeRows != (planes ? m_Layout.m_ulFrameHeight : m_ulHeight))
        {
            th_ycbcr_buffer buffer;
            th_decode_ycbcr_out(static_cast<th_dec_ctx*>(m_pDecoder), buffer);
            if (planes)
                CopyPlaneRows(buffer, 0, m_Layout.m_ulFrameHeight, out);
            else
                ConvertRows(buffer, 0, m_ulHeight, out);
        }
        // Counts on across links, so the index does not start again at 0 within a chained file.
        frameIndex = m_ulNextFrame++;
        return true;
    }
}

// Converts picture rows first to end, end excluded, into their places in out. Called for single
// stripes and for whole pictures, so it must not read rows outside the range, which may not be
// decoded yet.
void MXTheoraDecoder::ConvertRows(const void* planeData, uint32_t first, uint32_t end, uint8_t* out)
{
    const auto* planes = static_cast<const th_img_plane*>(planeData);
    const th_info& info = m_pState->m_Info;
    const int xShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    const uint32_t bpp = GetBytesPerPixel();
    const std::size_t rowBytes = std::size_t(m_ulWidth) * bpp;
    auto plane = [planes](int index, uint32_t row)
    { return planes[index].data + std::ptrdiff_t(row) * planes[index].stride; };
    for (uint32_t y = first; y < end;)
    {
        // Pairing goes by the row in the frame, not in the picture. With 4:2:0 and pic_y 1,
        // picture row 0 is frame row 1 and is converted alone; frame rows 2 and 3 then share
        // chroma row 1.
        const uint32_t row = info.pic_y + y;
        const uint32_t chromaRow = row >> yShift;
        // Two rows on one chroma row share its part of the sums.
        if (yShift && (row & 1) == 0 && y + 1 < end)
        {
            MXConvertYCbCrRowPair(plane(0, row), plane(0, row + 1), plane(1, chromaRow), plane(2, chromaRow),
                                  info.pic_x, xShift, m_ulWidth, bpp, out + y * rowBytes,
                                  out + (y + 1) * rowBytes);
            y += 2;
            continue;
        }
        MXConvertYCbCrRow(plane(0, row), plane(1, chromaRow), plane(2, chromaRow), info.pic_x, xShift,
                          m_ulWidth, bpp, out + y * rowBytes);
        ++y;
    }
}

// Takes the header info as a parameter so that StartNextLink can compare a new link's layout with
// the one in m_Layout. The chroma shifts are 1 and 1 for 4:2:0, 1 and 0 for 4:2:2, and 0 and 0 for
// 4:4:4.
MXVideoPlaneLayout MXTheoraDecoder::LayoutOf(const void* infoData) const
{
    const th_info& info = *static_cast<const th_info*>(infoData);
    MXVideoPlaneLayout layout;
    layout.m_ulFrameWidth = info.frame_width;
    layout.m_ulFrameHeight = info.frame_height;
    layout.m_ulPictureX = info.pic_x;
    layout.m_ulPictureY = info.pic_y;
    layout.m_ulPictureWidth = info.pic_width;
    layout.m_ulPictureHeight = info.pic_height;
    layout.m_ulChromaShiftX = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    layout.m_ulChromaShiftY = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    return layout;
}

// Copies luma rows first to end and the matching chroma rows into the three planes of out. The
// rows are packed at the plane's width, without the decoder's stride.
void MXTheoraDecoder::CopyPlaneRows(const void* planeData, uint32_t first, uint32_t end, uint8_t* out) const
{
    const auto* planes = static_cast<const th_img_plane*>(planeData);
    for (uint32_t index = 0; index < 3; ++index)
    {
        const uint32_t shift = index ? m_Layout.m_ulChromaShiftY : 0;
        const uint32_t width = m_Layout.GetPlaneWidth(index);
        // The chroma end is rounded up, so an odd luma end keeps its chroma row: end 9 at shift 1
        // gives 5. The plane height limits the result.
        const uint32_t rowEnd = std::min((end + (1u << shift) - 1) >> shift, m_Layout.GetPlaneHeight(index));
        uint8_t* target = out + m_Layout.GetPlaneOffset(index);
        // The stride is signed because libtheora allows negative ones, hence the ptrdiff_t in the
        // row offset.
        for (uint32_t row = first >> shift; row < rowEnd; ++row)
            StreamRow(planes[index].data + std::ptrdiff_t(row) * planes[index].stride,
                      target + std::size_t(row) * width, width);
    }
    // The streamed stores are seen by whoever takes the frame after the queue's lock.
    _mm_sfence();
}
