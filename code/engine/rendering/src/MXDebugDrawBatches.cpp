/*
 * Turns the recorded debug shapes and texts into vertices. Lines, boxes, bases and triangles go
 * through a DebugBatcher, which maps the sink when the first record arrives, hands out room record
 * by record and draws whenever the mapping is full or the batcher ends. The 3D writer uses one
 * batcher per list, the 2D writer converts pixels to device coordinates first. Text bypasses the
 * sink: its quads are written straight to the caller's array and the triangle count is returned.
 */
#include "Rendering/MXDebugDrawBatches.h"

#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXRenderCamera.h"

namespace
{
// The lowest byte becomes out[0], matching DebugPack: 0xFF0000FF gives {1, 0, 0, 1}.
void DebugColour(uint32_t colour, float (&out)[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((colour >> (8 * i)) & 0xFFu) / 255.0f;
}

// Fills mappings of the buffer record by record; a record that does not fit starts the next batch.
class DebugBatcher
{
public:
    DebugBatcher(MXDebugBatchSink& sink, uint32_t capacity, bool triangles)
        : m_Sink(sink), m_ulCapacity(capacity), m_bTriangles(triangles)
    {
    }
    // The last, partly filled batch is drawn here, so the sink has to outlive the batcher.
    ~DebugBatcher() { Flush(); }

    // Room for n vertices, or null when a record of n can never fit.
    tDebugVertex* Reserve(uint32_t n)
    {
        // Without this test a record of 24 at a capacity of 20 would flush and then still run past
        // the end of the mapping.
        if (n > m_ulCapacity)
            return nullptr;
        // At a capacity of 100, four boxes of 24 fill 96 vertices; a fifth would reach 120, so the
        // 96 are drawn and it starts a new mapping. Pointers from earlier Reserve calls must not
        // be written after that.
        if (m_pMapped && m_ulWritten + n > m_ulCapacity)
            Flush();
        if (!m_pMapped)
        {
            m_pMapped = m_Sink.Map();
            // A failed mapping loses only this record; m_pMapped stays null, so the next Reserve
            // tries again.
            if (!m_pMapped)
                return nullptr;
        }
        tDebugVertex* out = m_pMapped + m_ulWritten;
        m_ulWritten += n;
        return out;
    }

private:
    void Flush()
    {
        if (m_pMapped && m_ulWritten)
            m_Sink.Draw(m_ulWritten, m_bTriangles);
        m_pMapped = nullptr;
        m_ulWritten = 0;
    }

    MXDebugBatchSink& m_Sink;
    uint32_t m_ulCapacity;
    bool m_bTriangles;
    tDebugVertex* m_pMapped = nullptr;
    uint32_t m_ulWritten = 0;
};

void DebugVertex(tDebugVertex& out, const MXVector3& position, uint32_t colour)
{
    out.m_vPosition = position;
    DebugColour(colour, out.m_afColor);
}

constexpr uint32_t DebugPack(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}
} // namespace

void MXDebugWrite3D(const MXRenderDebugManager::tDrawLists& lists, uint32_t ulCapacity,
                    MXDebugBatchSink& sink)
{
    {
        // Each list has its own scope, so its batch is drawn before the next batcher maps the same
        // sink.
        DebugBatcher batch(sink, ulCapacity, false);
        lists.m_Lines.ForEach(
            [&](const MXRenderDebugManager::Line& line)
            {
                if (tDebugVertex* v = batch.Reserve(2))
                {
                    DebugVertex(v[0], line.m_vStart, line.m_ulColor);
                    DebugVertex(v[1], line.m_vEnd, line.m_ulColor);
                }
            });
    }
    {
        DebugBatcher batch(sink, ulCapacity, false);
        lists.m_Boxes.ForEach(
            [&](const MXRenderDebugManager::Box& box)
            {
                tDebugVertex* v = batch.Reserve(24);
                if (!v)
                    return;
                MXVector3 corners[8];
                for (int i = 0; i < 8; ++i)
                {
                    // Bit 0 of the index picks x, bit 1 y and bit 2 z: corner 5 has maximum x,
                    // minimum y and maximum z.
                    const MXVector3 local((i & 1) ? box.m_Box.m_vMax.x : box.m_Box.m_vMin.x,
                                          (i & 2) ? box.m_Box.m_vMax.y : box.m_Box.m_vMin.y,
                                          (i & 4) ? box.m_Box.m_vMax.z : box.m_Box.m_vMin.z);
                    corners[i] = box.m_mTransform.TransformPoint(local);
                }
                // Corner pairs that differ in one bit are the twelve edges.
                int k = 0;
                // An edge starts only at the corner whose bit is clear, so none comes twice:
                // corner 0 gives 0-1, 0-2 and 0-4, corner 7 gives none.
                for (int i = 0; i < 8; ++i)
                    for (int bit = 1; bit < 8; bit <<= 1)
                        if (!(i & bit))
                        {
                            DebugVertex(v[k++], corners[i], box.m_ulColor);
                            DebugVertex(v[k++], corners[i | bit], box.m_ulColor);
                        }
            });
    }
    {
        DebugBatcher batch(sink, ulCapacity, false);
        lists.m_Bases.ForEach(
            [&](const MXRenderDebugManager::Basis& basis)
            {
                tDebugVertex* v = batch.Reserve(12);
                if (!v)
                    return;
                const uint32_t colours[3] = {DebugPack(255, 0, 0, 255), DebugPack(0, 255, 0, 255),
                                             DebugPack(0, 0, 255, 255)};
                const uint32_t faint[3] = {DebugPack(63, 0, 0, 63), DebugPack(0, 63, 0, 63),
                                           DebugPack(0, 0, 63, 63)};
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Each axis takes four vertices: a full-colour line along the row and a faint
                    // one the opposite way, at 63 of 255 or about a quarter. Three axes fill the
                    // 12 reserved.
                    const MXVector3 step = basis.m_mRotation.GetRow(axis) * basis.m_fSize;
                    DebugVertex(v[4 * axis + 0], basis.m_vPosition, colours[axis]);
                    DebugVertex(v[4 * axis + 1], basis.m_vPosition + step, colours[axis]);
                    DebugVertex(v[4 * axis + 2], basis.m_vPosition, faint[axis]);
                    DebugVertex(v[4 * axis + 3], basis.m_vPosition - step, faint[axis]);
                }
            });
    }
    DebugBatcher batch(sink, ulCapacity, true);
    lists.m_Triangles.ForEach(
        [&](const MXRenderDebugManager::Triangle& triangle)
        {
            if (tDebugVertex* v = batch.Reserve(3))
                for (int i = 0; i < 3; ++i)
                    DebugVertex(v[i], triangle.m_avCorners[i], triangle.m_ulColor);
        });
}

void MXDebugWrite2D(const MXRenderDebugManager::tDrawLists& lists, uint32_t ulCapacity, float fWidth,
                    float fHeight, MXDebugBatchSink& sink)
{
    DebugBatcher batch(sink, ulCapacity, false);
    // Maps 0..size to -1..1: at a width of 1280, x = 320 gives 0.25 * 2 - 1 = -0.5.
    const auto toDevice = [&](const MXVector2& p)
    { return MXVector3(p.x / fWidth * 2.0f - 1.0f, p.y / fHeight * 2.0f - 1.0f, 0.0f); };
    lists.m_Lines2D.ForEach(
        [&](const MXRenderDebugManager::Line2D& line)
        {
            if (tDebugVertex* v = batch.Reserve(2))
            {
                DebugVertex(v[0], toDevice(line.m_vStart), line.m_ulColor);
                DebugVertex(v[1], toDevice(line.m_vEnd), line.m_ulColor);
            }
        });
}

uint32_t MXDebugWriteText(const MXRenderDebugManager::tDrawLists& lists, const MXProjectData_Core_Font& font,
                          const MXRenderCamera* pCamera, float fWidth, float fHeight, tTextVertex* pOut,
                          uint32_t ulCapacity)
{
    uint32_t triangles = 0;
    MXVector3 eye, forward;
    if (pCamera)
    {
        pCamera->GetPosition(eye);
        pCamera->GetForward(forward);
    }
    tTextLayout layout;
    layout.m_fClipWidth = layout.m_fViewportWidth = fWidth;
    layout.m_fClipHeight = layout.m_fViewportHeight = fHeight;
    const auto layOut = [&](const char* text, float& cursor)
    {
        // Three vertices per triangle written so far give the place to continue; once the array is
        // full, further texts are dropped and the count stays.
        const uint32_t used = 3u * triangles;
        if (used >= ulCapacity)
            return;
        triangles += MXBuildTextQuads(cursor, font, layout, pOut + used, ulCapacity - used, text);
    };
    lists.m_Texts.ForEach(
        [&](const MXRenderDebugManager::Text& text)
        {
            layout.m_uColor = text.m_ulColor;
            if (text.m_bScreen)
            {
                layout.m_fX = text.m_vPosition.x;
                layout.m_fY = text.m_vPosition.y;
            }
            else
            {
                // Behind or beside the camera a projection would mirror the text onto the screen.
                if (!pCamera || (text.m_vPosition - eye).Dot(forward) <= 0.0f)
                    return;
                MXVector3 screen;
                pCamera->WorldToScreen(screen, text.m_vPosition);
                // The projected position is taken as a fraction of the viewport: 0.5 at a width of
                // 1280 becomes 640.
                layout.m_fX = screen.x * fWidth;
                layout.m_fY = screen.y * fHeight;
            }
            float cursor = 0.0f;
            layOut(text.m_strText.c_str(), cursor);
        });
    float logLine = 0.0f;
    lists.m_LogTexts.ForEach(
        [&](const MXRenderDebugManager::LogText& log)
        {
            layout.m_uColor = log.m_ulColor;
            layout.m_fX = 0.0f;
            layout.m_fY = logLine;
            // logLine goes in by reference as the cursor and is read again as the next entry's
            // m_fY, so it must live outside the loop.
            layOut(log.m_strText.c_str(), logLine);
        });
    return triangles;
}
