// Arbitrary bytes as the content of a file opened through the compressed stream: a plain file, a gzip
// member or a damaged one must all end in data or a refusal, never in a crash or a fatal stop.
#include "IO/MXIOStream_CompressedZLib.h"
#include "IO/MXIOStream_Memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXRefPtr<MXIOStream_Memory> file = new MXIOStream_Memory(bytes.data(), size);
    MXRefPtr<MXIOStream_CompressedZLib> stream = new MXIOStream_CompressedZLib(file.get());
    if (!stream->Open("fuzz", MXIOStream::OPEN_READ))
        return 0;
    const int64_t length = stream->GetSize();
    if (length >= 0)
    {
        std::vector<uint8_t> content(static_cast<size_t>(length) + 1);
        const int64_t got = stream->Read(content.data(), static_cast<uint64_t>(length));
        if (got < 0 || got > length)
            __builtin_trap();
    }
    stream->IsEOF();
    stream->Tell();
    stream->Close();
    return 0;
}
