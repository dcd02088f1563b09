// The program's picture of its own window: the back buffer of the last frame drawn, written as a PNG
// (KELVARAN_SCREENSHOT, read by the program's entry once its frame loop has stopped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MXRenderPipeline;

// 8-bit RGB, rows from the top; `rgba` holds width x height texels of four bytes (alpha is dropped).
// False with the reason in `error` when the file cannot be written.
[[nodiscard]] bool MXWritePNG(const std::string& path, uint32_t width, uint32_t height,
                              const std::vector<uint8_t>& rgba, std::string& error);

// Reads the pipeline's swap chain back on the calling thread (the one the frame loop ran on) and writes it.
[[nodiscard]] bool MXWriteScreenshot(MXRenderPipeline* pipeline, const std::string& path, std::string& error);
