#include "session/GHForwardedTriggerRules.h"

#include "Reflection/MXReflectedDataType.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHHeroBounds.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Who may send a trigger class at all.
enum class eGHSender
{
    HOST,   // only the session's host: what its own world decides (gains, victory, tutorials)
    MEMBER, // any member that plays a slot, as far as the payload's check allows
};

struct tGHForwarded
{
    MXPlatformNetworkPlayerHandle* m_pSender;
    MXActorEntry* m_pActor;
    void* m_pPayload;
    GHCoopSession& m_Coop;
    uint32_t m_ulSenderSlot; // kPlayerSlots for the host or a peer without a slot
    bool m_bFromHost;
};

using tGHCheck = const char* (*)(tGHForwarded&);

// A damage record's player index for a hit of nobody's.
constexpr uint32_t kGHNoPlayer = 4;

bool GHFinite(float value)
{
    return std::isfinite(value);
}

bool GHFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool GHFiniteAmount(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

template <typename T> T& GHPayloadOf(tGHForwarded& request)
{
    return *static_cast<T*>(request.m_pPayload);
}

const char* GHCheckDamage(tGHForwarded& request)
{
    auto& hit = GHPayloadOf<GHActorTrigger_TakeDamage_Payload>(request);
    if (!GHFiniteAmount(hit.m_fAmount) || !GHFiniteAmount(hit.m_fBaseDPS) || !GHFinite(hit.m_fForceValue) ||
        !GHFinite(hit.m_fRagdollForce) || !GHFinite(hit.m_vForceVec) || !GHFinite(hit.m_fFirestarterMod) ||
        !GHFinite(hit.m_fHarbingerMod) || !GHFiniteAmount(hit.m_fStunTime) ||
        (hit.m_vDamageOrigin != GHActorTrigger_TakeDamage_Payload::kNoDamageOrigin &&
         !GHFinite(hit.m_vDamageOrigin)))
        return "takes damage that is negative or not a finite number";
    if (request.m_bFromHost)
        return nullptr;
    // The scaler-skipping kill is the host's to decide.
    if (hit.m_bKillMob)
        return "takes a forced kill, which only the host may order";
    // The host cannot see the sender's equipment: a hit is held to the most any hero of the sender's class
    // deals in one by the data (its base rate, which a mob's explosion deals again, to the most factor).
    const GHGameSession* game = GHGameSession::GetInstance();
    const GHProjectData_HeroClass* heroClass =
        game ? game->GetPlayerHeroClass(request.m_ulSenderSlot) : nullptr;
    if (hit.m_fAmount > GHMostHeroHit(heroClass) || hit.m_fBaseDPS > GHMostHeroDamageFactor(heroClass))
        return "takes more damage in one hit than the sender's hero can deal";
    // Whatever player the record names, the hit, its kill and its statistics are the sender's; a hit of
    // no player's (the sender's turret) stays no player's.
    if (hit.m_uiPlayerIndex != kGHNoPlayer)
        hit.m_uiPlayerIndex = request.m_ulSenderSlot;
    return nullptr;
}

const char* GHCheckElement(tGHForwarded& request)
{
    const auto& element = GHPayloadOf<GHActorTrigger_Element_Payload>(request);
    return GHFiniteAmount(element.m_fGoopProc) && GHFiniteAmount(element.m_fFireProc) &&
                   GHFiniteAmount(element.m_fLightingProc)
               ? nullptr
               : "takes an element proc that is negative or not a finite number";
}

const char* GHCheckBlowChunks(tGHForwarded& request)
{
    const auto& blow = GHPayloadOf<GHActorTrigger_BlowChunks_Payload>(request);
    return GHFinite(blow.m_vForceVector) && GHFinite(blow.m_vSpawnPos) ? nullptr
                                                                       : "takes a blow that is not finite";
}

const char* GHCheckPush(tGHForwarded& request)
{
    const auto& push = GHPayloadOf<GHActorTrigger_GetPushed_Payload>(request);
    return GHFinite(push.m_vShoveVector) && GHFinite(push.m_fDPSMod) && GHFinite(push.m_fRangeMod) &&
                   GHFinite(push.m_fSpeedMod) && GHFinite(push.m_fGravityMod) &&
                   GHFinite(push.m_fProjectileMaxLifeTime)
               ? nullptr
               : "takes a push that is not finite";
}

const char* GHCheckHarpoon(tGHForwarded& request)
{
    const auto& tether = GHPayloadOf<GHActorTrigger_HarpoonTether_Payload>(request);
    if (!GHFiniteAmount(tether.m_fDamage) || !GHFinite(tether.m_fRagdollForce) ||
        !GHFinite(tether.m_vForceDir))
        return "takes a harpoon that is not finite";
    if (tether.m_bTetherActive && !request.m_bFromHost &&
        !request.m_Coop.PeerOwnsNetworkId(request.m_pSender, tether.m_uiHarpoonNetworkID))
        return "ties to a harpoon the sender does not own";
    return nullptr;
}

const char* GHCheckHeal(tGHForwarded& request)
{
    const auto& heal = GHPayloadOf<GHActorTrigger_GetHealed_Payload>(request);
    return GHFiniteAmount(heal.m_fAmount) && GHFiniteAmount(heal.m_fPercentageOfChunk)
               ? nullptr
               : "heals by an amount that is negative or not finite";
}

// The hero a bid or an activation names is the sender's as the host records it: the pickup, the drop pod
// and the mission actors check it themselves (AcceptFromFiringPeer), as they also take a local press.
const char* GHCheckBid(tGHForwarded& request)
{
    const auto& bid = GHPayloadOf<GHActorTrigger_ItemPickupBid_Payload>(request);
    return GHFinite(bid.m_fHeroHealth) && GHFinite(bid.m_fCostModifier)
               ? nullptr
               : "bids with a health or cost factor that is not finite";
}

// A pickup's answer: only to a hero that waits for one, and only from the peer that owns the pickup.
const char* GHCheckPickupAnswer(tGHForwarded& request)
{
    const auto* hero = request.m_pActor->GetActorCode<GHActorCode_Hero>();
    const uint16_t pickup = hero ? hero->GetOutstandingBid() : MXActorEntry::kNoNetworkId;
    if (pickup == MXActorEntry::kNoNetworkId)
        return "is a hero with no bid outstanding";
    if (!request.m_Coop.PeerOwnsNetworkId(request.m_pSender, pickup))
        return "bid for a pickup the sender does not own";
    return nullptr;
}

const char* GHCheckSpecialSpawnEvent(tGHForwarded& request)
{
    const auto& event = GHPayloadOf<GHActorTrigger_SpecialSpawnEvent_Payload>(request);
    return request.m_Coop.PeerOwnsNetworkId(request.m_pSender, event.m_ulNetworkIdActorSender)
               ? nullptr
               : "names a sender the peer does not own";
}

// A contact a client's copy of our actor felt: the other actor must stand within our actor's own trigger
// (as this program, its authority, sizes it, whatever size the client's copy was told) when it comes or
// stays, so a client cannot reach a pickup or a zone from afar. Leaving is told wherever the actor went.
const char* GHCheckContact(tGHForwarded& request)
{
    // The other actor's own shape and the few updates its copy here trails it by.
    constexpr float kGHContactMargin = 300.0f;
    auto& contact = GHPayloadOf<MXActorTrigger_TriggerShapeContact_Payload>(request);
    if (contact.m_ulNetworkIdActorA != request.m_pActor->m_usNetworkId)
        return "names another actor as the one touched";
    if (request.m_bFromHost || contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kLeave)
        return nullptr;
    if (!contact.m_pActorB)
        return "touches an actor that is not here";
    float reach = 0.0f;
    if (const auto* shape = request.m_pActor->GetComponent<MXActorComponent_TriggerShape>())
    {
        const MXAABB& box = shape->m_vTriggerBox;
        reach = std::max(shape->m_fTriggerRadius, (box.m_vMax - box.m_vMin).Length() * 0.5f);
    }
    if ((contact.m_pActorB->m_vPosition - request.m_pActor->m_vPosition).Length() > reach + kGHContactMargin)
        return "is touched by an actor far outside its trigger";
    return nullptr;
}

struct tGHForwardingRule
{
    const char* m_szTrigger;
    eGHSender m_eFrom;
    tGHCheck m_pCheck; // null: the class carries nothing to check
};

// Every trigger class that travels between programs. A hit, a push or a proc comes from any player's shot;
// what a pickup, a mission actor or the drop pod decides comes from the host that runs them; a player's
// own request (a bid, an activation, its squid shot) comes from a member that plays a slot.
constexpr tGHForwardingRule kGHForwardingRules[] = {
    {"GHActorTrigger_TakeDamage", eGHSender::MEMBER, GHCheckDamage},
    {"GHActorTrigger_Element", eGHSender::MEMBER, GHCheckElement},
    {"GHActorTrigger_BlowChunks", eGHSender::MEMBER, GHCheckBlowChunks},
    {"GHActorTrigger_GetPushed", eGHSender::MEMBER, GHCheckPush},
    {"GHActorTrigger_BulletEvaded", eGHSender::MEMBER, nullptr},
    {"GHActorTrigger_HarpoonTether", eGHSender::MEMBER, GHCheckHarpoon},
    {"GHActorTrigger_GetHealed", eGHSender::MEMBER, GHCheckHeal},
    {"GHActorTrigger_ActivateInterface", eGHSender::MEMBER, nullptr},
    {"GHActorTrigger_ItemPickupBid", eGHSender::MEMBER, GHCheckBid},
    {"GHActorTrigger_ShootSquid", eGHSender::MEMBER, nullptr},
    {"GHActorTrigger_SpecialSpawnResponse", eGHSender::MEMBER, nullptr},
    {"GHActorTrigger_LevelExit", eGHSender::MEMBER, nullptr},
    {"MXActorTrigger_TriggerShapeContact", eGHSender::MEMBER, GHCheckContact},
    {"MXActorTrigger_WorldGeomContact", eGHSender::MEMBER, nullptr},
    {"GHActorTrigger_ItemPickupTransaction", eGHSender::HOST, GHCheckPickupAnswer},
    {"GHActorTrigger_ItemPickupBidRefused", eGHSender::HOST, GHCheckPickupAnswer},
    {"GHActorTrigger_ItemPickupContact", eGHSender::HOST, nullptr},
    {"GHActorTrigger_SpecialSpawnEvent", eGHSender::HOST, GHCheckSpecialSpawnEvent},
    {"GHActorTrigger_SetInvulnerable", eGHSender::HOST, nullptr},
    {"GHActorTrigger_StartVictory", eGHSender::HOST, nullptr},
    {"GHActorTrigger_GainCraftingResource", eGHSender::HOST, nullptr},
    {"GHActorTrigger_GainOverdrive", eGHSender::HOST, nullptr},
    {"GHActorTrigger_GainSalvage", eGHSender::HOST, nullptr},
    {"GHActorTrigger_GetAmmo", eGHSender::HOST, nullptr},
    {"GHActorTrigger_GetWeaponHealed", eGHSender::HOST, nullptr},
    {"GHActorTrigger_SetShotPattern", eGHSender::HOST, nullptr},
    {"GHActorTrigger_FlyInArmor", eGHSender::HOST, nullptr},
    {"GHActorTrigger_CustomCamera", eGHSender::HOST, nullptr},
    {"GHActorTrigger_StorylineObject", eGHSender::HOST, nullptr},
    {"GHActorTrigger_Tutorial", eGHSender::HOST, nullptr},
    {"GHActorTrigger_TriggerSquid", eGHSender::HOST, nullptr},
    {"GHActorTrigger_RocketDrag", eGHSender::HOST, nullptr},
    {"GHActorTrigger_TaxiTether", eGHSender::HOST, nullptr},
};

const tGHForwardingRule* GHFindForwardingRule(const char* name)
{
    const auto rule =
        std::find_if(std::begin(kGHForwardingRules), std::end(kGHForwardingRules),
                     [name](const tGHForwardingRule& r) { return std::strcmp(r.m_szTrigger, name) == 0; });
    return rule == std::end(kGHForwardingRules) ? nullptr : rule;
}

class GHForwardedTriggerRules final : public MXForwardedTriggerRules
{
public:
    bool MayForward(MXReflectedDataType* triggerType) override
    {
        GHGameSession* game = GHGameSession::GetInstance();
        if (!game || !triggerType || !game->GetCoopSession().IsOnlineClient())
            return true;
        const tGHForwardingRule* rule = GHFindForwardingRule(triggerType->GetName());
        return !rule || rule->m_eFrom != eGHSender::HOST;
    }

    const char* Judge(MXPlatformNetworkPlayerHandle* sender, MXActorEntry* actor,
                      MXReflectedDataType* triggerType, void* payload) override
    {
        GHGameSession* game = GHGameSession::GetInstance();
        if (!sender || !game)
            return nullptr; // fired on this peer
        const tGHForwardingRule* rule = GHFindForwardingRule(triggerType->GetName());
        if (!rule)
            return "is of a class no peer may fire";
        GHCoopSession& coop = game->GetCoopSession();
        tGHForwarded request{
            sender, actor, payload, coop, coop.GetSlotOfPeer(sender), coop.IsHostPeer(sender)};
        if (rule->m_eFrom == eGHSender::HOST && !request.m_bFromHost)
            return "only the host may fire";
        if (!request.m_bFromHost && request.m_ulSenderSlot >= GHCoopSession::kPlayerSlots)
            return "a peer without a player slot may not fire";
        return rule->m_pCheck ? rule->m_pCheck(request) : nullptr;
    }
};
} // namespace

void GHInstallForwardedTriggerRules()
{
    static GHForwardedTriggerRules s_Rules;
    MXWorldComponent_NetworkTriggerDispatcher::SetForwardingRules(&s_Rules);
}
