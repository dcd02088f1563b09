// The mission's arc connector: in the booted sample's mission its point settles on the hero, a magnet of the
// mission's layer draws it aside once the hero is in the magnet's reach, and a pull flies the hero through
// it. Between two programs on loopback: the host eases the point onto the players' centre, the joiner shows
// the host's point and closest player (its own point never moves on its own), and when the host's hero moves
// the joiner's point follows the host's to the new place.
#include "MissionPlay.h"
#include "ProgramProcesses.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct tArcReport
{
    float m_afPoint[3] = {};
    float m_afCentre[3] = {};
    float m_afClosest[3] = {};
    bool m_bHasClosest = false;
};

// Asks the program for its connector and reads the answer; false when none came in time.
bool AskArc(tProcess& process, tArcReport& report, tDeadline deadline)
{
    const std::string said = "LAN play: arc connector at (";
    const size_t from = process.m_strOutput.size();
    SendLine(process, "arc");
    if (!WaitForOutput(process, said, deadline, from))
        return false;
    const size_t at = process.m_strOutput.find(said, from);
    if (!WaitForOutput(process, "\n", deadline, at))
        return false;
    const std::string line = process.m_strOutput.substr(at, process.m_strOutput.find('\n', at) - at);
    float* p = report.m_afPoint;
    float* c = report.m_afCentre;
    float* q = report.m_afClosest;
    if (std::sscanf(line.c_str(),
                    "LAN play: arc connector at (%f, %f, %f), centre (%f, %f, %f), closest (%f, %f, %f)",
                    &p[0], &p[1], &p[2], &c[0], &c[1], &c[2], &q[0], &q[1], &q[2]) == 9)
    {
        report.m_bHasClosest = true;
        return true;
    }
    report.m_bHasClosest = false;
    return std::sscanf(line.c_str(), "LAN play: arc connector at (%f, %f, %f), centre (%f, %f, %f)", &p[0],
                       &p[1], &p[2], &c[0], &c[1], &c[2]) == 6;
}

bool Near(const float* a, const float* b, float tolerance)
{
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
           std::fabs(a[2] - b[2]) <= tolerance;
}

// Asks until the host's point has come to rest on its centre; the last report.
bool HostSettles(tProcess& host, tArcReport& report, tDeadline deadline)
{
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (!AskArc(host, report, deadline))
            return false;
        if (Near(report.m_afPoint, report.m_afCentre, 2.0f))
            return true;
        if (!WaitFrames(host, 15, deadline))
            return false;
    }
    return false;
}

// Asks until the joiner shows the host's point (x and z; the datagram carries no y) and closest player.
bool JoinerFollows(tProcess& joiner, const tArcReport& host, tArcReport& report, tDeadline deadline)
{
    const float point[3] = {host.m_afPoint[0], 0.0f, host.m_afPoint[2]};
    const float closest[3] = {host.m_afClosest[0], 0.0f, host.m_afClosest[2]};
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (!AskArc(joiner, report, deadline))
            return false;
        if (Near(report.m_afPoint, point, 2.0f) && report.m_bHasClosest == host.m_bHasClosest &&
            (!host.m_bHasClosest || Near(report.m_afClosest, closest, 2.0f)))
            return true;
        if (!WaitFrames(joiner, 15, deadline))
            return false;
    }
    return false;
}
} // namespace

TEST(ArcConnectorPrograms, TheJoinersPointFollowsOnlyTheHostsAsTheHostsHeroMoves)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "arc", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;

    tArcReport onHost, onJoiner;
    ASSERT_TRUE(HostSettles(host, onHost, deadline)) << host.m_strOutput;
    EXPECT_TRUE(onHost.m_bHasClosest) << host.m_strOutput;
    ASSERT_TRUE(JoinerFollows(joiner, onHost, onJoiner, deadline)) << joiner.m_strOutput;
    const float origin[3] = {};
    EXPECT_FALSE(Near(onJoiner.m_afPoint, origin, 50.0f)) << "the host's point, not one left at the origin\n"
                                                          << joiner.m_strOutput;

    // The host's hero steps 600 to the right, onto a marker placed there: the centre and the point move.
    SendLine(host, "spawn marker");
    const long marker = NumberSaid(host, "LAN play: spawned marker as actor ", deadline);
    ASSERT_GT(marker, 0) << host.m_strOutput;
    const float before = onHost.m_afPoint[0];
    SendLine(host, "move " + std::to_string(marker) + " " + std::to_string(static_cast<int>(before) + 600) +
                       " 0 150");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: moved authority " + std::to_string(marker), deadline))
        << host.m_strOutput;
    SendLine(host, "hero to " + std::to_string(marker));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero stands at (", deadline)) << host.m_strOutput;
    tArcReport moved;
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        ASSERT_TRUE(HostSettles(host, moved, deadline)) << host.m_strOutput;
        if (std::fabs(moved.m_afPoint[0] - before) > 100.0f)
            break;
        ASSERT_TRUE(WaitFrames(host, 15, deadline)) << host.m_strOutput;
    }
    ASSERT_GT(std::fabs(moved.m_afPoint[0] - before), 100.0f) << host.m_strOutput;
    ASSERT_TRUE(JoinerFollows(joiner, moved, onJoiner, deadline)) << joiner.m_strOutput;

    EXPECT_EQ(StopProgram(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_EQ(StopProgram(host, deadline), 0) << host.m_strOutput;
    for (const tProcess* side : {&host, &joiner})
    {
        EXPECT_EQ(side->m_strOutput.find("unknown command"), std::string::npos) << side->m_strOutput;
        EXPECT_EQ(side->m_strOutput.find("no arc connector"), std::string::npos) << side->m_strOutput;
    }
}

TEST(ArcConnectorInTheMission, ThePointSettlesOnTheHeroAndAMagnetInReachDrawsItAside)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    ASSERT_NE(EnterMissionToPlay(engine, kStep), nullptr);
    MXFramework* framework = engine.m_Engine.m_pFramework;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    GHWorldCode_ArcConnector* arc = GHWorldCode_ArcConnector::Find(world);
    ASSERT_NE(arc, nullptr) << "the mission world carries the connector";
    EXPECT_EQ(arc->m_fSpeed, 900.0f) << "with the world's tuning";
    std::vector<MXActorEntry*> magnets;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->GetActorCode<GHActorCode_ArcMagnet>())
            magnets.push_back(actor);
    ASSERT_EQ(magnets.size(), 2u);
    MXActorEntry* hero = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(hero, nullptr);

    // Alone, the hero is the centre; the point comes to rest on it.
    MXVector3 point, centre;
    for (int frame = 0; frame < 150; ++frame)
    {
        framework->RunFrame();
        arc->GetPosition(point);
        arc->GetTrueCenter(centre);
        if ((point - centre).Length() < 1.0f && (centre - hero->m_vPosition).Length() < 1.0f)
            break;
    }
    EXPECT_LT((point - hero->m_vPosition).Length(), 1.0f);

    // Under the first magnet, the point's target is the magnet, and the point sets off toward it.
    const MXVector3 magnet = magnets[0]->m_vPosition.x < magnets[1]->m_vPosition.x ? magnets[0]->m_vPosition
                                                                                   : magnets[1]->m_vPosition;
    GHGameSession::PlaceHeroAt(hero, magnet - MXVector3(0.0f, 0.0f, 200.0f));
    framework->RunFrame();
    framework->RunFrame();
    MXVector3 target;
    EXPECT_LT((arc->GetTargetPosition(target) - magnet).Length(), 1.0f);
    const float before = (point - magnet).Length();
    // Past the half second's rest it took on arriving at the hero.
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    EXPECT_LT((arc->GetPosition(point) - magnet).Length(), before);

    // Nothing in play asks for a pull yet: asked for here, the hero's own graph flies it through the point.
    auto* code = hero->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(code, nullptr);
    code->m_bPullRequest = true;
    code->m_bHoverChargeAvailable = true;
    const MXVector3 start = hero->m_vPosition;
    code->m_pGraphComponent->GetGraph()->SwitchToStateByType(
        GHAnimStateCode_Hero_Pull::GetReflectedDataType(), false);
    EXPECT_TRUE(code->IsPulling());
    const MXVector3 pullTarget = code->GetPullTarget();
    EXPECT_NEAR((pullTarget - arc->GetPosition(point)).Length(), arc->m_fPlayerPullDist, 1.0f)
        << "the pull distance beyond the connector";
    for (int frame = 0; frame < 30 && code->IsPulling(); ++frame)
        framework->RunFrame();
    EXPECT_FALSE(code->IsPulling()) << "over after the pull time";
    EXPECT_LT((hero->m_vPosition - pullTarget).Length(), (start - pullTarget).Length());
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}
