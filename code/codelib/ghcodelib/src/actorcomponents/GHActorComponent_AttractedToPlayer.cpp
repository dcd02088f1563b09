/*
 * Draws its actor towards the nearest hero inside a radius. Update has two states, told apart by
 * m_iAttractedPlayer: at -1 FindAttraction looks for a hero, otherwise Attract flies towards the
 * chosen one. The claim is also entered in that player's run data, where other components look to
 * keep unique attractions to one per player, so Release has to undo both sides. It also bars the
 * released player until Update finds the hero outside the radius or gone.
 */
#include "Foundation/MXError.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Bounds the search loop and also the index into m_ppRunData.
constexpr uint32_t kGHAttractSlots = 4;

MXActorEntry* GHSlotHero(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayer(static_cast<int32_t>(slot), true) : nullptr;
}

GHPlayerRunData* GHSlotRun(uint32_t slot)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    return data && slot < kGHAttractSlots ? data->m_ppRunData[slot] : nullptr;
}

// Leaves out untouched when there is no hero or no position, so the result must be tested before
// the vector is used.
bool GHHeroPosition(const MXActorEntry* hero, MXVector3& out)
{
    const auto* transform = hero ? hero->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (transform)
        out = transform->m_vPosition;
    return transform != nullptr;
}

float GHLength(const MXVector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

// Takes the actor out of the player's run data, which would otherwise go on listing a dead actor.
GHActorComponent_AttractedToPlayer::~GHActorComponent_AttractedToPlayer()
{
    MXFatalErrorInDestructorScope scope;
    Release();
}

void GHActorComponent_AttractedToPlayer::Init(MXProjectData_Core_Raw_ActorComponent*,
                                              MXProjectData_Core_Raw_ActorEntry*,
                                              MXProjectData_Core_Raw_ActorPrefab*,
                                              MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (!m_pActorEntry)
        return;
    if (!m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pTriggerShapeComponent)
        m_pTriggerShapeComponent = m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>();
}

void GHActorComponent_AttractedToPlayer::Update(float dt)
{
    if (!m_pPositionComponent || !m_pTriggerShapeComponent)
        return;
    const MXVector3 here = m_pPositionComponent->m_vPosition;
    // Done ahead of the search, so a player let off here can be considered again in the same
    // Update. With a radius of 5, a hero at 4 stays barred and one at 6 is let off.
    std::erase_if(m_auiReleasedPlayers,
                  [&](uint32_t slot)
                  {
                      MXVector3 hero;
                      return !GHHeroPosition(GHSlotHero(slot), hero) || GHLength(hero - here) > m_fRadius;
                  });
    if (m_iAttractedPlayer == -1)
        FindAttraction();
    else
        Attract(dt);
}

void GHActorComponent_AttractedToPlayer::FindAttraction()
{
    const MXVector3 here = m_pPositionComponent->m_vPosition;
    int32_t best = -1;
    float bestDistance = FLT_MAX;
    for (uint32_t slot = 0; slot < kGHAttractSlots; ++slot)
    {
        if (std::find(m_auiReleasedPlayers.begin(), m_auiReleasedPlayers.end(), slot) !=
            m_auiReleasedPlayers.end())
            continue;
        // A unique attraction passes over a player who already draws another unique one; other
        // kinds don't count. Without run data the check is skipped and the player stays eligible.
        if (m_eAttractionType == ATTRACTEDTOPLAYER_UNIQUE)
            if (const GHPlayerRunData* run = GHSlotRun(slot))
            {
                bool drawingUnique = false;
                for (const MXActorEntry* actor : run->GetAttractedActors())
                {
                    const auto* other =
                        actor ? actor->GetComponent<GHActorComponent_AttractedToPlayer>() : nullptr;
                    if (!other)
                        MXFatal("An actor with no AttractToPlayer component is attracted to a player");
                    drawingUnique = drawingUnique || other->m_eAttractionType == ATTRACTEDTOPLAYER_UNIQUE;
                }
                if (drawingUnique)
                    continue;
            }
        MXVector3 hero;
        if (!GHHeroPosition(GHSlotHero(slot), hero))
            continue;
        // Strictly nearer replaces: the lower slot wins a tie.
        const float distance = GHLength(hero - here);
        if (distance < bestDistance)
        {
            best = static_cast<int32_t>(slot);
            bestDistance = distance;
        }
    }
    // A hero at exactly the radius isn't taken here, yet Attract doesn't let go of one there
    // either, as it asks for more than the radius.
    if (best < 0 || bestDistance >= m_fRadius)
        return;
    m_iAttractedPlayer = best;
    if (GHPlayerRunData* run = GHSlotRun(static_cast<uint32_t>(best)))
        run->AddAttractedActor(m_pActorEntry);
}

void GHActorComponent_AttractedToPlayer::Attract(float dt)
{
    MXActorEntry* heroActor = GHSlotHero(static_cast<uint32_t>(m_iAttractedPlayer));
    MXVector3 hero;
    // The claim is kept while the hero can't be found, and the actor waits where it is.
    if (!GHHeroPosition(heroActor, hero))
        return;
    const MXVector3 here = m_pPositionComponent->m_vPosition;
    const MXVector3 toHero = hero - here;
    const float distance = GHLength(toHero);
    // Just the unique kind lets go when its hero leaves the radius; the others follow at any
    // distance.
    if (m_eAttractionType == ATTRACTEDTOPLAYER_UNIQUE && distance > m_fRadius)
    {
        Release();
        return;
    }
    // Contact stops the flight and resets the speed, so a hero who moves off is chased from a
    // standstill.
    if (m_pTriggerShapeComponent->GetOverlappingActors().count(heroActor) != 0)
    {
        m_fFlightSpeed = 0.0f;
        return;
    }
    // With an acceleration of 20, a maximum of 5 and steps of 0.1, the speed goes 2, 4, then 6 cut
    // to 5.
    if (m_fFlightSpeed < m_fMaxSpeed)
        m_fFlightSpeed += dt * m_fAcceleration;
    m_fFlightSpeed = std::min(m_fFlightSpeed, m_fMaxSpeed);
    // Keeps the division by distance below from a zero.
    if (distance <= 0.0f)
        return;
    // Never past its hero: a fast pickup near its hero would otherwise swing to and fro around it.
    const float travel = std::min(m_fFlightSpeed * dt, distance);
    // At speed 30 and a step of 0.1 the travel would be 3; with the hero 2 away it is cut to 2,
    // the factor is 1 and the actor lands right on the hero.
    const MXVector3 step = toHero * (travel / distance);
    m_pPositionComponent->m_vPosition = here + step;
    GHMoveActor(m_pActorEntry, here + step);
}

// Does nothing without a claim, so the destructor can call it after an earlier release.
void GHActorComponent_AttractedToPlayer::Release()
{
    if (m_iAttractedPlayer == -1)
        return;
    const auto slot = static_cast<uint32_t>(m_iAttractedPlayer);
    if (GHPlayerRunData* run = GHSlotRun(slot))
        run->RemoveAttractedActor(m_pActorEntry);
    if (std::find(m_auiReleasedPlayers.begin(), m_auiReleasedPlayers.end(), slot) ==
        m_auiReleasedPlayers.end())
        m_auiReleasedPlayers.push_back(slot);
    m_iAttractedPlayer = -1;
    m_fFlightSpeed = 0.0f;
}
