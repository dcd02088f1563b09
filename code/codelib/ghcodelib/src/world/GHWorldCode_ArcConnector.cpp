/*
 * Moves a point, the connector, after the centre of the player party. On every update each peer
 * gathers the tagged player actors, averages the counted ones into a centre with bounds around it
 * and runs the cooldowns down. A host, or a game with no network session, then picks the closest
 * player and a target, moves the connector, and sends the state out when the world has sent its
 * network update. A client leaves after the cooldowns and takes its connector from the host's
 * datagrams instead. Session join and leave keep one datagram registration in step with the stored
 * session pointer.
 */
#include "world/GHWorldCode_ArcConnector.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorld.h"

#include <cmath>
#include <string>

namespace
{
// A slot whose status holds this id has no player in it, so IsCountedPlayer passes over it.
constexpr uint16_t kGHArcNoNetworkId = 0xFFFF;

// Hands back a pointer into the actor's own component, not a copy, so it is only good while that
// component lives. Null means no actor or no Object3D component, and callers must test for it.
const MXVector3* GHArcPositionOf(const MXActorEntry* actor)
{
    const auto* place = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    return place ? &place->m_vPosition : nullptr;
}

// The pointed-to type is found by its name at run time, and nothing in this helper compares
// typeName with U, so the two have to be kept in agreement by hand.
template <typename T, typename U>
void GHArcXRef(MXReflectedTypeDeclaration<T>& declaration, U* T::*member, const char* name,
               const char* typeName)
{
    declaration.Pointer(member, name, GHTypeByName(typeName))
        .template With<MXAttribute_XRef>()
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
}

// Drops the height: world z travels in the 2D y. OnNetworkDatagram reverses this, so (3, 5, 7) is
// sent as (3, 7) and comes back as (3, 0, 7).
MXVector2 GHArcFlat(const MXVector3& v)
{
    return MXVector2(v.x, v.z);
}
} // namespace

// ---- Actor codes ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ArcConnector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ArcConnector, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_ArcMagnet)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_ArcMagnet, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    // FindTarget compares this with the distance from the party's centre, not from the connector.
    // The test is strict, so a radius of zero attracts nothing.
    MX_MEMBER(declaration, m_fAttractionRadius);
}

// ---- World code ----

MX_IMPLEMENT_TYPE(GHWorldCode_ArcConnector, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_ArcConnector, declaration)
{
    using T = GHWorldCode_ArcConnector;
    constexpr const char* kPrefab = "MXProjectData_Core_Raw_ActorPrefab";
    constexpr const char* kParticle = "MXProjectData_Core_Raw_ParticleSystem";
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHArcXRef(declaration, &T::m_pPrefab, "m_pPrefab", kPrefab);
    GHArcXRef(declaration, &T::m_pArcBeamPrefab, "m_pArcBeamPrefab", kPrefab);
    GHArcXRef(declaration, &T::m_pRushPrefab, "m_pRushPrefab", kPrefab);
    GHArcXRef(declaration, &T::m_pFastRushPrefab, "m_pFastRushPrefab", kPrefab);
    GHArcXRef(declaration, &T::m_pGameEntryParticle, "m_pGameEntryParticle", kParticle);
    GHArcXRef(declaration, &T::m_pOverdriveParticle, "m_pOverdriveParticle", kParticle);
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_fAccel);
    MX_MEMBER(declaration, m_fRestTime);
    MX_MEMBER(declaration, m_fMinMultDist);
    MX_MEMBER(declaration, m_fMaxMultDist);
    MX_MEMBER(declaration, m_fDistMult);
    MX_MEMBER(declaration, m_fPlayerPullTime);
    MX_MEMBER(declaration, m_fPlayerPullDist);
    MX_MEMBER(declaration, m_fOverdriveThreshold);
    MX_MEMBER(declaration, m_fOverdriveActiveDrain);
    MX_MEMBER(declaration, m_fOverdriveBeamRange);
    MX_MEMBER(declaration, m_fOverdriveBeamWidth);
    MX_MEMBER(declaration, m_fOverdriveWarnAmt);
    MX_MEMBER(declaration, m_fBeamDuration);
    MX_MEMBER(declaration, m_fShieldDuration);
    MX_MEMBER(declaration, m_fRushPause);
    // This and the multiplier below are divisors in GetRushRating, so the data has to keep both
    // above zero.
    MX_MEMBER(declaration, m_fRushSpeed);
    MX_MEMBER(declaration, m_fFastRushMultiplier);
    GHArcXRef(declaration, &T::m_pArcConnectorTexture, "m_pArcConnectorTexture",
              "MXProjectData_Core_Raw_Texture");
    GHArcXRef(declaration, &T::m_pArcConnectorShader, "m_pArcConnectorShader", "MXCompiledShaderPass_Ref");
    MX_MEMBER(declaration, m_fArcTrailWidth);
    MX_MEMBER(declaration, m_fArcTrailWorldSpacing);
    MX_MEMBER(declaration, m_fMaxPlayerDistance_Camera);
}

// The session was given this object as its datagram receiver, so the registration must go before
// the object does. After OnNetworkSessionLeft the pointer is null and no session is touched here.
GHWorldCode_ArcConnector::~GHWorldCode_ArcConnector()
{
    if (!m_pSession)
        return;
    m_pSession->UnregisterForNetworkDatagram(
        GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType(), this);
    // Only the host speaks for the connector; a client's farewell would be refused anyway.
    if (m_pSession->IsHost())
    {
        GHWorldComponent_ArcConnectorDatagram_S2P farewell;
        // Clients have no separate branch for a farewell; they see it as kNoActor arriving in
        // m_usActorId.
        farewell.m_usActorId = GHWorldComponent_ArcConnectorDatagram_S2P::kNoActor;
        Send(farewell);
    }
}

GHWorldCode_ArcConnector* GHWorldCode_ArcConnector::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_ArcConnector*>(world->GetWorldCode(*GetStaticType())) : nullptr;
}

void GHWorldCode_ArcConnector::Init()
{
    // The world's own prefab, else the configuration's default (loaded by the time a world is made).
    if (!m_pPrefab)
        if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
            config && config->m_pArcConnector)
            m_pPrefab = config->m_pArcConnector->m_pDefaultArcConnector;
}

void GHWorldCode_ArcConnector::OnNetworkSessionJoined(MXPlatformNetworkSession* session)
{
    // Joining the same session again changes nothing, which keeps it to one registration. A
    // different session first releases the old one.
    if (!session || session == m_pSession)
        return;
    if (m_pSession)
        m_pSession->UnregisterForNetworkDatagram(
            GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType(), this);
    m_pSession = session;
    session->RegisterForNetworkDatagram(GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType(),
                                        this);
}

void GHWorldCode_ArcConnector::OnNetworkSessionLeft(MXPlatformNetworkSession* session, bool ended)
{
    // A late notice about some earlier session must not clear the current one.
    if (session != m_pSession)
        return;
    // A session that has ended is not called again; only the pointer is dropped.
    if (!ended)
        session->UnregisterForNetworkDatagram(
            GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType(), this);
    m_pSession = nullptr;
}

// Also false with no session at all, which is why solo play runs the full simulation in
// Update_PostActorComponents.
bool GHWorldCode_ArcConnector::IsClient() const
{
    return m_pSession && !m_pSession->IsHost();
}

// Carrying the player tag is not enough: the actor must belong to a slot with a network id whose
// player is not dead. The centre, the bounds and the closest player all rely on this same test, so
// they agree on who is in the party.
bool GHWorldCode_ArcConnector::IsCountedPlayer(const MXActorEntry* actor) const
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !actor)
        return false;
    const GHCoopSession& coop = session->GetCoopSession();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        const auto& status = coop.GetPlayerStatus(slot);
        if (status.m_usNetworkId != kGHArcNoNetworkId && !status.m_bIsDead &&
            session->GetPlayer(static_cast<int32_t>(slot), true) == actor)
            return true;
    }
    return false;
}

void GHWorldCode_ArcConnector::Update_PostActorComponents(float dt)
{
    std::vector<MXActorEntry*>& players = m_apPlayers;
    players.clear();
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    m_tPlayerBounds.Reset();
    m_vTrueCenter = MXVector3(0.0f, 0.0f, 0.0f);
    uint32_t count = 0;
    for (const MXActorEntry* actor : players)
    {
        const MXVector3* at = GHArcPositionOf(actor);
        if (!at || !IsCountedPlayer(actor))
            continue;
        // Holds a plain sum until the scaling below. Players at x 2 and x 6 give 8, and 8 * 1/2
        // makes the centre 4.
        m_vTrueCenter = m_vTrueCenter + *at;
        m_tPlayerBounds.AddPoint(*at);
        ++count;
    }
    GHGameSession* session = GHGameSession::GetInstance();
    // Falls back to the leader, then the start of slot 0, then the origin. The leader is not put
    // through IsCountedPlayer here. Setting count to 1 keeps the later division valid and leaves
    // the chosen point unchanged.
    if (count == 0)
    {
        const MXVector3* leader = session ? GHArcPositionOf(session->GetLeaderPlayer()) : nullptr;
        // With nobody to follow, the first player's start stands in for the party.
        MXVector3 start(0.0f, 0.0f, 0.0f);
        if (!leader && session && session->GetCoopSession().HasStartingLocation(0))
            start = session->GetCoopSession().GetStartingLocation(0);
        const MXVector3& point = leader ? *leader : start;
        m_vTrueCenter = point;
        m_tPlayerBounds.AddPoint(point);
        count = 1;
    }
    // Widens the box on both sides, so a lone player still gets one measuring twice kBoundsMargin
    // along each axis rather than a single point.
    const MXVector3 margin(kBoundsMargin, kBoundsMargin, kBoundsMargin);
    m_tPlayerBounds.m_vMin = m_tPlayerBounds.m_vMin - margin;
    m_tPlayerBounds.m_vMax = m_tPlayerBounds.m_vMax + margin;
    m_vTrueCenter = m_vTrueCenter * (1.0f / static_cast<float>(count));

    // Cooldowns run out on every peer: a client's own shots ask them too.
    TickCooldowns(dt);
    // A client keeps the centre and bounds it has just worked out, but its connector position,
    // target and closest player come from OnNetworkDatagram.
    if (IsClient())
        return;
    FindClosestPlayer(players);
    FindTarget();
    // Runs down before Move, so a rest that begins inside Move loses no time in the same update.
    // It may end slightly below zero, which reads as finished.
    if (m_fRestTimer > 0.0f)
        m_fRestTimer -= dt;
    Move(dt);

    if (m_pSession && m_pWorld && m_pWorld->WasNetworkUpdateSent())
    {
        GHWorldComponent_ArcConnectorDatagram_S2P datagram;
        datagram.m_vPosition = GHArcFlat(m_vPosition);
        datagram.m_vTrueCenter = GHArcFlat(m_vTrueCenter);
        datagram.m_usActorId = m_usActorId;
        datagram.m_vClosestPlayer = GHArcFlat(m_vClosestPlayer);
        datagram.m_bHasClosestPlayer = m_bHasClosestPlayer;
        Send(datagram);
    }
}

// Needs m_vTrueCenter already averaged. On equal distances the earlier actor stays. If nobody
// counts, the last known position and flag are left as they were.
void GHWorldCode_ArcConnector::FindClosestPlayer(const std::vector<MXActorEntry*>& players)
{
    float best = 0.0f;
    bool found = false;
    for (const MXActorEntry* actor : players)
    {
        const MXVector3* at = GHArcPositionOf(actor);
        if (!at || !IsCountedPlayer(actor))
            continue;
        const float distance = (*at - m_vTrueCenter).Length();
        if (!found || distance < best)
        {
            best = distance;
            found = true;
            m_vClosestPlayer = *at;
            m_bHasClosestPlayer = true;
        }
    }
}

// Aims at the centre unless a magnet has it in range; of those, the nearest wins. With magnets at
// distances 3 and 5 and radii 4 and 10, the first is taken; were its radius 2, the second would
// be.
void GHWorldCode_ArcConnector::FindTarget()
{
    m_vTargetPosition = m_vTrueCenter;
    m_apMagnets.clear();
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_ARC_MAGNET), m_apMagnets);
    const MXVector3* taken = nullptr;
    float takenDistance = 0.0f;
    for (const MXActorEntry* actor : m_apMagnets)
    {
        const auto* magnet = actor ? actor->GetActorCode<GHActorCode_ArcMagnet>() : nullptr;
        const MXVector3* at = GHArcPositionOf(actor);
        if (!magnet || !at)
            continue;
        const float distance = (*at - m_vTrueCenter).Length();
        // Ties go to the later magnet.
        if (distance < magnet->m_fAttractionRadius && (!taken || distance <= takenDistance))
        {
            taken = at;
            takenDistance = distance;
        }
    }
    if (taken)
        m_vTargetPosition = *taken;
}

// Only the length of the old velocity is carried over. The direction is taken afresh from the
// target each time, so the connector turns at once without losing speed.
void GHWorldCode_ArcConnector::Move(float dt)
{
    const float speed = m_vVelocity.Length();
    MXVector3 toTarget = m_vTargetPosition - m_vPosition;
    const float distance = toTarget.Length();
    float top = m_fSpeed;
    float accel = m_fAccel;
    if (distance > m_fMinMultDist)
    {
        float factor = m_fDistMult;
        // Between the two distances the factor climbs evenly to m_fDistMult: with limits 10 and 20
        // and a multiplier of 3, distance 15 gives 1 + 2 * 5 / 10 = 2. A running rest makes it 0
        // and holds the connector still, but only in this band; nearer or farther targets are
        // still followed. If the maximum is not above the minimum this branch is never entered, so
        // the divisor cannot be zero.
        if (distance < m_fMaxMultDist)
            factor = m_fRestTimer > 0.0f ? 0.0f
                                         : 1.0f + (m_fDistMult - 1.0f) * (distance - m_fMinMultDist) /
                                                      (m_fMaxMultDist - m_fMinMultDist);
        top *= factor;
        accel *= factor;
    }
    // The cap applies at once, with no braking: speed 8 with acceleration 4 over 0.5 s would reach
    // 10, but a top of 9 gives 9 and a step of 4.5.
    const float newSpeed = std::min(speed + accel * dt, top);
    const float step = newSpeed * dt;
    // A step past the target lands on it, so the connector never swings around it. While it sits
    // on a still target, acceleration alone makes a step longer than the zero distance, so the
    // rest timer is renewed each update and really starts to run out once the target moves away.
    if (step > distance)
    {
        m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
        m_vPosition = m_vTargetPosition;
        m_fRestTimer = m_fRestTime;
        return;
    }
    // Distance can be zero here when the step is zero too, as with a dt of 0; dividing would then
    // spoil the position.
    if (distance > 0.0f)
        toTarget = toTarget * (1.0f / distance);
    m_vVelocity = toTarget * newSpeed;
    m_vPosition = m_vPosition + toTarget * step;
}

// The flags spare the table walk when nothing is running, and are rebuilt from the timers on each
// pass. Code that starts a timer must also raise its flag, as CheckElementCooldown does, or the
// timer may stand still.
void GHWorldCode_ArcConnector::TickCooldowns(float dt)
{
    if (!m_bHeroTimersRunning && !m_bCooldownsRunning)
        return;
    m_bHeroTimersRunning = false;
    m_bCooldownsRunning = false;
    const auto tick = [dt](float& value, bool& running)
    {
        if (value <= 0.0f)
            return;
        // May leave a small negative rest, such as 0.05 - 0.1 = -0.05. Readers should test for
        // above zero, not for equality with it.
        value -= dt;
        if (value > 0.0f)
            running = true;
    };
    for (auto& slot : m_afHeroTimers)
        for (float& value : slot)
            tick(value, m_bHeroTimersRunning);
    for (auto& slot : m_afElementCooldowns)
        for (float& value : slot)
            tick(value, m_bCooldownsRunning);
}

void GHWorldCode_ArcConnector::Send(const GHWorldComponent_ArcConnectorDatagram_S2P& datagram)
{
    if (m_pSession)
        m_pSession->SendDatagram(nullptr, &datagram,
                                 GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType(), 0);
}

void GHWorldCode_ArcConnector::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                                 MXReflectedDataType* type)
{
    // The object arrives untyped, so this type match is what makes the cast further down valid.
    if (type != GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType() || !object || !m_pSession)
        return;
    // The connector is the host's to move: a client's copy follows nobody else.
    if (m_pSession->IsHost() || !sender || sender != m_pSession->GetHostPlayer())
    {
        m_pSession->WarnPeer(sender, "arc connector",
                             "dropped a connector state from " +
                                 (sender ? sender->GetName() : std::string("nobody")) +
                                 ", which is not the host");
        return;
    }
    const auto& datagram = *static_cast<const GHWorldComponent_ArcConnectorDatagram_S2P*>(object);
    // The state is taken over as it stands, without smoothing. The target is set to the same spot
    // because FindTarget does not run on a client. The datagram's true centre is not read, since
    // Update_PostActorComponents computes one locally.
    m_usActorId = datagram.m_usActorId;
    m_vPosition = MXVector3(datagram.m_vPosition.x, 0.0f, datagram.m_vPosition.y);
    m_vTargetPosition = m_vPosition;
    m_vClosestPlayer = MXVector3(datagram.m_vClosestPlayer.x, 0.0f, datagram.m_vClosestPlayer.y);
    m_bHasClosestPlayer = datagram.m_bHasClosestPlayer;
}

MXVector3& GHWorldCode_ArcConnector::GetCameraCentre(MXVector3& out) const
{
    GHGameSession* session = GHGameSession::GetInstance();
    const MXVector3* leader = session ? GHArcPositionOf(session->GetLeaderPlayer()) : nullptr;
    // Halfway between centre and leader, so the leader weighs more than the others: centre x 4 and
    // leader x 10 give 7.
    out = leader ? (m_vTrueCenter + *leader) * 0.5f : m_vTrueCenter;
    return out;
}

// Gives the point m_fPlayerPullDist beyond the connector, on the side away from the caller. From x
// 4 with the connector at 10 and a distance of 2, the result is 10 + 6 * (2 / 6) = 12. Standing
// exactly on the connector gives no direction, so its own position is returned.
MXVector3 GHWorldCode_ArcConnector::GetPullPoint(const MXVector3& from) const
{
    MXVector3 away = m_vPosition - from;
    const float length = away.Length();
    if (length <= 0.0f)
        return m_vPosition;
    return m_vPosition + away * (m_fPlayerPullDist / length);
}

// True means blocked. A false answer also starts the cooldown, so ask once per effect; a second
// call straight after is refused if the delay is above zero. GetElementCooldown looks without
// starting anything.
bool GHWorldCode_ArcConnector::CheckElementCooldown(uint32_t player, uint32_t element)
{
    // Past the table there is no cooldown to keep: the effect stays blocked.
    if (player >= kPlayerSlots || element >= kElements)
        return true;
    float& cooldown = m_afElementCooldowns[player][element];
    if (cooldown > 0.0f)
        return true;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Without configuration the delay is 0 and the next call passes too. The delay table needs an
    // entry for each index below kElements.
    cooldown = config && config->m_pElement ? config->m_pElement->m_pfPlayerProcDelay[element] : 0.0f;
    m_bCooldownsRunning = true;
    return false;
}

// Out of range reads as 0 here, although CheckElementCooldown reports the same indices as blocked,
// so a zero does not prove that the effect may fire.
float GHWorldCode_ArcConnector::GetElementCooldown(uint32_t player, uint32_t element) const
{
    return player < kPlayerSlots && element < kElements ? m_afElementCooldowns[player][element] : 0.0f;
}

// Compares the time used, less the pause, with the time the reference distance takes at each
// speed. For reference 60, speed 10 and multiplier 2 the limits are 3 and 6: a measure of 5 with a
// pause of 1 leaves 4 and rates 0.5. The fast limit is tested first because it is the tighter one
// for multipliers above 1. Exactly meeting a limit falls to the lower rating.
float GHWorldCode_ArcConnector::GetRushRating() const
{
    const float taken = m_fRushMeasure - m_fRushPause;
    if (m_fRushReference / (m_fRushSpeed * m_fFastRushMultiplier) > taken)
        return 1.0f;
    if (m_fRushReference / m_fRushSpeed > taken)
        return 0.5f;
    return 0.0f;
}

void GHDeclareArcConnectorTypes()
{
    GHActorCode_ArcConnector::GetStaticType();
    GHActorCode_ArcMagnet::GetStaticType();
    GHWorldCode_ArcConnector::GetStaticType();
    GHWorldCode_ArcConnector::GetReflectedDataType();
}
