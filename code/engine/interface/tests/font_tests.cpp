// Movie text in the fonts that font movies export: the default-font hand-off, shaping and wrapping into
// the text field, and what a bad font file or font movie does.
#include "FileManager/MXFileSystemInterface.h"
#include "Interface/MXInterfaceProcess.h"
#include "Interface/MXMovieFontLibrary.h"
#include "InterfaceScratch.h"
#include "ScratchFolder.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
// The face the sample's font movie exports, from its Debian package.
std::vector<uint8_t> FontTestFace()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

struct tFontTestBox
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

tFontTestBox FontTestBounds(const std::vector<tInterfaceGlyph>& glyphs)
{
    tFontTestBox box;
    for (const tInterfaceGlyph& glyph : glyphs)
    {
        for (const MXVector2& corner : glyph.m_avCorners)
        {
            box.x0 = std::min(box.x0, corner.x);
            box.y0 = std::min(box.y0, corner.y);
            box.x1 = std::max(box.x1, corner.x);
            box.y1 = std::max(box.y1, corner.y);
        }
    }
    return box;
}

// Distinct line tops of a run laid out unrotated.
std::size_t FontTestLines(const std::vector<tInterfaceGlyph>& glyphs, float lineHeight)
{
    std::vector<float> baselines;
    for (const tInterfaceGlyph& glyph : glyphs)
    {
        const float bottom = glyph.m_avCorners[2].y;
        if (std::none_of(baselines.begin(), baselines.end(),
                         [&](float b) { return std::abs(b - bottom) < lineHeight * 0.5f; }))
            baselines.push_back(bottom);
    }
    return baselines.size();
}

class MovieFontTest : public MXInterfaceScratchTest
{
protected:
    void SetUp() override
    {
        MXInterfaceScratchTest::SetUp();
        m_acFace = FontTestFace();
        ASSERT_GT(m_acFace.size(), 1000u) << "fonts-dejavu-core is installed by scripts/setup.sh";
    }
    std::vector<uint8_t> m_acFace;
};
} // namespace

TEST_F(MovieFontTest, ShapedTextStaysInsideItsFieldAndWrapsAtSpaces)
{
    MXMovieFontLibrary fonts;
    ASSERT_TRUE(fonts.AddFont("Test Sans", m_acFace));
    fonts.MapFont("$DefaultFont", "Test Sans");
    EXPECT_EQ(fonts.ResolveFont("$DefaultFont"), "Test Sans");
    EXPECT_EQ(fonts.ResolveFont("Test Sans"), "Test Sans");
    EXPECT_EQ(fonts.ResolveFont("Other"), "");

    tMovieTextLayout layout;
    layout.m_fX = 100.0f;
    layout.m_fY = 50.0f;
    layout.m_fWidth = 400.0f;
    layout.m_fHeight = 200.0f;
    layout.m_fPixelSize = 20.0f;
    std::vector<tInterfaceGlyph> line;
    ASSERT_TRUE(fonts.LayOutText(u"Sample panel", "$DefaultFont", layout, line));
    EXPECT_EQ(line.size(), 11u) << "one glyph a letter; the space has none";
    const tFontTestBox box = FontTestBounds(line);
    EXPECT_GE(box.x0, 100.0f);
    EXPECT_GE(box.y0, 50.0f);
    EXPECT_LT(box.x1, 300.0f);
    EXPECT_LT(box.y1, 80.0f);
    EXPECT_EQ(FontTestLines(line, 20.0f), 1u);

    // Kerning: HarfBuzz pulls the V under the A's arm, so "AV" is narrower than "AX".
    std::vector<tInterfaceGlyph> av, ax;
    fonts.LayOutText(u"AV", "Test Sans", layout, av);
    fonts.LayOutText(u"AX", "Test Sans", layout, ax);
    ASSERT_EQ(av.size(), 2u);
    ASSERT_EQ(ax.size(), 2u);
    EXPECT_LT(av[1].m_avCorners[0].x - av[0].m_avCorners[0].x,
              ax[1].m_avCorners[0].x - ax[0].m_avCorners[0].x);

    // A narrow field breaks at spaces and never lets a glyph past its right edge; a line feed breaks too.
    layout.m_fWidth = 90.0f;
    std::vector<tInterfaceGlyph> wrapped;
    fonts.LayOutText(u"one two three four", "Test Sans", layout, wrapped);
    EXPECT_EQ(wrapped.size(), 15u);
    EXPECT_LE(FontTestBounds(wrapped).x1, 190.0f);
    EXPECT_GE(FontTestLines(wrapped, 20.0f), 2u);
    std::vector<tInterfaceGlyph> fed;
    layout.m_fWidth = 400.0f;
    fonts.LayOutText(u"one\ntwo", "Test Sans", layout, fed);
    EXPECT_EQ(FontTestLines(fed, 20.0f), 2u);

    // Lines below the field are not drawn.
    layout.m_fHeight = 20.0f;
    std::vector<tInterfaceGlyph> cut;
    fonts.LayOutText(u"one\ntwo\nthree", "Test Sans", layout, cut);
    EXPECT_EQ(cut.size(), 3u);

    // Turned by a quarter about the field's corner, the line runs down the screen.
    layout.m_fHeight = 200.0f;
    layout.m_fRotation = 3.14159265f / 2.0f;
    std::vector<tInterfaceGlyph> turned;
    fonts.LayOutText(u"Sample", "Test Sans", layout, turned);
    const tFontTestBox turnedBox = FontTestBounds(turned);
    EXPECT_GT(turnedBox.y1 - turnedBox.y0, turnedBox.x1 - turnedBox.x0);
    EXPECT_LE(turnedBox.x1, 100.5f) << "the glyphs stand left of the corner they turn about";

    // Every glyph's coverage sits in the image the glyphs refer to.
    const tInterfaceImage& image = fonts.GetGlyphImage();
    ASSERT_EQ(image.m_acPixels.size(), std::size_t(image.m_ulWidth) * image.m_ulHeight * 4);
    const tInterfaceGlyph& s = line[0];
    const uint32_t u = static_cast<uint32_t>((s.m_vUVMin.x + s.m_vUVMax.x) * 0.5f * image.m_ulWidth);
    const uint32_t v = static_cast<uint32_t>((s.m_vUVMin.y + s.m_vUVMax.y) * 0.5f * image.m_ulHeight);
    uint32_t covered = 0;
    for (uint32_t y = v - 3; y <= v + 3; ++y)
        for (uint32_t x = u - 3; x <= u + 3; ++x)
            covered += image.m_acPixels[(std::size_t(y) * image.m_ulWidth + x) * 4 + 3] > 128 ? 1 : 0;
    EXPECT_GT(covered, 0u) << "the S's stroke";
}

// DejaVu Sans Mono has no Hebrew; DejaVu Sans has; neither has CJK ideographs. The installed fonts are the
// tests' own folder of the two, whatever the machine has.
TEST_F(MovieFontTest, CharactersTheFontLacksComeFromAnInstalledFontAndOneNoFontHasWarnsOnce)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    const std::vector<uint8_t> mono(std::istreambuf_iterator<char>(file), {});
    ASSERT_GT(mono.size(), 1000u);
    MXTestLog log;
    MXMovieFontLibrary fonts;
    ASSERT_TRUE(fonts.AddFont("Mono", mono));
    ASSERT_TRUE(fonts.AddFont("Sans", m_acFace));
    tMovieTextLayout layout;
    layout.m_fWidth = 400.0f;
    layout.m_fHeight = 100.0f;
    layout.m_fPixelSize = 24.0f;
    const auto size = [](const tInterfaceGlyph& glyph)
    { return glyph.m_avCorners[2] - glyph.m_avCorners[0]; };

    std::vector<tInterfaceGlyph> mixed, alef, box;
    ASSERT_TRUE(fonts.LayOutText(u"M\u05D0M", "Mono", layout, mixed));
    ASSERT_TRUE(fonts.LayOutText(u"\u05D0", "Sans", layout, alef));
    ASSERT_EQ(mixed.size(), 3u);
    ASSERT_EQ(alef.size(), 1u);
    EXPECT_EQ(size(mixed[1]).x, size(alef[0]).x) << "the alef is DejaVu Sans's, not an empty box";
    EXPECT_EQ(size(mixed[1]).y, size(alef[0]).y);
    EXPECT_LT(mixed[0].m_avCorners[1].x, mixed[1].m_avCorners[0].x + 1.0f);
    EXPECT_LT(mixed[1].m_avCorners[1].x, mixed[2].m_avCorners[0].x + 1.0f) << "the pen moves on past it";
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No installed font has the character"), 0);

    for (int i = 0; i < 2; ++i)
    {
        box.clear();
        ASSERT_TRUE(fonts.LayOutText(u"\u4E00", "Mono", layout, box));
        EXPECT_EQ(box.size(), 1u) << "the empty box is drawn";
    }
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "No installed font has the character U+4E00"), 1);
}

TEST_F(MovieFontTest, AFontMovieGivesTheDefaultFontAndBadFontsOrFontMoviesWarn)
{
    WriteInterfaceFile("fonts/test_sans.ttf", std::string(m_acFace.begin(), m_acFace.end()));
    WriteInterfaceFile("fonts_test.gfx",
                       "<movie><font name=\"Test Sans\" src=\"fonts/test_sans.ttf\"/></movie>");
    WriteInterfaceFile("no_font.gfx", "<movie/>");
    WriteInterfaceFile("fonts/broken.ttf", "not a font at all");
    WriteInterfaceFile("broken_font.gfx", "<movie><font name=\"Broken\" src=\"fonts/broken.ttf\"/></movie>");
    WriteInterfaceFile("outside_font.gfx", "<movie><font name=\"Outside\" src=\"../../x.ttf\"/></movie>");
    WriteInterfaceFile("panel.gfx",
                       "<movie width=\"640\" height=\"360\"><text name=\"title\" x=\"10\" y=\"20\" "
                       "width=\"300\" height=\"40\" size=\"24\">Hello</text></movie>");
    MXTestLog log;
    MXInterfaceProcess process;
    process.SetRenderThread(std::this_thread::get_id());
    MXInterface* panel = process.CreateInterface("panel.gfx", 0, 1, nullptr, 0);
    ASSERT_NE(panel, nullptr);

    // Before any default font the text has no font to draw with.
    const auto drawn = [&]
    {
        process.UpdateMovies(0.04f, 1280, 720);
        for (int i = 0; i < 3; ++i)
            process.PrepareRenderLists();
        std::vector<tInterfaceElement> elements;
        for (int i = 0; i < 3; ++i)
        {
            elements.clear();
            process.RenderLayer(1, 1280.0f, 720.0f, elements);
        }
        return elements;
    };
    EXPECT_TRUE(drawn().empty());

    const std::pair<const char*, const char*> bad[] = {
        {"no_font.gfx", "The font movie 'no_font.gfx' exports no font"},
        {"broken_font.gfx", "The font 'Broken' is no font file FreeType can read"},
        {"outside_font.gfx", "outside the data folders: refused"},
        {"missing.gfx", "Failed to create interface template 'missing.gfx'"},
    };
    for (const auto& [movie, warning] : bad)
    {
        SCOPED_TRACE(movie);
        process.SetDefaultFont(movie);
        EXPECT_EQ(process.GetFontLibrary().ResolveFont("$DefaultFont"), "");
        EXPECT_TRUE(log.Contains(warning));
    }

    // The movie is a live one: the default font reaches its text without re-creating it.
    process.SetDefaultFont("Fonts_Test.gfx");
    EXPECT_EQ(process.GetFontLibrary().ResolveFont("$DefaultFont"), "Test Sans");
    const std::vector<tInterfaceElement> elements = drawn();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].m_iKind, 2);
    EXPECT_EQ(elements[0].m_aGlyphs.size(), 5u);
    EXPECT_EQ(elements[0].m_pGlyphImage, &process.GetFontLibrary().GetGlyphImage());
    // The 640x360 stage shows twice as large on 1280x720: the field is 20..620 x 40..120.
    const tFontTestBox box = FontTestBounds(elements[0].m_aGlyphs);
    EXPECT_GE(box.x0, 20.0f);
    EXPECT_GE(box.y0, 40.0f);
    EXPECT_LE(box.y1, 120.0f);
    EXPECT_GT(box.y1 - box.y0, 30.0f) << "24 units at twice the size";
    process.RemoveInterface(panel);
}
