// Bitmap fonts rendered at build time: a system font, found by family through fontconfig, is rasterised
// with FreeType into one page of glyph cells, written as the two sources the engine's importers read: a
// font description (".fnt", XML) and its page (".dds", 32-bit, white with the glyph coverage in alpha).
//
//   procedural/font/<name>.xml:  <bitmapfont family="..." pixels="..."/>
//       makes import/common/font/<name>.fnt and import/common/texture/<name>_page.dds in the game folder;
//       characters 32 to 126 are drawn, every other code has no cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tBitmapFontSource
{
    std::string m_strFamily = "monospace";
    uint32_t m_ulPixels = 16; // 6 to 64
};

struct tBitmapFontFiles
{
    std::string m_strDescription;  // the ".fnt" text
    std::vector<uint8_t> m_acPage; // the ".dds" bytes
};

// False with the reason in `error` when the description is malformed, no font is found or a glyph does not
// fit the page.
[[nodiscard]] bool MXParseBitmapFontSource(const std::string& text, tBitmapFontSource& out,
                                           std::string& error);
// The file of the installed font that fontconfig picks for the family.
[[nodiscard]] bool MXFindSystemFontFile(const std::string& family, std::string& file, std::string& error);
[[nodiscard]] bool MXRenderBitmapFont(const tBitmapFontSource& source, const std::string& pageFile,
                                      tBitmapFontFiles& out, std::string& error);
