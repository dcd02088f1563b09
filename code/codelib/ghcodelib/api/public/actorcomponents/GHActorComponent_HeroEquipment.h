// The hero's visible equipment: one actor per equipped item, made from the item variant's prefab and
// attached to the hero (engine and barrel to the weapon frame) at the slot templates chosen per item type,
// plus the hero's equipment stat block. The run data says what is carried; the hero says when to refresh.
// The armour pieces are skinned with the hero's pose. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHPlayerUpgrade.h"

#include <optional>
#include <vector>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXAttachmentSlotTemplate;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_RenderShapeMesh;
class GHProjectData_EquipmentVariant;
class GHPlayerRunData;

class GHActorComponent_HeroEquipment final : public MXActorComponentCode,
                                             public MXActorDestroyCallback,
                                             public MXActorCreateCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_HeroEquipment)

    // Every item type, for ClearSlots.
    static constexpr uint32_t kAllSlots = ITEMTYPE_COUNT;

    GHActorComponent_HeroEquipment() = default;
    GHActorComponent_HeroEquipment(const GHActorComponent_HeroEquipment&) = delete;
    GHActorComponent_HeroEquipment& operator=(const GHActorComponent_HeroEquipment&) = delete;
    // Queues every piece for destruction.
    ~GHActorComponent_HeroEquipment() override;

    // Empty slot templates become "AT_Center" (null when the data has no such template).
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Keeps a dead hero's pieces hidden and skins the armour with the hero's pose.
    void Update(float dt) override;

    // The temporary weapon, else the primary one, as frame, barrel and engine; a weapon missing a part or a
    // variant leaves the shown weapon as it is.
    void RefreshWeapon();
    // The equipped armour, ammunition or flag piece of the type; an empty slot only clears.
    void RefreshSlot(eGHItemType type);
    // Queues the pieces of the type (kAllSlots: of every type) for destruction.
    void ClearSlots(uint32_t type);
    // Nothing is shown while the hero is dead.
    void SetEquipmentVisible(bool visible);
    // Throws the pieces of the item type off as debris with the velocity: per mesh, one piece for each
    // part of a piece's mesh, else one whole piece each. The pieces themselves stay. The debris made.
    uint32_t SpawnSlotDebris(uint32_t type, const MXVector3& velocity, bool perMesh);
    // A free, unattached copy of the equipped helmet's prefab; null without one.
    MXActorEntry* SpawnHelmetActor();
    // The run data recomputes the stats, or they return to their defaults without it.
    void UpdateStats();

    void OnActorCreated(MXActorEntry* actor) override;
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    const std::vector<MXActorEntry*>& GetSlotActors(uint32_t type) const { return m_aSlots[type]; }
    // The weapon actor effects and the muzzle flash go to: the first frame piece, or null.
    MXActorEntry* GetWeaponActor() const { return m_aSlots[0].empty() ? nullptr : m_aSlots[0].front(); }
    // Null while the stats are the defaults: a default block reads the game's configuration, which
    // worlds without game data lack.
    const GHEquipmentStats* GetStats() const { return m_Stats ? &*m_Stats : nullptr; }

    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;                // the hero's body
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;             // the hero's transform
    MXAttachmentSlotTemplate* m_ppDefaultSlots[ITEMTYPE_COUNT] = {};       // not owned
    MXAttachmentSlotTemplate* m_ppDefaultSlots_Child[ITEMTYPE_COUNT] = {}; // not owned

private:
    // What the next created piece is attached and dressed with.
    struct tSpawnContext
    {
        uint32_t m_ulSlot = 0;
        const MXAttachmentSlotTemplate* m_pParentSlot = nullptr;
        const MXAttachmentSlotTemplate* m_pChildSlot = nullptr;
        MXActorEntry* m_pParent = nullptr;
        const GHProjectData_EquipmentVariant* m_pItemVariant = nullptr;
        const GHProjectData_EquipmentVariant* m_pCategoryVariant = nullptr;
        float m_fScale = 1.0f;
        MXProjectData_Core_Raw_RenderShapeMesh* m_pOverrideMesh = nullptr;
    };

    GHPlayerRunData* GetRunData() const;
    bool IsHeroDead() const;
    float GetHeroParticleValue() const;
    MXActorEntry* CreatePiece(MXProjectData_Core_Raw_ActorPrefab* prefab);
    MXActorEntry* SpawnWeaponPart(eGHItemType type, const GHProjectData_EquipmentInstance* instance,
                                  MXActorEntry* parent, float scale);
    MXProjectData_Core_Raw_RenderShapeMesh* FindOverrideMesh(eGHItemType type) const;

    std::vector<MXActorEntry*> m_aSlots[ITEMTYPE_COUNT]; // borrowed: the world owns the pieces
    tSpawnContext m_Context;
    std::optional<GHEquipmentStats> m_Stats;
};
