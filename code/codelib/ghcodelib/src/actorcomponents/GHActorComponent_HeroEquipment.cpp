/*
 * Creates the actors for the hero's weapon parts and armour, attaches them and keeps them by item
 * type in m_aSlots. RefreshWeapon and RefreshSlot describe the next piece in m_Context,
 * CreatePiece asks the world for the actor, and OnActorCreated reads that context to file, dress,
 * scale and parent it. The context is shared and partly reset after a piece, so pieces have to be
 * made one at a time. Update keeps the armour in the hero's pose, and ClearSlots detaches and
 * destroys pieces. UpdateStats separately works out the stats of the equipment carried.
 */
#include "actorcomponents/GHActorComponent_HeroEquipment.h"

#include "Animation/MXAnimGraph.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <string>

namespace
{
constexpr const char* kGHSlotTemplateType = "MXAttachmentSlotTemplate";

// The reflected slot entries, in declaration order, by the item type's member-name spelling.
struct tGHSlotName
{
    eGHItemType m_eType;
    const char* m_szName;
};
constexpr tGHSlotName kGHDefaultSlotNames[] = {
    {ITEMTYPE_WEAPON_FRAME, "ITEMTYPE_WEAPON_FRAME"},
    {ITEMTYPE_WEAPON_ENGINE, "ITEMTYPE_WEAPON_ENGINE"},
    {ITEMTYPE_WEAPON_BARREL, "ITEMTYPE_WEAPON_BARREL"},
    {ITEMTYPE_ARMOR_1_HELMET, "ITEMTYPE_ARMOR_1_HELMET"},
    {ITEMTYPE_ARMOR_2_GAUNTLETS, "ITEMTYPE_ARMOR_2_GAUNTLETS"},
    {ITEMTYPE_ARMOR_3_CHESTPLATE, "ITEMTYPE_ARMOR_3_CHESTPLATE"},
    {ITEMTYPE_ARMOR_4_GREAVES, "ITEMTYPE_ARMOR_4_GREAVES"},
    {ITEMTYPE_BACKER_FLAG, "ITEMTYPE_BACKER_FLAG"},
};

// Declares one array element as a member of its own, under a name such as "m_ppDefaultSlots[
// ITEMTYPE_WEAPON_FRAME ]". The spaces inside the brackets belong to the name.
void GHDeclareSlotEntry(MXReflectedTypeDeclaration<GHActorComponent_HeroEquipment>& declaration,
                        MXAttachmentSlotTemplate* (GHActorComponent_HeroEquipment::*array)[ITEMTYPE_COUNT],
                        const char* arrayName, tGHSlotName slot)
{
    const std::string name = std::string(arrayName) + "[ " + slot.m_szName + " ]";
    // The item type is the array index: with 8-byte pointers, type 2 lies 16 bytes after the start
    // of the array.
    const auto offset = static_cast<uint32_t>(MXGetMemberOffset<GHActorComponent_HeroEquipment>(array) +
                                              slot.m_eType * sizeof(void*));
    MXReflectedDataTypeBuilder& builder = declaration.GetBuilder();
    builder.AddMemberPointer(GHTypeByName(kGHSlotTemplateType), name.c_str(), offset, sizeof(void*));
    // Attributes find their member by name and offset, so both must equal those given to
    // AddMemberPointer.
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_HideVirtualNode);
    builder.AddAttributeMember(name.c_str(), offset,
                               new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 1));
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_XRef);
}

bool GHIsArmorType(uint32_t type)
{
    // Relies on the four armour types being consecutive in the enum. Update also uses this test to
    // end its loop.
    return type >= ITEMTYPE_ARMOR_1_HELMET && type <= ITEMTYPE_ARMOR_4_GREAVES;
}
} // namespace

MX_IMPLEMENT_ACTOR_TYPE(GHActorComponent_HeroEquipment, "MXActorComponentCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_HeroEquipment, declaration)
{
    using T = GHActorComponent_HeroEquipment;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_heroequipment");
    GHDeclareActorLink(declaration, &T::m_pMeshComponent, "m_pMeshComponent", "MXActorComponent_MeshShape");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    for (const tGHSlotName& slot : kGHDefaultSlotNames)
        GHDeclareSlotEntry(declaration, &T::m_ppDefaultSlots, "m_ppDefaultSlots", slot);
    // Child slots are declared for the three weapon parts alone; armour is attached without one.
    for (const tGHSlotName& slot : kGHDefaultSlotNames)
        if (slot.m_eType <= ITEMTYPE_WEAPON_BARREL)
            GHDeclareSlotEntry(declaration, &T::m_ppDefaultSlots_Child, "m_ppDefaultSlots_Child", slot);
}

GHActorComponent_HeroEquipment::~GHActorComponent_HeroEquipment()
{
    // Takes this component off the pieces' destroy callbacks, which would otherwise point at a
    // deleted object.
    ClearSlots(kAllSlots);
}

void GHActorComponent_HeroEquipment::Init(MXProjectData_Core_Raw_ActorComponent*,
                                          MXProjectData_Core_Raw_ActorEntry*,
                                          MXProjectData_Core_Raw_ActorPrefab*,
                                          MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_Context.m_pItemVariant = nullptr;
    MXAttachmentSlotTemplate* center = MXAttachmentSlotTemplate::FindByName("AT_Center");
    // A slot the prefab leaves empty falls back to AT_Center. The child slots get no such default.
    for (MXAttachmentSlotTemplate*& slot : m_ppDefaultSlots)
        if (!slot)
            slot = center;
    // Prefab data cannot name the hero's own components: the actor's are the ones.
    if (m_pActorEntry && !m_pMeshComponent)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    if (m_pActorEntry && !m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
}

GHPlayerRunData* GHActorComponent_HeroEquipment::GetRunData() const
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const auto* hero = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_Hero>() : nullptr;
    // An actor without hero code reads the run data of player 0.
    const uint32_t slot = hero ? hero->GetPlayerIndex() : 0;
    // The result may be null for want of a session, player data or a run, so callers have to check
    // it.
    return data && slot < GHPlayerData::kPlayerSlots ? data->m_ppRunData[slot] : nullptr;
}

bool GHActorComponent_HeroEquipment::IsHeroDead() const
{
    const auto* hero = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_Hero>() : nullptr;
    return hero && hero->m_bIsDead;
}

float GHActorComponent_HeroEquipment::GetHeroParticleValue() const
{
    const auto* hero = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_Hero>() : nullptr;
    return hero ? hero->m_fParticleValue : 0.0f;
}

// Spawns the piece described by m_Context at the hero's position. Returns null without a world or
// prefab, and resets the per-piece fields in that case too.
MXActorEntry* GHActorComponent_HeroEquipment::CreatePiece(MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    MXActorEntry* created = nullptr;
    if (world && prefab)
    {
        MXProjectData_Core_Raw_MXObjectTransform transform;
        if (m_pPositionComponent)
            transform.m_LocalTransform->m_vPosition = m_pPositionComponent->m_vPosition;
        transform.UpdateTransforms();
        // Passing this component gets OnActorCreated called, and it has to happen within this
        // call, since the context is reset just below.
        created = world->CreateActor(prefab, &transform, this, true, nullptr, false);
    }
    // Keeps one piece's settings from leaking into the next. RefreshSlot sets neither item variant
    // nor scale and counts on finding null and 1 here. Parent, slots and category variant are not
    // reset.
    m_Context.m_pItemVariant = nullptr;
    m_Context.m_pOverrideMesh = nullptr;
    m_Context.m_fScale = 1.0f;
    return created;
}

void GHActorComponent_HeroEquipment::OnActorCreated(MXActorEntry* actor)
{
    if (!actor)
        return;
    m_aSlots[m_Context.m_ulSlot].push_back(actor);
    auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
    // Gives the new piece the hero's current particle value in the first shading component.
    if (mesh && mesh->GetPawn())
        mesh->GetPawn()->m_vShading1 = MXVector4(GetHeroParticleValue(), 0.0f, 0.0f, 0.0f);
    MXProjectData_Core_Raw_RenderShapeMesh* shown = nullptr;
    // An item variant is set for weapon parts, which take the override mesh first, then the
    // category's, then the item's own. Armour comes without one: it takes the hero class's
    // override or else keeps the mesh of its prefab.
    if (m_Context.m_pItemVariant)
    {
        shown = m_Context.m_pOverrideMesh;
        if (!shown && m_Context.m_pCategoryVariant)
            shown = m_Context.m_pCategoryVariant->m_pMeshShape;
        if (!shown)
            shown = m_Context.m_pItemVariant->m_pMeshShape;
    }
    else
        shown = m_Context.m_pOverrideMesh;
    if (mesh && shown)
    {
        mesh->SetMesh(shown, MXActorComponent_MeshShape::kAllSubMeshes);
        // The attachment points belong to the old mesh, so they are rebuilt before other parts
        // hang on them, as barrel and engine do on the frame.
        if (auto* slots = actor->GetComponent<MXActorComponent_AttachmentSlots>())
            slots->RebuildAttachmentPoints(shown);
    }
    if (mesh)
        mesh->ScaleMesh(m_Context.m_fScale);
    if (auto* place = actor->GetComponent<MXActorComponent_Object3D>())
        place->m_vScale = place->m_vScale * m_Context.m_fScale;
    // Lets OnActorDestroyed drop the pointer from its slot if something other than ClearSlots
    // destroys the piece.
    actor->AddDestroyCallback(this);
    const MXMatrix4x4 identity;
    actor->SetParent(m_Context.m_pParent, m_Context.m_pParentSlot, m_Context.m_pChildSlot, true, &identity);
}

// The callback doesn't say which slot the actor was in, so the slots are searched one by one.
void GHActorComponent_HeroEquipment::OnActorDestroyed(MXActorEntry* actor)
{
    for (std::vector<MXActorEntry*>& slot : m_aSlots)
        if (auto found = std::find(slot.begin(), slot.end(), actor); found != slot.end())
            slot.erase(found);
}

// Fills the context for one weapon part and creates it. The old part is cleared before the variant
// is checked, so an instance without variant or prefab leaves the slot empty and returns null.
MXActorEntry* GHActorComponent_HeroEquipment::SpawnWeaponPart(eGHItemType type,
                                                              const GHProjectData_EquipmentInstance* instance,
                                                              MXActorEntry* parent, float scale)
{
    ClearSlots(type);
    const GHProjectData_EquipmentVariant* variant = instance ? instance->m_ppVariant : nullptr;
    if (!variant || !variant->m_pPrefab)
        return nullptr;
    m_Context.m_pParent = parent;
    m_Context.m_ulSlot = type;
    m_Context.m_pParentSlot = m_ppDefaultSlots[type];
    m_Context.m_pChildSlot = m_ppDefaultSlots_Child[type];
    m_Context.m_pItemVariant = variant;
    m_Context.m_fScale = scale;
    m_Context.m_pOverrideMesh = nullptr;
    return CreatePiece(variant->m_pPrefab);
}

void GHActorComponent_HeroEquipment::RefreshWeapon()
{
    GHPlayerRunData* run = GetRunData();
    if (!run)
        return;
    // A temporary weapon takes precedence over the one the player owns.
    const GHProjectData_EquipmentWeaponInstance* weapon =
        run->m_pTemporaryWeapon ? run->m_pTemporaryWeapon : run->m_pWeapon;
    // Checked before anything is cleared, so an incomplete weapon leaves the parts now in hand
    // untouched.
    if (!weapon || !weapon->m_pFrame || !weapon->m_pEngine || !weapon->m_pBarrel ||
        !weapon->m_pFrame->m_ppVariant || !weapon->m_pEngine->m_ppVariant || !weapon->m_pBarrel->m_ppVariant)
        return;
    float scale = 1.0f;
    auto* graph = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    if (const GHProjectData_HeroClass* heroClass = run->m_pClass)
    {
        scale = heroClass->m_overridesPlayer.m_fUniformWeaponScale;
        if (graph)
        {
            // The animation graph may not exist yet, so the texts are stored on the component as
            // well as handed to the graph.
            graph->m_strAnimationPrefixText = heroClass->m_overridesPlayer.m_strAnimationPrefixText;
            graph->m_strAnimationPostfixText = heroClass->m_overridesPlayer.m_strAnimationPostfixText;
            if (graph->m_pGraph)
            {
                graph->m_pGraph->SetPrefixText(graph->m_strAnimationPrefixText);
                graph->m_pGraph->SetPostfixText(graph->m_strAnimationPostfixText);
            }
        }
    }
    const GHProjectData_EquipmentVariant* category = weapon->m_pFrame->m_ppCategory;
    // The category variant is used just when it has a replacement text and the hero has an
    // animation graph; otherwise the frame shows its own mesh.
    if (graph && category && category->m_eType == ITEMTYPE_INTERNAL_WEAPON_CATEGORY &&
        !category->m_strAnimReplacementText.empty())
    {
        m_Context.m_pCategoryVariant = category;
        graph->m_strReplacementText = category->m_strAnimReplacementText;
        if (graph->m_pGraph)
            graph->m_pGraph->SetReplacementText(graph->m_strReplacementText);
    }
    // The frame has to come first, because barrel and engine are parented to its actor.
    MXActorEntry* frame = SpawnWeaponPart(ITEMTYPE_WEAPON_FRAME, weapon->m_pFrame, m_pActorEntry, scale);
    // The category's mesh is meant for the frame. Left set, it would replace the barrel's and
    // engine's own meshes in OnActorCreated.
    m_Context.m_pCategoryVariant = nullptr;
    SpawnWeaponPart(ITEMTYPE_WEAPON_BARREL, weapon->m_pBarrel, frame, scale);
    SpawnWeaponPart(ITEMTYPE_WEAPON_ENGINE, weapon->m_pEngine, frame, scale);
}

// Null means the hero's class has no mesh of its own for this type, or that there is no run or
// class to ask.
MXProjectData_Core_Raw_RenderShapeMesh*
GHActorComponent_HeroEquipment::FindOverrideMesh(eGHItemType type) const
{
    const GHPlayerRunData* run = GetRunData();
    return run && run->m_pClass ? run->m_pClass->m_overridesPlayer.FindEquipmentMesh(type) : nullptr;
}

void GHActorComponent_HeroEquipment::RefreshSlot(eGHItemType type)
{
    if (type < 0 || type >= ITEMTYPE_COUNT)
        return;
    // Cleared before the item is looked up, so calling this after an item was taken off leaves the
    // slot empty.
    ClearSlots(type);
    const GHPlayerRunData* run = GetRunData();
    const GHProjectData_EquipmentInstance* item = run ? run->m_ppEquippedArmorAndAmmo[type] : nullptr;
    const GHProjectData_EquipmentVariant* variant = item ? item->m_ppVariant : nullptr;
    if (!variant || !variant->m_pPrefab)
        return;
    m_Context.m_pParent = m_pActorEntry;
    m_Context.m_ulSlot = type;
    m_Context.m_pParentSlot = m_ppDefaultSlots[type];
    // Armour rides on the hero's slot alone: the weapon's child slot is not its own.
    m_Context.m_pChildSlot = nullptr;
    // Without an override this is null and the prefab's own mesh is kept, since no item variant is
    // set on this path.
    m_Context.m_pOverrideMesh = FindOverrideMesh(type);
    CreatePiece(variant->m_pPrefab);
}

void GHActorComponent_HeroEquipment::ClearSlots(uint32_t type)
{
    for (uint32_t slot = 0; slot < ITEMTYPE_COUNT; ++slot)
    {
        if (type != kAllSlots && slot != type)
            continue;
        // The slot is emptied before its actors are touched, so a destroy callback can't change
        // the vector being walked.
        for (MXActorEntry* actor : std::exchange(m_aSlots[slot], {}))
        {
            // Destruction is merely queued, so the piece lives on for a while and must let go of
            // the pose borrowed from the hero's mesh.
            if (auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>())
                mesh->SetSkeletonPose(nullptr);
            // The slot has already forgotten the actor, and this component may be gone by the time
            // the queue is worked off.
            actor->RemoveDestroyCallback(this);
            if (MXWorld* world = actor->GetWorld())
                world->QueueActorDestruction(actor);
        }
    }
}

// Spawns debris from the pieces in one slot and returns how many were really made. With perMesh a
// piece yields one debris per part of its mesh, otherwise a single one for the whole. The pieces
// themselves stay in the slot.
uint32_t GHActorComponent_HeroEquipment::SpawnSlotDebris(uint32_t type, const MXVector3& velocity,
                                                         bool perMesh)
{
    if (type >= ITEMTYPE_COUNT)
        return 0;
    uint32_t made = 0;
    for (MXActorEntry* actor : m_aSlots[type])
    {
        const auto* shape = actor->GetComponent<MXActorComponent_MeshShape>();
        const uint32_t parts =
            perMesh ? GHActorCode_Debris::CountParts(shape ? shape->GetMesh() : nullptr) : 1;
        // kWholeMesh is the marker for "not a single part", so part numbers have to stay below it.
        // Without perMesh the loop runs once and passes the marker itself. A failed spawn adds 0
        // to the count.
        for (uint32_t part = 0; part < parts && part < GHActorCode_Debris::kWholeMesh; ++part)
            made += GHActorCode_Debris::SpawnDebrisFromActor(
                        actor, perMesh ? static_cast<uint8_t>(part) : GHActorCode_Debris::kWholeMesh,
                        velocity, nullptr) != nullptr;
    }
    return made;
}

void GHActorComponent_HeroEquipment::Update(float)
{
    if (!m_pMeshComponent)
        return;
    // Repeated on each update, so a piece created after the hero's death is hidden as well.
    if (IsHeroDead())
        for (const std::vector<MXActorEntry*>& slot : m_aSlots)
            for (MXActorEntry* actor : slot)
                if (auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>(); mesh && mesh->GetPawn())
                    mesh->GetPawn()->m_ulViewMask = 0;
    // Armour follows the hero's skeleton and gets the pose pointer anew on each update; weapon
    // parts are left out, as they hang on attachment slots.
    for (uint32_t type = ITEMTYPE_ARMOR_1_HELMET; GHIsArmorType(type); ++type)
        for (MXActorEntry* actor : m_aSlots[type])
            if (auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>())
                mesh->SetSkeletonPose(m_pMeshComponent->GetSkeletonPose());
}

void GHActorComponent_HeroEquipment::SetEquipmentVisible(bool visible)
{
    const bool dead = IsHeroDead();
    for (const std::vector<MXActorEntry*>& slot : m_aSlots)
        for (MXActorEntry* actor : slot)
        {
            auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
            if (!mesh)
                continue;
            // A dead hero's equipment can't be made visible again, while hiding works in either
            // state.
            if (visible && dead)
                return;
            // The mask is all bits or none: shown in every view or in no view.
            if (mesh->GetPawn())
                mesh->GetPawn()->m_ulViewMask = visible ? ~0u : 0u;
        }
}

// Creates a second, loose helmet at the hero's position. It doesn't go through CreatePiece and
// passes no component to the world, so it is not filed in m_aSlots, parented or cleared with the
// other pieces. The worn helmet stays where it is, and null is returned if none is equipped.
MXActorEntry* GHActorComponent_HeroEquipment::SpawnHelmetActor()
{
    const GHPlayerRunData* run = GetRunData();
    const GHProjectData_EquipmentInstance* item =
        run ? run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET] : nullptr;
    const GHProjectData_EquipmentVariant* variant = item ? item->m_ppVariant : nullptr;
    MXWorld* world = m_pActorEntry ? m_pActorEntry->GetWorld() : nullptr;
    if (!variant || !variant->m_pPrefab || !world)
        return nullptr;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    if (m_pPositionComponent)
        transform.m_LocalTransform->m_vPosition = m_pPositionComponent->m_vPosition;
    transform.UpdateTransforms();
    return world->CreateActor(variant->m_pPrefab, &transform, nullptr, true, nullptr, false);
}

// An empty m_Stats stands for the default stats. One class, weapon, secondary weapon or meta
// upgrade is enough to have them computed; without a session or run they are reset.
void GHActorComponent_HeroEquipment::UpdateStats()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const GHPlayerRunData* run = session && session->GetPlayerData() ? GetRunData() : nullptr;
    // A run that carries nothing has the default stats.
    if (run && (run->m_pClass || run->m_pWeapon || run->m_pSecondaryWeapon || !run->m_apMetaUpgrades.empty()))
    {
        // An existing object is reused, so ComputeEquipmentStats may be handed the values of the
        // previous call.
        if (!m_Stats)
            m_Stats.emplace();
        run->ComputeEquipmentStats(*m_Stats);
    }
    else
        m_Stats.reset();
}
