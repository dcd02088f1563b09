// Arbitrary bytes as a movie file: our Ogg demuxing, header reading, last-frame search, picture conversion
// and sound mix-down must open or refuse every input and end at damage, never crash, leak or read past
// the bytes.
#include "Video/MXTheoraDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MXVideoMemorySource source(data, size);
    MXTheoraDecoder decoder(&source, size % 2 ? MXTheoraDecoder::OUTPUT_RGB : MXTheoraDecoder::OUTPUT_RGBA);
    if (!decoder.Open())
        return 0;
    std::vector<uint8_t> picture(decoder.GetFrameBytes());
    std::vector<float> sound;
    uint32_t index = 0;
    // A bounded number of pictures: a huge valid stream is not a finding.
    for (int frame = 0; frame < 64 && decoder.DecodeFrame(picture.data(), index); ++frame)
    {
        sound.clear();
        decoder.TakeAudio(sound);
    }
    if (decoder.Rewind())
        decoder.DecodeFrame(picture.data(), index);
    return 0;
}
