/*
 * Turns contact with level zones into mission events: quest progress, sensor activations, a
 * mission countdown, story and tutorial messages, boss intros and menu popups. A zone hooks itself
 * to its actor's trigger component through Listen, after which payloads arrive in HandleTrigger,
 * which tells contact from activation by the payload's type and then reads the contact kind
 * (enter, stay or leave). Results go out by three routes: a trigger fired on the visiting actor, a
 * call into the session or a world manager, or a game state pushed onto the stack. The
 * mission-ready pad also needs Update, because its handler just counts visitors while Update
 * compares that count with the session's players and runs the countdown. Network ownership decides
 * in several handlers whether this machine acts, forwards the event or stays silent.
 */
#include "actorcode/GHMissionActorCodes.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXAttributes.h"
#include "TypeManager/MXTypeInfo.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_LightShape.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_TextShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameState.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ComplexTriggerManager.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
using tContact = MXActorTrigger_TriggerShapeContact_Payload;

// Gives null for a payload of another type, so the cast happens only once the type descriptor
// matches. Handlers that hear two kinds of trigger use the null result to tell them apart.
const tContact* AsContact(void* payload, MXReflectedDataType* type)
{
    return type == tContact::GetReflectedDataType() ? static_cast<const tContact*>(payload) : nullptr;
}

template <typename TTrigger, typename TPayload> void FireOn(MXActorEntry* actor, TPayload& payload)
{
    // A null actor, or one without a trigger component, is skipped silently, so callers can pass
    // the result of OtherActor unchecked.
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (triggers)
        triggers->GetTrigger<TTrigger>()->Fire(&payload, TPayload::GetReflectedDataType());
}

// Every program has its own copy of a zone that is not replicated: each tells only the actors it owns, or a
// replica's owner would hear its hero walk in twice, from its own copy and from the host's.
template <typename TTrigger, typename TPayload> void FireOnOwned(MXActorEntry* actor, TPayload& payload)
{
    if (actor && !actor->IsReplica())
        FireOn<TTrigger>(actor, payload);
}

// A clone of the definition's state pushed onto the game-logic stack.
void PushState(MXGameState* state, bool keepBelow)
{
    MXGameStateManager* states = GHGetGameStateManager();
    if (!state)
        return;
    if (!states)
    {
        // No stack exists to take the state over, so a temporary reference takes it and lets go at
        // the end of the scope; a plain return would leak a freshly cloned state.
        const MXRefPtr<MXGameState> unused(state);
        return;
    }
    states->AddStateToStack(state, keepBelow);
}
} // namespace

// ---- Shared zone behaviour ----

GHActorCode_ContactZone::~GHActorCode_ContactZone()
{
    // The trigger component holds a raw pointer to this object as a listener, so the destructor
    // has to take it out or a later Fire would call into a dead object. The two flags are tracked
    // apart because activations are hooked up only on request, and a listener is removed only
    // where it was added.
    if (!m_pTriggerComponent)
        return;
    if (m_bListening)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    if (m_bListeningToActivations)
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ActivateInterface>()->RemoveListener(this);
}

// Can be called more than once: after the first success m_bListening makes it return early, so no
// listener is added twice. That first success also settles whether activations are heard, since a
// later call with activations set no longer reaches that branch.
void GHActorCode_ContactZone::Listen(bool activations)
{
    // The component may already have been filled in through its declared link; the lookup on the
    // actor is the fallback for a zone without one.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (!m_pTriggerComponent || m_bListening)
        return;
    m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
    m_bListening = true;
    if (activations)
    {
        m_pTriggerComponent->GetTrigger<GHActorTrigger_ActivateInterface>()->AddListener(this);
        m_bListeningToActivations = true;
    }
}

// A contact may name the zone on either side, so this returns whichever side is not the zone's own
// actor.
MXActorEntry* GHActorCode_ContactZone::OtherActor(const tContact& contact) const
{
    return contact.m_pActorA == m_pActorEntry ? contact.m_pActorB : contact.m_pActorA;
}

// ---- Quest item ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_QuestItem)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_QuestItem, declaration)
{
    using T = GHActorCode_QuestItem;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pActivatedShape, "m_pActivatedShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    GHDeclareAssetReference(declaration, &T::m_pOnPickupEffect, "m_pOnPickupEffect",
                            "MXProjectData_Core_Raw_Effect");
}

// Registers the objective up front so that the tracker knows of the item before anyone touches it.
// An actor without the objective component still listens, but HandleTrigger then returns before
// the pickup.
void GHActorCode_QuestItem::Init_PostComponents(int32_t)
{
    Listen();
    if (auto* objective =
            m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>() : nullptr)
        objective->RegisterWithTracker(QUESTOBJECTIVE_QUEST_ITEMS);
}

void GHActorCode_QuestItem::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    auto* objective =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>() : nullptr;
    // The pickup happens once: m_bPickedUp stays set, so later entries stop here. A non-null
    // objective also proves that m_pActorEntry is non-null, which is why the lines below use it
    // unchecked.
    if (!contact || contact->m_ulData != tContact::kEnter || m_bPickedUp || !objective)
        return;
    if (auto* effects = m_pOnPickupEffect ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr)
        effects->PlayEffect(m_pOnPickupEffect, true, 1.0f, 0.0f, false, true, false);
    objective->CompleteObjective();
    m_bPickedUp = true;
    // The mesh change is the lasting sign that the item has been taken; without an activated shape
    // the item keeps its look.
    if (auto* mesh = m_pActivatedShape ? m_pActorEntry->GetComponent<MXActorComponent_MeshShape>() : nullptr)
        mesh->SetMesh(m_pActivatedShape, 255);
}

// ---- Sensor ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Sensor)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Sensor, declaration)
{
    using T = GHActorCode_Sensor;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pTriggeredParticle, "m_pTriggeredParticle",
                            "MXProjectData_Core_Raw_ParticleSystem");
    MX_MEMBER(declaration, m_bDetectPlayer);
    MX_MEMBER(declaration, m_bDetectNPC);
    MX_MEMBER(declaration, m_bDetectProjectile);
}

void GHActorCode_Sensor::Init_PostComponents(int32_t)
{
    Listen();
    // Activate does nothing until this is set, so the sensor starts ready for its first contact.
    m_bArmed = true;
}

void GHActorCode_Sensor::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    if (!contact || contact->m_ulData != tContact::kEnter)
        return;
    // One visitor can match several of these tests. The first Activate disarms the sensor, so a
    // second match in the same contact returns early unless something has rearmed it in between.
    if (m_bDetectPlayer && contact->DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER)))
        Activate();
    if (m_bDetectNPC && contact->DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_MOB)))
        Activate();
    if (m_bDetectProjectile && contact->DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PROJECTILE)))
        Activate();
}

// Fires once per arming: it shows the triggered particle system, disarms, then reports to the
// complex trigger manager. The manager is told even when the actor has no particle component,
// because the look and the logic are independent.
void GHActorCode_Sensor::Activate()
{
    if (!m_bArmed)
        return;
    if (auto* particles =
            m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>() : nullptr)
    {
        // Read afresh at each activation, so Rearm brings back what was showing just before the
        // sensor fired. The read has to come before the swap on the next line.
        m_pSavedParticle = particles->GetParticleSystem();
        particles->SetParticleSystem(m_pTriggeredParticle);
    }
    // Disarmed before the manager hears of it. Should the manager answer by calling Rearm at once,
    // the sensor stays armed; clearing the flag after the call would undo that.
    m_bArmed = false;
    const auto* pairing =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ComplexTrigger>() : nullptr;
    // A pair id of 0 means that the sensor belongs to no pair, so there is nothing to report.
    if (pairing && pairing->m_uiPairId != 0)
        if (auto* manager = GHWorldCode_ComplexTriggerManager::Find(GHGetActorWorld(m_pActorEntry)))
            manager->OnSensorActivated(pairing->m_uiPairId);
}

// Undoes Activate: the saved particle system goes back, and the sensor can fire again. With
// nothing saved, as before a first activation, the particles are left alone and just the flag is
// set.
void GHActorCode_Sensor::Rearm()
{
    if (auto* particles =
            m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>() : nullptr;
        particles && m_pSavedParticle)
        particles->SetParticleSystem(m_pSavedParticle);
    m_bArmed = true;
}

// ---- Level exit ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_LevelExit)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_LevelExit, declaration)
{
    using T = GHActorCode_LevelExit;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
}

void GHActorCode_LevelExit::Init_PostComponents(int32_t)
{
    Listen();
    if (auto* objective =
            m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>() : nullptr)
        objective->RegisterWithTracker(QUESTOBJECTIVE_LOCATION);
}

// Entering completes the objective and leaving takes one completion back, so the exit follows
// presence and has no one-time flag like the quest item's. Stay contacts change nothing.
void GHActorCode_LevelExit::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    if (!contact)
        return;
    auto* objective =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_QuestObjective>() : nullptr;
    if (contact->m_ulData == tContact::kEnter)
    {
        if (objective)
            objective->CompleteObjective();
        GHActorTrigger_LevelExit_Payload exit;
        // Goes to the visitor, not to the zone, and is sent even when the exit has no objective
        // component. FireOn is used without the ownership test, so replicas are told as well.
        FireOn<GHActorTrigger_LevelExit>(OtherActor(*contact), exit);
    }
    else if (contact->m_ulData == tContact::kLeave && objective)
    {
        // Passing -1 with the same objective type and primary flag lowers the tally this objective
        // belongs to.
        if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry)))
            tracker->AddCompletedObjectives(objective->m_eObjectiveType, -1, objective->m_bIsPrimary);
    }
}

// ---- Mission-ready pad ----

namespace
{
const char* const kMissionReadyNames[] = {"MissionReady_1", "MissionReady_2", "MissionReady_3",
                                          "MissionReady_4"};
}

void MXEnumDeclaration<eMissionReadyEffects>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kMissionReadyNames);
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MissionReadyTrigger)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MissionReadyTrigger, declaration)
{
    using T = GHActorCode_MissionReadyTrigger;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strPopupText);
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    declaration.Pointer(&T::m_pTargetState, "m_pTargetState", GHTypeByName("MXProjectData_Core_GameState"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_bKeepCurrentState);
    MX_MEMBER(declaration, m_fLightIntensity);
    MX_MEMBER(declaration, m_fFadeTime);
    GHDeclareAssetReference(declaration, &T::m_pActiveEffect, "m_pActiveEffect",
                            "MXProjectData_Core_Raw_ParticleSystem");
}

// Finds the effect through the shared cross-reference cache, keyed by the enum and its value.
// Callers treat null as a step without an effect and carry on.
MXProjectData_Core_Raw_Effect*
GHActorCode_MissionReadyTrigger::GetCountdownEffect(eMissionReadyEffects effect)
{
    return static_cast<MXProjectData_Core_Raw_Effect*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eMissionReadyEffects>::Get(), MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
        static_cast<uint32_t>(effect)));
}

void GHActorCode_MissionReadyTrigger::Init_PostComponents(int32_t)
{
    Listen();
    // Turns a duration into a speed: a fade time of 0.5 gives a rate of 2.0 per unit of dt. Zero
    // would divide by zero, so it falls back to a rate of 1.0. The rate is worked out once here,
    // so changing m_fFadeTime later has no effect on it.
    m_fFadeRate = m_fFadeTime != 0.0f ? 1.0f / m_fFadeTime : 1.0f;
}

// First refreshes the pad's particles, light and text from whether a mission is selected, then
// runs the start logic. The start needs everyone inside: a lone player starts at once, a group
// gets a countdown that ends early if the numbers stop matching.
void GHActorCode_MissionReadyTrigger::Update(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    const bool selected = session && session->GetSelectedMission();
    m_fTargetLightIntensity = selected ? m_fLightIntensity : 0.0f;
    if (!m_pActorEntry)
        return;
    if (auto* particles = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>())
        particles->SetParticleSystem(selected ? m_pActiveEffect : nullptr);
    if (auto* light = m_pActorEntry->GetComponent<MXActorComponent_LightShape>())
    {
        // A negative fade time would swap the bounds.
        const float step = std::abs(dt * m_fFadeRate);
        // Moves the light toward its target by at most one step and never past it. With a rate of
        // 2.0 and a dt of 0.1 the step is 0.2: from 0.5 toward 1.0 it reaches 0.7, while from 0.9
        // it takes just the remaining 0.1. The same clamp fades the light out when the target is
        // 0.
        light->m_fLightMultiplier +=
            std::clamp(m_fTargetLightIntensity - light->m_fLightMultiplier, -step, step);
    }
    if (auto* text = m_pActorEntry->GetComponent<MXActorComponent_TextShape>())
        text->m_strText = selected ? "Stand here to start mission" : "";
    if (!session)
        return;
    const int32_t players = session->GetNumPlayers();
    if (selected && m_uiCountdown == 0 && m_iPlayersInside == players)
    {
        if (players == 1)
        {
            // A timer of exactly zero means that no solo start has been made. Starting moves it to
            // kSoloLockout less dt, so the next updates, with the player still on the pad, do not
            // start the mission again. m_uiCountdown stays 0 on this path.
            if (m_fCountdownTimer == 0.0f)
            {
                StartMission();
                m_fCountdownTimer = kSoloLockout;
            }
            m_fCountdownTimer -= dt;
            return;
        }
        // Opens the group countdown at 4 with a full period on the timer. This same update goes on
        // to the block below, so the first dt is already taken off. The count shows 4, 3, 2 and 1,
        // and the mission starts when it reaches 0, four periods of 1.0 later.
        m_fCountdownTimer = 1.0f;
        m_uiCountdown = 4;
        UpdateCountdownEffect();
    }
    else if (m_iPlayersInside != players && m_uiCountdown != 0)
    {
        // Reached when a player steps off, or the session's player count changes, during a
        // countdown. The count must be 0 before the effect update, since that value is what makes
        // it stop the effects. A full pad starts again from 4.
        m_uiCountdown = 0;
        m_fCountdownTimer = 0.0f;
        UpdateCountdownEffect();
    }
    // Losing the mission selection pauses the countdown and does not cancel it: with the pad still
    // full neither branch above runs, so the count and timer keep their values until a mission is
    // selected again.
    if (selected && m_uiCountdown != 0)
    {
        m_fCountdownTimer -= dt;
        if (m_fCountdownTimer <= 0.0f)
        {
            // The timer is set back to a full period and any overshoot is dropped, so a step lasts
            // a whole number of updates: with a dt of 0.3 it runs 0.7, 0.4, 0.1, -0.2 and takes
            // 1.2 instead of 1.0.
            m_fCountdownTimer = 1.0f;
            if (--m_uiCountdown == 0)
                StartMission();
            else
                UpdateCountdownEffect();
        }
    }
}

// Makes the effects match m_uiCountdown, so callers must set the count first: above zero plays the
// effect for that number, zero stops them all.
void GHActorCode_MissionReadyTrigger::UpdateCountdownEffect()
{
    auto* effects = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Effects>() : nullptr;
    if (!effects)
        return;
    if (m_uiCountdown > 0)
    {
        // Counts run from 1 while enum values run from 0: a count of 4 picks value 3 and a count
        // of 1 picks value 0. The min keeps a larger count from indexing past the fourth effect.
        const auto value = static_cast<eMissionReadyEffects>(std::min<uint32_t>(m_uiCountdown, 4) - 1);
        if (MXProjectData_Core_Raw_Effect* effect = GetCountdownEffect(value))
            effects->PlayEffect(effect, true, 1.0f, 0.0f, false, true, false);
        return;
    }
    // Which number was showing last is not remembered, so each value's effect is stopped in turn.
    for (int32_t value = 0; value < MISSIONREADY_COUNT; ++value)
        if (MXProjectData_Core_Raw_Effect* effect =
                GetCountdownEffect(static_cast<eMissionReadyEffects>(value)))
            effects->StopEffect(effect, true, true);
}

// Both callers arrive with a count of 0, so the first call clears leftover countdown effects. The
// fade is set up before the waiting state is pushed, and that state carries the mission state with
// it.
void GHActorCode_MissionReadyTrigger::StartMission()
{
    UpdateCountdownEffect();
    MXGameState* mission = CloneStateDefinition("game_mission");
    if (GHRenderEffects* fade = GHRenderEffects::GetInstance())
    {
        fade->m_fFadeDelay = 5.0f;
        fade->m_fFadeSpeed = -1.0f;
    }
    if (mission)
        PushState(new GHGameStateGame_WaitForFade(mission, nullptr), true);
    // The session is told last, and also when no mission state could be cloned.
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->StartMission();
}

void GHActorCode_MissionReadyTrigger::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    if (!contact)
        return;
    // A running balance of enter and leave contacts; stay contacts leave it alone. Update compares
    // it with the player count for equality, so it relies on each enter being matched by a leave.
    if (contact->m_ulData == tContact::kEnter)
        ++m_iPlayersInside;
    else if (contact->m_ulData == tContact::kLeave)
        --m_iPlayersInside;
    if (auto* text = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TextShape>() : nullptr)
        text->m_strText = m_iPlayersInside != 0 ? m_strPopupText : "";
}

// ---- Storyline and tutorial zones ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_StorylineObject)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_StorylineObject, declaration)
{
    using T = GHActorCode_StorylineObject;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareAssetReference(declaration, &T::m_pSnippet, "m_pSnippet", "GHProjectData_StorylineSnippet");
}

// Sends the snippet on every entry, as the zone keeps no record of who has seen it. The payload
// just borrows the zone's snippet while Fire runs.
void GHActorCode_StorylineObject::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    if (!contact || contact->m_ulData != tContact::kEnter)
        return;
    GHActorTrigger_StorylineObject_Payload story;
    story.m_pSnippet = m_pSnippet;
    FireOnOwned<GHActorTrigger_StorylineObject>(OtherActor(*contact), story);
    story.m_pSnippet = nullptr; // ours, not the payload's
}

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_Tutorial)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_Tutorial, declaration)
{
    using T = GHActorCode_Tutorial;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strMessage);
    MX_MEMBER(declaration, m_eCommand_1);
    MX_MEMBER(declaration, m_eCommand_2);
    MX_MEMBER(declaration, m_eCommand_3);
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
}

void GHActorCode_Tutorial::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    // Both crossings are passed on with the same message and commands, and m_bActive tells the
    // hero whether to show or drop the hint. Stay contacts are filtered out, so the visitor hears
    // of each crossing once and not continuously.
    if (!contact || (contact->m_ulData != tContact::kEnter && contact->m_ulData != tContact::kLeave))
        return;
    GHActorTrigger_Tutorial_Payload tutorial;
    tutorial.m_strMessage = m_strMessage;
    tutorial.m_eCommand_1 = m_eCommand_1;
    tutorial.m_eCommand_2 = m_eCommand_2;
    tutorial.m_eCommand_3 = m_eCommand_3;
    tutorial.m_bActive = contact->m_ulData == tContact::kEnter;
    FireOnOwned<GHActorTrigger_Tutorial>(OtherActor(*contact), tutorial);
}

// ---- Boss intro ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_BossIntroTrigger)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_BossIntroTrigger, declaration)
{
    using T = GHActorCode_BossIntroTrigger;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    declaration.Pointer(&T::m_pTargetState, "m_pTargetState", GHTypeByName("MXProjectData_Core_GameState"))
        .With<MXAttribute_XRef>();
    GHDeclareAssetReference(declaration, &T::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                            "MXProjectData_Core_Raw_Interface");
    MX_MEMBER(declaration, m_fStartDelayBoss);
    MX_MEMBER(declaration, m_bKeepCurrentState);
}

void GHActorCode_BossIntroTrigger::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    const tContact* contact = AsContact(payload, payloadType);
    GHGameSession* session = GHGameSession::GetInstance();
    // Only a player's hero owned by this machine gets through, and only on entering; replicas are
    // left to their owner. Here the visitor is read from the B side of the contact.
    if (!contact || !session || !contact->m_pActorB || contact->m_pActorB->IsReplica() ||
        contact->m_ulData != tContact::kEnter ||
        !contact->DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER)))
        return;
    MXActorEntry* player = contact->m_pActorB;
    GHCoopSession& coop = session->GetCoopSession();
    // In a network session the host answers to its first player only, and so does a machine
    // running local multiplayer without a network. A joined client or a lone player skips this
    // filter, so its own hero counts whatever its index.
    const bool hostOrLocalGroup = coop.GetNetworkSession() ? coop.IsHost() : session->IsLocalMultiplayer();
    if (hostOrLocalGroup && player != session->GetPlayer(0, false))
        return;
    // Remembers visitors by network id, so walking in again does not replay the intro.
    if (std::find(m_aTriggeredPlayers.begin(), m_aTriggeredPlayers.end(), player->m_usNetworkId) !=
        m_aTriggeredPlayers.end())
        return;
    m_aTriggeredPlayers.push_back(player->m_usNetworkId);
    // The id is already recorded at this point, so an entry that stops here still counts as that
    // player's one visit.
    if (!session->GetPlayer(static_cast<int32_t>(session->GetLocalPlayerIndex()), false))
        return;
    // Without a template the name is empty, and the cutscene message and the intro push still go
    // ahead. The name is sent to the session, while the local push gets the template itself.
    const std::string name = m_pInterfaceTemplate ? m_pInterfaceTemplate->m_strName : std::string();
    session->SendBossCutscene(name);
    session->PushBossIntro(m_pInterfaceTemplate, m_fStartDelayBoss, m_bKeepCurrentState);
}

// ---- Interface trigger ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_InterfacePlayerTrigger)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_InterfacePlayerTrigger, declaration)
{
    using T = GHActorCode_InterfacePlayerTrigger;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strPopupText);
    MX_MEMBER(declaration, m_strDebugText);
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    declaration.Pointer(&T::m_pTargetState, "m_pTargetState", GHTypeByName("MXProjectData_Core_GameState"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_bKeepCurrentState);
}

// Draws the station's label anew on each update, so it vanishes as soon as one of the conditions
// fails. An empty text means that the trigger has no label.
void GHActorCode_InterfacePlayerTrigger::Update(float)
{
    GHGameSession* session = GHGameSession::GetInstance();
    const auto* transform =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!session || !transform || m_strDebugText.empty() || !draw)
        return;
    // The hub's stations carry these labels: they show while the mission or the hub itself is on top, and
    // the hub never marks gameplay active.
    MXGameStateManager* states = GHGetGameStateManager();
    // Casting a null top state gives null, so an empty stack simply counts as the hub not being on
    // top.
    const bool hubOnTop =
        session->IsInHub() && states && dynamic_cast<const GHGameStateInterface_HQ*>(states->GetTopState());
    if (!session->IsGameplayActive() && !hubOnTop)
        return;
    // The label names the station to a newcomer, so it is a string-table key like any shown text; a
    // plain text draws as it stands.
    const std::string& label = MXInterfaceInternalization::GetOrCreateInstance()->Translate(m_strDebugText);
    // The label is drawn at a fixed offset from the actor's position, -100 on the first axis and
    // 100 on the third, so it moves with the actor.
    MXDrawPlayerLabel(*draw, label.c_str(), transform->m_vPosition + MXVector3{-100.0f, 0.0f, 100.0f},
                      0xFFFFFFFFu);
}

// Serves two payload types. A contact shows or hides the popup for the hero concerned; an
// activation opens the target state, either here or on the machine that owns the hero.
void GHActorCode_InterfacePlayerTrigger::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    if (const tContact* contact = AsContact(payload, payloadType))
    {
        if (!contact->m_pActorB || contact->m_pActorB->IsReplica())
            return;
        // Only heroes have a player to show the popup to.
        const uint32_t player = session->GetPlayerIndexOfActor(contact->m_pActorB);
        GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
        if (player >= GHGameSession::kPlayerSlots || !messages)
            return;
        // Enter shows the popup and leave hides it; a stay contact is decided below.
        bool show = contact->m_ulData == tContact::kEnter;
        if (contact->m_ulData == tContact::kStay)
        {
            // The popup hides while the trigger's own menu is open.
            MXGameStateManager* states = GHGetGameStateManager();
            const MXGameState* top = states ? states->GetTopState() : nullptr;
            const MXReflectedDataType* target = m_pTargetState ? m_pTargetState->m_pDataType : nullptr;
            // Compares the top state's type name with the target's. Stay contacts repeat the test,
            // so the popup comes back once the menu closes. If either side is missing nothing can
            // match, and the popup stays visible.
            show = !(top && target && top->GetType() && top->GetType()->m_strName == target->GetName());
        }
        // The hero selection shows the hero in the hub, where no table can be used.
        if (MXGameStateManager* states = GHGetGameStateManager();
            states && dynamic_cast<const GHGameStateInterface_CharSelection*>(states->GetTopState()))
            show = false;
        messages->ShowMessageForPlayer(static_cast<int32_t>(player), show);
        if (GHInterfaceCode_TutorialMessages* screen = messages->GetScreen())
            screen->SetMessageData(m_strPopupText.c_str(), GHINPUTCOMMAND_INTERACT);
        return;
    }
    // This test has to come before the cast below, which is valid for an activation payload only.
    if (payloadType != GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType())
        return;
    if (!m_pTargetState)
    {
        MXWarning("Transition state was entered, but no target state was specified - game will get stuck");
        return;
    }
    const auto& activation = *static_cast<const GHActorTrigger_ActivateInterface_Payload*>(payload);
    // Runs before the id in the payload is used, so a refused activation neither opens a state nor
    // sends a message.
    if (!session->GetCoopSession().AcceptFromFiringPeer(activation.m_usTriggeringActor,
                                                        "interface activation"))
        return;
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    MXActorEntry* actor = world ? world->GetActorByNetworkId(activation.m_usTriggeringActor) : nullptr;
    // The hero belongs to another machine, so its owner is asked to add the state and nothing
    // opens here. An owned hero, or an id with no actor in the world, goes on to the local push.
    if (actor && actor->IsReplica())
    {
        session->SendAddGameState(activation.m_usTriggeringActor, m_pTargetState);
        return;
    }
    // The stack gets a clone, so m_pTargetState remains a definition that the next activation can
    // use again.
    PushState(MXCloneGameState(*m_pTargetState), m_bKeepCurrentState);
}

// ---- Marker node ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MarkerNode)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MarkerNode, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_strNodeName);
}

// Asks for the static type of each concrete actor code defined above; the shared base
// GHActorCode_ContactZone is not among them. A new actor code needs its own line here.
void GHDeclareMissionActorCodeTypes()
{
    GHActorCode_QuestItem::GetStaticType();
    GHActorCode_Sensor::GetStaticType();
    GHActorCode_LevelExit::GetStaticType();
    GHActorCode_MissionReadyTrigger::GetStaticType();
    GHActorCode_StorylineObject::GetStaticType();
    GHActorCode_Tutorial::GetStaticType();
    GHActorCode_BossIntroTrigger::GetStaticType();
    GHActorCode_InterfacePlayerTrigger::GetStaticType();
    GHActorCode_MarkerNode::GetStaticType();
}
