// The renderer's debug drawing: collects primitives in one list per kind, each primitive one heap node
// carrying its lifetime and the tag current when it was added, and once per frame hands copies of the
// lists to the debug-draw render pass, then ages them. The render pass draws from its copies, so the
// command-buffer job never reads lists that game code appends to. The lists are locked: worker jobs draw
// too. Publishes itself as the process's debug-draw interface while it lives.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXDebugDrawInterface.h"

#include <cstdint>
#include <string>

// Doubly linked list with a sentinel head; one heap node per record.
template <typename T> class MXDebugRecordList
{
    struct tLink
    {
        tLink* m_pPrev;
        tLink* m_pNext;
    };
    struct tNode : tLink
    {
        explicit tNode(const T& record) : tLink{nullptr, nullptr}, m_Record(record) {}
        T m_Record;
    };

public:
    MXDebugRecordList() { m_Head.m_pPrev = m_Head.m_pNext = &m_Head; }
    ~MXDebugRecordList() { Clear(); }
    MXDebugRecordList(const MXDebugRecordList&) = delete;
    MXDebugRecordList& operator=(const MXDebugRecordList&) = delete;

    void PushBack(const T& record)
    {
        tNode* node = new tNode(record);
        node->m_pPrev = m_Head.m_pPrev;
        node->m_pNext = &m_Head;
        m_Head.m_pPrev->m_pNext = node;
        m_Head.m_pPrev = node;
        ++m_ulCount;
    }
    void PopFront()
    {
        if (m_ulCount)
            Unlink(static_cast<tNode*>(m_Head.m_pNext));
    }
    // Removes the records for which the predicate, given a mutable record, answers true.
    template <typename Predicate> void RemoveIf(Predicate predicate)
    {
        for (tLink* link = m_Head.m_pNext; link != &m_Head;)
        {
            tLink* next = link->m_pNext;
            if (predicate(static_cast<tNode*>(link)->m_Record))
                Unlink(static_cast<tNode*>(link));
            link = next;
        }
    }
    template <typename Function> void ForEach(Function function) const
    {
        for (const tLink* link = m_Head.m_pNext; link != &m_Head; link = link->m_pNext)
            function(static_cast<const tNode*>(link)->m_Record);
    }
    // Empties this list and appends a copy of each record of the other.
    void CopyFrom(const MXDebugRecordList& other)
    {
        Clear();
        other.ForEach([this](const T& record) { PushBack(record); });
    }
    void Clear()
    {
        while (m_ulCount)
            Unlink(static_cast<tNode*>(m_Head.m_pNext));
    }
    uint32_t GetCount() const { return m_ulCount; }
    const T& Front() const { return static_cast<const tNode*>(m_Head.m_pNext)->m_Record; }
    const T& Back() const { return static_cast<const tNode*>(m_Head.m_pPrev)->m_Record; }

private:
    void Unlink(tNode* node)
    {
        node->m_pPrev->m_pNext = node->m_pNext;
        node->m_pNext->m_pPrev = node->m_pPrev;
        --m_ulCount;
        delete node;
    }

    tLink m_Head;
    uint32_t m_ulCount = 0;
};

class MXRenderDebugManager final : public MXDebugDrawInterface
{
public:
    static constexpr uint32_t kMaxLogLines = 16;

    // Lifetimes in seconds: negative keeps a record until its tag is removed. m_fExtra is carried to
    // the render pass unchanged (-1 from every operation here).
    class Line
    {
    public:
        virtual ~Line() = default;
        MXVector3 m_vStart;
        MXVector3 m_vEnd;
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        float m_fExtra = -1.0f;
        int32_t m_iTag = 0;
    };
    class Line2D
    {
    public:
        virtual ~Line2D() = default;
        MXVector2 m_vStart;
        MXVector2 m_vEnd;
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        float m_fExtra = -1.0f;
        int32_t m_iTag = 0;
    };
    class Box
    {
    public:
        virtual ~Box() = default;
        MXAABB m_Box;
        MXMatrix4x4 m_mTransform;
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        uint8_t m_bFlag = 0;
        float m_fExtra = -1.0f;
        int32_t m_iTag = 0;
    };
    class Basis
    {
    public:
        virtual ~Basis() = default;
        MXMatrix3x3 m_mRotation;
        MXVector3 m_vPosition;
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        float m_fSize = 0.0f;
        float m_fExtra = -1.0f;
        int32_t m_iTag = 0;
    };
    class Triangle
    {
    public:
        virtual ~Triangle() = default;
        MXVector3 m_avCorners[3];
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        float m_fExtra = -1.0f;
        int32_t m_iTag = 0;
    };
    class Text
    {
    public:
        virtual ~Text() = default;
        std::string m_strText;
        MXVector3 m_vPosition; // z is 0 for screen text
        uint32_t m_ulColor = 0;
        float m_fLifetime = 0.0f;
        uint8_t m_bScreen = 0; // 1: screen coordinates, 0: world position
        int32_t m_iTag = 0;
    };
    class LogText
    {
    public:
        virtual ~LogText() = default;
        std::string m_strText;
        uint32_t m_ulColor = 0;
    };

    // The render pass's copies of one frame.
    struct tDrawLists
    {
        MXDebugRecordList<Line> m_Lines;
        MXDebugRecordList<Box> m_Boxes;
        MXDebugRecordList<Basis> m_Bases;
        MXDebugRecordList<Triangle> m_Triangles;
        MXDebugRecordList<Line2D> m_Lines2D;
        MXDebugRecordList<Text> m_Texts;
        MXDebugRecordList<LogText> m_LogTexts;

        bool IsEmpty() const
        {
            return m_Lines.GetCount() == 0 && m_Boxes.GetCount() == 0 && m_Bases.GetCount() == 0 &&
                   m_Triangles.GetCount() == 0 && m_Lines2D.GetCount() == 0 && m_Texts.GetCount() == 0 &&
                   m_LogTexts.GetCount() == 0;
        }
    };

    // Publishes this manager as the process's debug-draw interface.
    MXRenderDebugManager();
    // Frees every record and withdraws the publication.
    ~MXRenderDebugManager() override;
    MXRenderDebugManager(const MXRenderDebugManager&) = delete;
    MXRenderDebugManager& operator=(const MXRenderDebugManager&) = delete;

    // Once per frame, from the render pass's update: replaces the copies with this frame's records, then
    // takes fDelta seconds (the simulation delta) off every record with a lifetime of 0 or more and drops
    // those that reach 0, so a lifetime-0 record is handed over exactly once.
    void HandOver(tDrawLists& out, float fDelta);

    void DrawLineSegment(const tSegment& segment, float fLifetime, uint32_t ulColor) override;
    void DrawLine2D(const MXVector2& vStart, const MXVector2& vEnd, float fLifetime,
                    uint32_t ulColor) override;
    void DrawLine(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime, uint32_t ulColor) override;
    void DrawLineWithTick(const MXVector3& vStart, const MXVector3& vEnd, float fLifetime,
                          uint32_t ulColor) override;
    void DrawText2D(const char* szText, const MXVector2& vScreen, float fLifetime, uint32_t ulColor) override;
    void DrawText3D(const char* szText, const MXVector3& vWorld, float fLifetime, uint32_t ulColor) override;
    void DrawText2DAt(const char* szText, float fX, float fY, float fLifetime, uint32_t ulColor) override;
    void AddLogText(const char* szText, uint32_t ulColor) override;
    void DrawAxesQuat(const MXVector3& vPosition, const MXQuaternion& qRotation, float fLength,
                      float fLifetime) override;
    void DrawAxes(const MXVector3& vPosition, const MXMatrix3x3& mRotation, float fLength,
                  float fLifetime) override;
    void DrawBasisQuat(const MXVector3& vPosition, const MXQuaternion& qRotation, float fLifetime,
                       float fSize, uint32_t ulColor) override;
    void DrawBasis(const MXVector3& vPosition, const MXMatrix3x3& mRotation, float fLifetime, float fSize,
                   uint32_t ulColor) override;
    void DrawBoxTransformed(const MXAABB& box, const MXMatrix4x4& mTransform, float fLifetime,
                            uint32_t ulColor) override;
    void DrawBoxOriented(const MXAABB& box, const MXVector3& vPosition, const MXMatrix3x3& mRotation,
                         float fLifetime, uint32_t ulColor) override;
    void DrawBox(const MXAABB& box, float fLifetime, uint32_t ulColor) override;
    void DrawRect2D(const MXRectF& rect, float fLifetime, uint32_t ulColor) override;
    void DrawCircle(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                    float fHeightOffset, uint32_t ulSegments, bool bVertical) override;
    void DrawHalfCircle(const MXVector3& vCentre, const MXVector2& vDirection, float fRadius, float fLifetime,
                        uint32_t ulColor, float fHeightOffset, uint32_t ulSegments) override;
    void DrawDisc(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                  float fHeightOffset, uint32_t ulSegments) override;
    void DrawSolidSphere(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                         uint32_t ulSegments) override;
    void DrawWireSphere(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                        uint32_t ulSegments) override;
    void DrawSolidCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                          float fHalfHeight, float fLifetime, uint32_t ulColor, uint32_t ulSegments) override;
    void DrawWireCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                         float fHalfHeight, float fLifetime, uint32_t ulColor, uint32_t ulSegments) override;
    void DrawTriangle(const MXVector3& vA, const MXVector3& vB, const MXVector3& vC, float fLifetime,
                      uint32_t ulColor) override;
    void DrawPolygon(const MXPolygon2& polygon, float fHeight, float fLifetime, uint32_t ulColor,
                     bool bVertical) override;
    void DrawSpline(MXSpline3& spline, float fLifetime, uint32_t ulColor) override;
    void StartTag(int32_t iTag) override;
    void EndTag() override;
    void RemoveTagged(int32_t iTag) override;
    // Graphs of the framework statistics. Colours come from a generator of its own, seeded alike every
    // frame, so the program's random sequence is left alone.
    void DrawStatistics() override;
    void ClearLogText() override;
    // KELVARAN_DEBUG_DRAW=1: the program draws its debug overlay (statistics, status log, per-pass timing).
    static bool OverlayRequested();

    int32_t GetCurrentTag() const { return m_iCurrentTag; }
    // Memory area pushed around operations that allocate; -1 pushes none.
    void SetMemoryArea(uint32_t ulArea) { m_ulMemoryArea = ulArea; }

private:
    // Quad grids of spheres and capsules, as triangles or as four lines per cell.
    void AddQuad(const MXVector3& a, const MXVector3& b, const MXVector3& c, const MXVector3& d,
                 float fLifetime, uint32_t ulColor, bool bSolid);
    void DrawSphere(const MXVector3& vCentre, float fRadius, float fLifetime, uint32_t ulColor,
                    uint32_t ulSegments, bool bSolid);
    void DrawCapsule(const MXVector3& vCentre, const MXQuaternion& qRotation, float fRadius,
                     float fHalfHeight, float fLifetime, uint32_t ulColor, uint32_t ulSegments, bool bSolid);

    int32_t m_iCurrentTag = 0;
    int32_t m_iTagDepth = 0;
    MXDebugRecordList<Line> m_Lines;
    MXDebugRecordList<Line2D> m_Lines2D;
    MXDebugRecordList<Box> m_Boxes;
    MXDebugRecordList<Basis> m_Bases;
    MXDebugRecordList<Triangle> m_Triangles;
    MXDebugRecordList<Text> m_Texts;
    MXDebugRecordList<LogText> m_LogTexts;
    uint32_t m_ulMemoryArea = 0;
    MXCriticalSection m_Lock; // every list and the tag state
};
