/*
 * Rolls a loot table once while its actor is being set up and creates the drawn prefabs around a
 * stored spawn transform. The created actors are kept in a list and watched through destroy
 * callbacks, so losing one starts a respawn timer. Update runs that timer down, rolls the whole
 * table again and plays the respawn effect, which the first spawn does not do. A timer below zero
 * means that no respawn is pending.
 */
#include "actorcode/interactable/GHActorCode_LootTableSelector.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "codelib/GHWorldAccess.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_Tables.h"
#include "world/MXWorld.h"

#include <algorithm>

namespace
{
void GHCopySpace(MXTransformSpace& to, const MXTransformSpace* from)
{
    if (from)
        to = *from;
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_LootTableSelector)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_LootTableSelector, declaration)
{
    using T = GHActorCode_LootTableSelector;
    GHDeclareActorLink(declaration, &T::m_pEffectsComponent, "m_pEffectsComponent",
                       "MXActorComponent_Effects");
    MX_MEMBER(declaration, m_fRespawnDelay).With<MXAttribute_CategoryName>("Respawn");
    GHDeclareAssetReference(declaration, &T::m_pRespawnEffect, "m_pRespawnEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Respawn");
    GHDeclareAssetReference(declaration, &T::m_pLootTable, "m_pLootTable", "GHLootTable");
}

GHActorCode_LootTableSelector::~GHActorCode_LootTableSelector()
{
    // Items can outlive this object, and each still holds it as a callback target, so it must be
    // taken off them here.
    for (MXActorEntry* item : m_apSpawnedLoot)
        item->RemoveDestroyCallback(this);
}

void GHActorCode_LootTableSelector::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                       MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The spaces are copied by value because respawns read them long after this call has returned.
    if (transform && transform->m_pParentTransform)
    {
        GHCopySpace(*m_ParentTransform.m_LocalTransform, transform->m_pParentTransform->m_LocalTransform);
        GHCopySpace(*m_ParentTransform.m_WorldTransform, transform->m_pParentTransform->m_WorldTransform);
    }
    if (transform)
    {
        GHCopySpace(*m_SpawnTransform.m_LocalTransform, transform->m_LocalTransform);
        GHCopySpace(*m_SpawnTransform.m_WorldTransform, transform->m_WorldTransform);
    }
    m_SpawnTransform.m_pParentTransform = &m_ParentTransform;
    SpawnLoot();
}

void GHActorCode_LootTableSelector::SpawnLoot()
{
    if (!m_pLootTable)
    {
        MXWarning("Actor didn't have a loot table attached");
        return;
    }
    std::vector<GHLootItem*> drawn;
    m_pLootTable->RollLoot(drawn, GHLootRollDifficulty());
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : GHGetActiveWorld();
    // A client's copy of the level gets the host's items by replication; rolling here too would double them.
    if (!world || !world->HasAuthority())
        return;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        if (!drawn[i]->m_pPrefab)
            continue; // the index stays used: positions belong to player numbers
        // With three draws of which the second has no prefab, the third still stands at offset 2,
        // not 1.
        const MXVector3 offset = GHLootPlayerOffset(i);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        *transform.m_LocalTransform = *m_SpawnTransform.m_LocalTransform;
        // The offset is added in local space, so it is relative to the parent transform and not to
        // the world.
        transform.m_LocalTransform->m_vPosition = transform.m_LocalTransform->m_vPosition + offset;
        transform.m_pParentTransform = &m_ParentTransform;
        transform.UpdateTransforms();
        std::vector<MXActorEntry*> created;
        world->CreateActorHierarchy(created, drawn[i]->m_pPrefab, &transform, nullptr, true, nullptr, false);
        for (MXActorEntry* actor : created)
        {
            if (auto* nested = actor->GetActorCode<GHActorCode_LootTableSelector>())
            {
                // A nested spot watches its own items with this spot's timing.
                nested->m_fRespawnDelay = m_fRespawnDelay;
                nested->m_pRespawnEffect = m_pRespawnEffect;
                continue;
            }
            actor->AddDestroyCallback(this);
            m_apSpawnedLoot.push_back(actor);
        }
    }
}

void GHActorCode_LootTableSelector::OnActorDestroyed(MXActorEntry* actor)
{
    // A negative delay turns respawning off. Each loss restarts the full delay: with a delay of 5,
    // items lost at seconds 0 and 3 bring the new roll at second 8. Items that still exist then
    // stay in place beside the new ones.
    if (m_fRespawnDelay >= 0.0f)
        m_fRespawnTimer = m_fRespawnDelay;
    m_apSpawnedLoot.erase(std::remove(m_apSpawnedLoot.begin(), m_apSpawnedLoot.end(), actor),
                          m_apSpawnedLoot.end());
}

void GHActorCode_LootTableSelector::Update(float dt)
{
    // A delay of 0 leaves the timer at 0, which passes this test, so the loot returns on the next
    // Update.
    if (m_fRespawnTimer < 0.0f)
        return;
    m_fRespawnTimer -= dt;
    if (m_fRespawnTimer > 0.0f)
        return;
    SpawnLoot();
    if (m_pEffectsComponent && m_pRespawnEffect)
        m_pEffectsComponent->PlayEffect(m_pRespawnEffect, true, 1.0f, 0.0f, false, true, false);
    // Needed because a timer that landed on exactly 0 would pass the first test again and spawn
    // once more next frame.
    m_fRespawnTimer = -1.0f;
}
