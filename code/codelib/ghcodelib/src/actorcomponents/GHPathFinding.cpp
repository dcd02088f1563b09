/*
 * Runs a best-first search over navigation connectors and turns the result into the next two
 * waypoints for an actor. FindPath resolves the start and goal connectors, then drives one
 * tGHPathSearch through Reset, Start and repeated Step calls until it is found or failed. Nodes
 * come from a fixed pool and move between the free, open and closed lists, so Reset has to come
 * before each Start. On success the parent links are mirrored into child links, which FindPath
 * follows forward from the start node. Failed pairs are remembered on the connectors to skip later
 * searches.
 */
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

#include <algorithm>
#include <memory>

namespace
{
// Heap order: a node sinks below another with a higher f, or with equal f and a lower g.
bool GHNodeBelow(const tGHPathSearch::tNode* a, const tGHPathSearch::tNode* b)
{
    // The standard heap functions keep the greatest element in front, so this inverted test puts
    // the lowest f there. With f equal at 10, a node with g 6 is popped before one with g 4.
    return a->m_fF > b->m_fF || (a->m_fF == b->m_fF && a->m_fG < b->m_fG);
}

float GHDistanceSquared(const GHActorComponent_NavConnector* a, const GHActorComponent_NavConnector* b)
{
    return (a->GetPosition() - b->GetPosition()).LengthSquared();
}

template <typename List>
tGHPathSearch::tNode* GHFindNodeOf(const List& list, const GHActorComponent_NavConnector* c)
{
    for (tGHPathSearch::tNode* node : list)
        if (node->m_pConnector == c)
            return node;
    return nullptr;
}
} // namespace

tGHPathSearch::tGHPathSearch(float linkRadius, uint32_t seed)
{
    m_apFree.reserve(kPoolSize);
    m_apOpen.reserve(kPoolSize);
    m_apClosed.reserve(kPoolSize);
    m_apSuccessors.reserve(kPoolSize);
    Reset(linkRadius, seed);
}

// Reclaims the whole pool at once, including the path nodes a successful search leaves out of the
// free list. Node pointers from an earlier search must not be used after this.
void tGHPathSearch::Reset(float linkRadius, uint32_t seed)
{
    m_fLinkRadius = linkRadius;
    m_ulSeed = seed;
    m_apOpen.clear();
    m_apClosed.clear();
    m_apSuccessors.clear();
    m_iState = STATE_NOT_STARTED;
    m_pStart = nullptr;
    m_pGoal = nullptr;
    m_ulExpansions = 0;
    m_bRefused = false;
    m_apFree.clear();
    // Filled backwards because AllocateNode takes from the end, so the first node handed out is
    // m_aPool[0].
    for (size_t i = kPoolSize; i-- > 0;)
        m_apFree.push_back(&m_aPool[i]);
}

tGHPathSearch::tNode* tGHPathSearch::AllocateNode()
{
    if (m_apFree.empty())
        return nullptr;
    tNode* node = m_apFree.back();
    m_apFree.pop_back();
    *node = tNode();
    return node;
}

void tGHPathSearch::FreeNode(tNode* node)
{
    if (node)
        m_apFree.push_back(node);
}

// The weight runs from 0.0 to 9.9 and is fixed for a given seed and connector, so actors with
// different seeds can prefer different routes. Seed 5 and identity 130 give 135, then 35, then
// 3.5; a squared distance of 400 becomes 1400. Since this can overestimate, the first route found
// need not be the cheapest.
float tGHPathSearch::Heuristic(const GHActorComponent_NavConnector* connector) const
{
    const float weight = static_cast<float>((m_ulSeed ^ connector->GetIdentity()) % 100u) / 10.0f;
    return GHDistanceSquared(connector, m_pGoal->m_pConnector) * weight;
}

// Takes two nodes without a null check, relying on the full pool that Reset leaves. The goal
// connector must be set before Heuristic is called, as that reads it.
void tGHPathSearch::Start(GHActorComponent_NavConnector* start, GHActorComponent_NavConnector* goal)
{
    m_pStart = AllocateNode();
    m_pGoal = AllocateNode();
    m_pStart->m_pConnector = start;
    m_pGoal->m_pConnector = goal;
    m_iState = STATE_RUNNING;
    m_pStart->m_fH = Heuristic(start);
    m_pStart->m_fF = m_pStart->m_fH;
    m_apOpen.push_back(m_pStart);
    std::push_heap(m_apOpen.begin(), m_apOpen.end(), GHNodeBelow);
}

// Returns false when the pool is exhausted, and the refusal stays recorded until the next Reset so
// that a failure can be told from a real dead end.
bool tGHPathSearch::AddSuccessor(GHActorComponent_NavConnector* connector)
{
    tNode* node = AllocateNode();
    if (!node)
    {
        m_bRefused = true;
        return false;
    }
    node->m_pConnector = connector;
    m_apSuccessors.push_back(node);
    return true;
}

// Expands at most one node per call. Once found or failed, further calls return the same state and
// change nothing.
int32_t tGHPathSearch::Step()
{
    if (m_iState == STATE_FOUND || m_iState == STATE_FAILED)
        return m_iState;
    if (m_apOpen.empty())
    {
        for (tNode* node : m_apOpen)
            FreeNode(node);
        for (tNode* node : m_apClosed)
            FreeNode(node);
        m_apOpen.clear();
        m_apClosed.clear();
        FreeNode(m_pGoal);
        m_pGoal = nullptr;
        return m_iState = STATE_FAILED;
    }
    std::pop_heap(m_apOpen.begin(), m_apOpen.end(), GHNodeBelow);
    tNode* best = m_apOpen.back();
    m_apOpen.pop_back();

    if (best->m_pConnector == m_pGoal->m_pConnector)
    {
        // The goal node never enters the open list; it takes over the parent of the popped node
        // for the same connector. If start and goal coincide, the popped node is the start itself
        // and no child link is made.
        m_pGoal->m_pParent = best->m_pParent;
        if (m_pGoal->m_pConnector != m_pStart->m_pConnector)
        {
            FreeNode(best);
            // Walks back from the goal to the parentless start. The child links set here also mark
            // which nodes the loops below must keep.
            for (tNode* node = m_pGoal; node->m_pParent; node = node->m_pParent)
                node->m_pParent->m_pChild = node;
        }
        // Everything off the path goes back; the path itself is freed by the caller.
        for (tNode* node : m_apOpen)
            if (!node->m_pChild)
                FreeNode(node);
        for (tNode* node : m_apClosed)
            if (!node->m_pChild)
                FreeNode(node);
        m_apOpen.clear();
        m_apClosed.clear();
        return m_iState = STATE_FOUND;
    }

    ++m_ulExpansions;
    m_apSuccessors.clear();
    best->m_pConnector->ExpandNeighbours(*this, best->m_pParent ? best->m_pParent->m_pConnector : nullptr);
    for (tNode* successor : m_apSuccessors)
    {
        GHActorComponent_NavConnector* connector = successor->m_pConnector;
        // Cost adds squared lengths, which favours several short hops: hops of 3 and 4 cost 25,
        // while a single hop of 7 costs 49.
        const float g = best->m_fG + GHDistanceSquared(best->m_pConnector, connector);
        tNode* open = GHFindNodeOf(m_apOpen, connector);
        if (open && open->m_fG <= g)
        {
            FreeNode(successor);
            continue;
        }
        tNode* closed = GHFindNodeOf(m_apClosed, connector);
        if (closed && closed->m_fG <= g)
        {
            FreeNode(successor);
            continue;
        }
        tNode* node = successor;
        if (closed)
        {
            // A closed node can be reopened because the weighted heuristic may have closed it at
            // too high a cost. The existing node is reused so that parent pointers to it stay
            // valid.
            FreeNode(successor);
            m_apClosed.erase(std::find(m_apClosed.begin(), m_apClosed.end(), closed));
            node = closed;
        }
        else if (open)
        {
            FreeNode(successor);
            m_apOpen.erase(std::find(m_apOpen.begin(), m_apOpen.end(), open));
            // Erasing from the middle breaks the heap order, which push_heap below requires.
            std::make_heap(m_apOpen.begin(), m_apOpen.end(), GHNodeBelow);
            node = open;
        }
        node->m_fG = g;
        node->m_pParent = best;
        node->m_fH = Heuristic(connector);
        node->m_fF = node->m_fG + node->m_fH;
        m_apOpen.push_back(node);
        std::push_heap(m_apOpen.begin(), m_apOpen.end(), GHNodeBelow);
    }
    m_apClosed.push_back(best);
    return m_iState;
}

bool GHActorComponent_Navigation::FindPath(tPathResult& out, const MXVector3& target, float linkRadius)
{
    const MXVector3 position = m_pPositionComponent ? m_pPositionComponent->m_vPosition : MXVector3(0, 0, 0);
    // The space is looked up only when none is set; an existing one is kept.
    if (!m_pCurrentSpace)
        SetCurrentSpace(GHFindNavSpaceAt(position, false, true));
    GHActorComponent_NavSpace* targetSpace = GHFindNavSpaceAt(target, false, true);
    out.m_pStartConnector = nullptr;
    out.m_pNextConnector = nullptr;
    out.m_pAfterConnector = nullptr;
    if (!m_pCurrentSpace || !targetSpace)
        return false;
    const MXVector3 raise(0.0f, 0.0f, 25.0f);
    GHActorComponent_NavConnector* start = m_pCurrentSpace->FindConnectorAt(position + raise);
    if (!start)
        return false;
    // Stays filled even if a later step returns false.
    out.m_pStartConnector = start;
    GHActorComponent_NavConnector* goal = targetSpace->FindConnectorAt(target + raise);
    if (!goal || start->m_UnreachableSet.count(goal))
        return false;

    // The pool is large; one search per thread is reused so a warm batch allocates nothing.
    thread_local std::unique_ptr<tGHPathSearch> s_pSearch;
    if (!s_pSearch)
        s_pSearch = std::make_unique<tGHPathSearch>(linkRadius, GHNavIdentity(m_pActorEntry));
    tGHPathSearch& search = *s_pSearch;
    search.Reset(linkRadius, GHNavIdentity(m_pActorEntry));
    search.Start(start, goal);
    while (search.Step() == tGHPathSearch::STATE_RUNNING)
    {
    }
    if (search.m_iState == tGHPathSearch::STATE_FAILED)
    {
        // A search cut short by the pool proves nothing; only a real dead end is remembered.
        if (!search.WasAnySuccessorRefused())
        {
            // Stored on both ends, so a later query in either direction stops at the check before
            // the search.
            start->m_UnreachableSet.insert(goal);
            goal->m_UnreachableSet.insert(start);
        }
        return false;
    }
    const tGHPathSearch::tNode* next = search.m_pStart->m_pChild;
    // No child means start and goal share a connector, so the actor heads straight for the target
    // and m_pNextConnector stays null.
    if (!next)
    {
        out.m_vFirstWaypoint = target;
        out.m_vSecondWaypoint = target;
        return true;
    }
    const tGHPathSearch::tNode* after = next->m_pChild;
    out.m_pNextConnector = next->m_pConnector;
    out.m_pAfterConnector = after ? after->m_pConnector : nullptr;
    out.m_vFirstWaypoint = out.m_pNextConnector->GetPosition();
    // When the next connector is the last one, both waypoints are its position, not the target
    // itself.
    out.m_vSecondWaypoint = after ? after->m_pConnector->GetPosition() : out.m_vFirstWaypoint;
    out.m_iKind = out.m_pNextConnector->m_pOwnerSpace == m_pCurrentSpace ? 1 : 2;
    return true;
}
