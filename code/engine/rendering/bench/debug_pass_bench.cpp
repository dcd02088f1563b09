// One frame of the debug-draw pass's vertex work: 100,000 lines in batches and 2,000 short screen texts
// in the debug font, from the frame's record copies into mapped buffers. The floor is the same vertex
// data written by a plain loop over contiguous records, with no batching and no glyph lookup.
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXDebugDrawBatches.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
// At two vertices a line, as in the floor below, this is 200,000 vertices. That is more than the
// 0x20000 (131,072) the sink's buffer holds, so one frame of lines cannot fit in a single mapping.
constexpr int kBenchLines = 100000;
constexpr int kBenchTexts = 2000;
// Must match the length of the labels BenchFill prints, because the floor sizes its font buffer
// and its glyph loop from it.
constexpr int kBenchTextLength = 5;
constexpr float kBenchWidth = 1920.0f;
constexpr float kBenchHeight = 1080.0f;

class BenchSink final : public MXDebugBatchSink
{
public:
    BenchSink() : m_aBuffer(0x20000) {}
    // Each mapping hands out the same storage, so a later batch overwrites an earlier one. The
    // size in the constructor has to cover the vertex budget passed to MXDebugWrite3D.
    tDebugVertex* Map() override { return m_aBuffer.data(); }
    void Draw(uint32_t vertices, bool) override
    {
        // Nothing reads the vertices back, so the pointer is handed to the benchmark library to
        // keep the writes from being dropped.
        benchmark::DoNotOptimize(m_aBuffer.data());
        m_ulDrawn += vertices;
    }
    std::vector<tDebugVertex> m_aBuffer;
    uint64_t m_ulDrawn = 0;
};

MXProjectData_Core_Font BenchFont()
{
    MXProjectData_Core_Font font;
    font.m_ulFontSize = 16;
    font.m_apCharacters.resize(MXProjectData_Core_Font::kCharacterCount);
    for (uint32_t c = 0; c < MXProjectData_Core_Font::kCharacterCount; ++c)
    {
        auto& glyph = font.m_apCharacters[c];
        glyph.m_vSize = MXVector2(7.0f, 13.0f);
        glyph.m_slAdvanceX = 8;
        // Cells lie in a 16 by 16 grid over the page: 'T' (84) is column 4, row 5, so its minimum
        // is (0.25, 0.3125).
        glyph.m_vUV.m_vMin =
            MXVector2(static_cast<float>(c % 16) / 16.0f, static_cast<float>(c / 16) / 16.0f);
        glyph.m_vUV.m_vMax = glyph.m_vUV.m_vMin + MXVector2(1.0f / 16.0f, 1.0f / 16.0f);
    }
    return font;
}

void BenchFill(MXRenderDebugManager::tDrawLists& lists)
{
    MXRenderDebugManager::Line line;
    line.m_ulColor = 0xFF00FF00u;
    for (int i = 0; i < kBenchLines; ++i)
    {
        line.m_vStart = MXVector3(static_cast<float>(i), 0.0f, 0.0f);
        line.m_vEnd = MXVector3(static_cast<float>(i), 1.0f, 0.0f);
        lists.m_Lines.PushBack(line);
    }
    MXRenderDebugManager::Text text;
    text.m_bScreen = 1;
    text.m_ulColor = 0xFFFFFFFFu;
    char label[16];
    for (int i = 0; i < kBenchTexts; ++i)
    {
        // One letter and four digits: "T0000" to "T1999", five glyphs each.
        std::snprintf(label, sizeof(label), "T%04d", i);
        text.m_strText = label;
        // Forty labels a row, 48 pixels apart, in 50 rows of 20 pixels. The last label starts at
        // (1872, 980) and ends near (1912, 993), so all of them stay inside the 1920 by 1080 view
        // and none is lost to clipping.
        text.m_vPosition =
            MXVector3(static_cast<float>((i % 40) * 48), static_cast<float>((i / 40) * 20), 0.0f);
        lists.m_Texts.PushBack(text);
    }
}

void BM_DebugPass_Frame(benchmark::State& state)
{
    MXRenderDebugManager::tDrawLists lists;
    // Filled once, ahead of the timed loop, so building the records is not part of the figure.
    BenchFill(lists);
    const MXProjectData_Core_Font font = BenchFont();
    BenchSink sink;
    // 2,000 texts of 5 glyphs at 6 vertices need 60,000, which fits in these 65,536.
    std::vector<tTextVertex> fontBuffer(0x10000);
    for (auto _ : state)
    {
        MXDebugWrite3D(lists, 0x20000, sink);
        const uint32_t triangles =
            MXDebugWriteText(lists, font, nullptr, kBenchWidth, kBenchHeight, fontBuffer.data(), 0x10000);
        benchmark::DoNotOptimize(triangles);
    }
    // An extra run after the timed loop, for the counter only. With every glyph drawn it reports
    // 20,000.
    state.counters["glyph_triangles"] =
        MXDebugWriteText(lists, font, nullptr, kBenchWidth, kBenchHeight, fontBuffer.data(), 0x10000);
}
BENCHMARK(BM_DebugPass_Frame)->Unit(benchmark::kMillisecond);

// The floor: the same vertices written straight from contiguous records.
void BM_DebugPass_PlainLoop(benchmark::State& state)
{
    struct tPlainLine
    {
        MXVector3 a, b;
        uint32_t colour;
    };
    std::vector<tPlainLine> lines(kBenchLines);
    for (int i = 0; i < kBenchLines; ++i)
        lines[i] = {MXVector3(static_cast<float>(i), 0, 0), MXVector3(static_cast<float>(i), 1, 0),
                    0xFF00FF00u};
    std::vector<tDebugVertex> vertices(2 * kBenchLines);
    std::vector<tTextVertex> fontBuffer(kBenchTexts * kBenchTextLength * 6);
    for (auto _ : state)
    {
        for (int i = 0; i < kBenchLines; ++i)
        {
            // Red is the lowest byte: 0xFF00FF00 unpacks to (0, 1, 0, 1), opaque green.
            const float c[4] = {static_cast<float>(lines[i].colour & 0xFF) / 255.0f,
                                static_cast<float>((lines[i].colour >> 8) & 0xFF) / 255.0f,
                                static_cast<float>((lines[i].colour >> 16) & 0xFF) / 255.0f,
                                static_cast<float>(lines[i].colour >> 24) / 255.0f};
            vertices[2 * i] = {lines[i].a, {c[0], c[1], c[2], c[3]}};
            vertices[2 * i + 1] = {lines[i].b, {c[0], c[1], c[2], c[3]}};
        }
        tTextVertex* out = fontBuffer.data();
        for (int t = 0; t < kBenchTexts; ++t)
        {
            float x = static_cast<float>((t % 40) * 48);
            const float y = static_cast<float>((t / 40) * 20);
            // The pen advances 8 pixels for a glyph 7 wide, the same metrics BenchFont sets.
            for (int k = 0; k < kBenchTextLength; ++k, x += 8.0f)
            {
                // Pixels to normalised device coordinates, with y negated because it points up
                // there: x = 0 gives -1, y = 0 gives 1 and y = 13 about 0.976.
                const float l = x / kBenchWidth * 2 - 1, r = (x + 7) / kBenchWidth * 2 - 1;
                const float top = -(y / kBenchHeight * 2 - 1), bottom = -((y + 13) / kBenchHeight * 2 - 1);
                // The corners run round the quad from the top left, and the triangles a-b-c and
                // a-c-d share the diagonal. The texture coordinates are constants, which leaves
                // the glyph lookup out of the floor.
                const tTextVertex a{l, top, 0, 0, 0, 0xFFFFFFFFu}, b{r, top, 0, 1, 0, 0xFFFFFFFFu};
                const tTextVertex c{r, bottom, 0, 1, 1, 0xFFFFFFFFu}, d{l, bottom, 0, 0, 1, 0xFFFFFFFFu};
                *out++ = a;
                *out++ = b;
                *out++ = c;
                *out++ = a;
                *out++ = c;
                *out++ = d;
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(fontBuffer.data());
    }
}
BENCHMARK(BM_DebugPass_PlainLoop)->Unit(benchmark::kMillisecond);
} // namespace
