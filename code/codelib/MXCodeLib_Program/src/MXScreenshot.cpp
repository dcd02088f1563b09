/*
 * Reads the back buffer texture from OpenGL and saves it as a PNG, encoding the format here with
 * only zlib's help. Pixels are filtered row by row, compressed, wrapped in chunks and assembled in
 * memory before the file is opened. Taking a screenshot needs the GL context current on the
 * calling thread; writing a PNG from given pixels does not.
 */
#include "MXScreenshot.h"

#include "RenderGL/MXRenderer_GL.h"
#include "Rendering/MXRenderPipeline.h"

#include <epoxy/gl.h>
#include <zlib.h>

#include <cstdio>
#include <memory>

namespace
{
// Most significant byte first, whatever the machine's own order: 258 becomes 00 00 01 02.
void PutBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char type[4], const std::string& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The length above counts the data alone, but the checksum covers the type and the data, so
    // its start is marked between the two.
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}
} // namespace

bool MXWritePNG(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                std::string& error)
{
    // Widened before multiplying, so that large sizes do not wrap in 32 bits. The pixels must be
    // packed without padding between rows.
    if (width == 0 || height == 0 || rgba.size() != static_cast<size_t>(width) * height * 4u)
    {
        error = "no image to write";
        return false;
    }
    // Each row: filter "up" (the difference to the row above), which keeps a rendered frame small.
    const size_t rowBytes = static_cast<size_t>(width) * 3u;
    std::vector<uint8_t> rows;
    rows.reserve((rowBytes + 1) * height);
    for (uint32_t y = 0; y < height; ++y)
    {
        rows.push_back(2);
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* texel = &rgba[(static_cast<size_t>(y) * width + x) * 4u];
            const uint8_t* above = y ? texel - static_cast<size_t>(width) * 4u : nullptr;
            // Alpha is dropped. The difference wraps modulo 256: 10 under 20 is stored as 246, and
            // a reader gets 10 back from 246 + 20. The first row has nothing above it and is
            // stored as it is.
            for (int c = 0; c < 3; ++c)
                rows.push_back(static_cast<uint8_t>(texel[c] - (above ? above[c] : 0)));
        }
    }
    // The worst-case size; compress2 replaces it with the real one, to which the buffer is then
    // cut.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, rows.data(),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
    {
        error = "the image could not be compressed";
        return false;
    }
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    // The explicit length is needed because the string contains zero bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, standard filters, no interlace
    std::string file("\x89PNG\r\n\x1A\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    // Closes the file on every return, and is not called when the open failed.
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    // Flushed here because the result of the automatic close is lost, and a late write error with
    // it.
    if (!out || std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() ||
        std::fflush(out.get()) != 0)
    {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool MXWriteScreenshot(MXRenderPipeline* pipeline, const std::string& path, std::string& error)
{
    MXRenderWindow* window = pipeline ? pipeline->GetSwapChain() : nullptr;
    // Texture name 0 means no texture in OpenGL.
    if (!window || !window->m_uBackBufferTexture)
    {
        error = "no frame was drawn";
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(window->m_ulWidth) * window->m_ulHeight * 4u);
    glGetTextureImage(window->m_uBackBufferTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(rgba.size()), rgba.data());
    return MXWritePNG(path, window->m_ulWidth, window->m_ulHeight, rgba, error);
}
