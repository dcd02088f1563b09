// The stored description of actors: prefabs (trees of actor entries with their codes, components,
// transforms and children), layers of entries, worlds of layers and world codes, and the render pawn
// every drawn object carries. All are reflected: they are stored as reflection archives in resource
// files and cloned through them.
//
// Ownership: a prefab owns its entries and its root code and component records; an entry owns its
// transform, code and component records and children; a layer owns its entries; a world owns its
// reference records, its transform and its default layer; every code, component, trigger and world-code
// record owns its data object. Parent links and cross-references (XRef members) only refer.
#pragma once

#include "Foundation/MXGuid.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXTransformSpace.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXProjectData_Core_Raw_ParticleSystem;
class MXReflectedObjCtorContext;
class MXTypeInfo;

// Prefabs and entries draw their editor display items through it.
class MXEditorPawnCallback
{
public:
    virtual ~MXEditorPawnCallback() = default;
    virtual void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t viewIndex) = 0;
};

// A display item an editor callback adds to its pawn; the debug pass outlines kind 3 by its screen bounds.
struct MXEditorPawnItem
{
    uint32_t m_ulKind = 0;
    uint8_t m_aucColor[4] = {0, 0, 0, 0};     // red, green, blue, alpha
    float m_afScreenBounds[4] = {0, 0, 0, 0}; // minimum x, y, maximum x, y
};

// A record naming a run-time object by its reflected type and holding an object of that type with its
// settings; created "By Type" from the classes derived from a base class.
class MXProjectData_Core_Raw_TypedRecord
{
public:
    MXProjectData_Core_Raw_TypedRecord() = default;
    // Named after the class, holding a new zeroed object of its reflected type (none when the class has
    // no reflected type).
    explicit MXProjectData_Core_Raw_TypedRecord(const MXTypeInfo* typeClass);
    MXProjectData_Core_Raw_TypedRecord(const MXProjectData_Core_Raw_TypedRecord&) = delete;
    MXProjectData_Core_Raw_TypedRecord& operator=(const MXProjectData_Core_Raw_TypedRecord&) = delete;

    std::string m_strName;
    MXReflectedDataType* m_pDataType = nullptr; // not owned
    void* m_pData = nullptr;                    // owned: destroyed through m_pDataType

protected:
    // Destroying a record destroys its data object.
    ~MXProjectData_Core_Raw_TypedRecord();
};

// One component of an actor; the data is an MXActorComponentCode.
class MXProjectData_Core_Raw_ActorComponent : public MXProjectData_Core_Raw_TypedRecord
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorComponent)
    using MXProjectData_Core_Raw_TypedRecord::MXProjectData_Core_Raw_TypedRecord;
    ~MXProjectData_Core_Raw_ActorComponent() = default;
};

// One actor code of an actor; the data is an MXActorCode.
class MXProjectData_Core_Raw_ActorEntryCode
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorEntryCode)

    MXProjectData_Core_Raw_ActorEntryCode();
    explicit MXProjectData_Core_Raw_ActorEntryCode(const MXTypeInfo* codeClass);
    ~MXProjectData_Core_Raw_ActorEntryCode();
    MXProjectData_Core_Raw_ActorEntryCode(const MXProjectData_Core_Raw_ActorEntryCode&) = delete;
    MXProjectData_Core_Raw_ActorEntryCode& operator=(const MXProjectData_Core_Raw_ActorEntryCode&) = delete;

    int32_t m_iInstanceNumber; // from a process-wide counter; never stored
    std::string m_strName;
    MXReflectedDataType* m_pDataType = nullptr;
    void* m_pData = nullptr; // owned
};

// One actor trigger; the data is an MXActorTrigger.
class MXProjectData_Core_Raw_ActorTrigger : public MXProjectData_Core_Raw_TypedRecord
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorTrigger)
    using MXProjectData_Core_Raw_TypedRecord::MXProjectData_Core_Raw_TypedRecord;
    ~MXProjectData_Core_Raw_ActorTrigger() = default;
};

// One world code of a world; the data is an MXWorldCode.
class MXProjectData_Core_Raw_ActorWorldCode : public MXProjectData_Core_Raw_TypedRecord
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorWorldCode)
    using MXProjectData_Core_Raw_TypedRecord::MXProjectData_Core_Raw_TypedRecord;
    ~MXProjectData_Core_Raw_ActorWorldCode() = default;
};

class MXProjectData_Core_Raw_ActorPrefab : public MXXRefObject<MXProjectData_Core_Raw_ActorPrefab>,
                                           public MXEditorPawnCallback
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorPrefab)

    // With an editor pawn while the global-info flag is set.
    MXProjectData_Core_Raw_ActorPrefab();
    ~MXProjectData_Core_Raw_ActorPrefab() override;
    MXProjectData_Core_Raw_ActorPrefab(const MXProjectData_Core_Raw_ActorPrefab&) = delete;
    MXProjectData_Core_Raw_ActorPrefab& operator=(const MXProjectData_Core_Raw_ActorPrefab&) = delete;

    void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view) override;

    std::string m_strName;
    std::string m_strDescription;
    bool m_bPartialReplication = false;
    bool m_bRequiresNetworkReplication = true;
    MXArray<MXProjectData_Core_Raw_ActorEntryCode*> m_apActorCode;            // the root actor's codes
    MXArray<MXProjectData_Core_Raw_ActorEntry*> m_apActors;                   // top-level entries
    MXArray<MXProjectData_Core_Raw_ActorComponent*> m_apComponents;           // the root actor's components
    MXProjectData_Core_Raw_RenderShapeMesh* m_pDefaultEditorShape = nullptr;  // XRef
    MXProjectData_Core_Raw_ParticleSystem* m_pDefaultParticleShape = nullptr; // XRef
    void* m_pRunResource = nullptr; // the resource holding the prefab

    // Run-time state of the visibility pass: the prefab is instanced by a shown entry (used), it was
    // collected in the current run (visited), and the views that show the prefab itself.
    uint8_t m_bShown = 0;
    uint8_t m_bVisited = 0;
    uint32_t m_ulViewMask = 0;
    MXProjectData_Core_Raw_EditorPawn* m_pEditorPawn = nullptr; // owned
};

class MXProjectData_Core_Raw_ActorEntry : public MXEditorPawnCallback
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorEntry)

    MXProjectData_Core_Raw_ActorEntry();
    // "By Prefab": instances the context's prefab ("[PREFAB]" + its name), or none ("[NEW ACTOR]").
    explicit MXProjectData_Core_Raw_ActorEntry(const MXReflectedObjCtorContext& context);
    ~MXProjectData_Core_Raw_ActorEntry() override;
    MXProjectData_Core_Raw_ActorEntry(const MXProjectData_Core_Raw_ActorEntry&) = delete;
    MXProjectData_Core_Raw_ActorEntry& operator=(const MXProjectData_Core_Raw_ActorEntry&) = delete;

    void DrawEditorPawn(MXProjectData_Core_Raw_EditorPawn* pawn, uint32_t view) override;
    // After loading: a transform exists and is linked to the parent actor's transform.
    void PostLoad();

    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform; // owned
    std::string m_strName = "[DEFAULT]";
    MXArray<MXProjectData_Core_Raw_ActorEntryCode*> m_apActorCode;
    MXProjectData_Core_Raw_ActorEntry* m_pParentActor = nullptr;             // not owned
    MXProjectData_Core_Raw_RenderShapeMesh* m_pDefaultEditorShape = nullptr; // XRef
    bool m_bExcludeFromShadowPass = false;
    bool m_bRequiresNetworkReplication = true;
    bool m_bPartialReplication = false;
    MXProjectData_Core_Raw_ParticleSystem* m_pDefaultParticleShape = nullptr; // XRef
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;                  // XRef: instanced here
    MXArray<MXProjectData_Core_Raw_ActorEntry*> m_apChildren;
    MXArray<MXProjectData_Core_Raw_ActorComponent*> m_apComponents;
    bool m_bPartialPrefabRoot = false;

    MXProjectData_Core_Raw_EditorPawn* m_pEditorPawn = nullptr; // owned
};

// The render instance of everything drawn. Reflected only by its local index.
class MXProjectData_Core_Raw_EditorPawn : public MXXRefObject<MXProjectData_Core_Raw_EditorPawn>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_EditorPawn)

    static constexpr uint32_t kViewCount = 32;

    MXProjectData_Core_Raw_EditorPawn() = default;
    // Deletes the transform unless the owner detached it first.
    ~MXProjectData_Core_Raw_EditorPawn() override;
    MXProjectData_Core_Raw_EditorPawn(const MXProjectData_Core_Raw_EditorPawn&) = delete;
    MXProjectData_Core_Raw_EditorPawn& operator=(const MXProjectData_Core_Raw_EditorPawn&) = delete;

    void* m_pOwner = nullptr;
    MXReflectedDataType* m_pOwnerType = nullptr;
    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform = nullptr;                // owned unless detached
    std::vector<MXProjectData_Core_Raw_MXObjectTransform*> m_aInstances[kViewCount]; // placements per view
    void* m_pPassSet = nullptr;
    uint8_t m_bHighlight1 = 0;
    uint8_t m_bHighlight2 = 0;
    MXProjectData_Core_Raw_RenderShapeMesh** m_ppMesh = nullptr; // the owner's own member
    void* m_pParticleEffect = nullptr;                           // released by the owner
    uint32_t m_ulEditorPawn = 1;                                 // 0 on pawns of components
    MXProjectData_Core_Raw_ActorPrefab** m_ppPrefab = nullptr;   // the entry's own member
    uint8_t m_ucSubMesh = 255;                                   // 255: every part
    void* m_pSkeletonPose = nullptr;
    uint8_t m_bCollected = 0;
    uint32_t m_ulViewMask = 0;
    MXVector4 m_vShading1{0.0f, 0.0f, 0.0f, 0.0f};
    MXVector4 m_vShading2{1.0f, 1.0f, 1.0f, 1.0f};
    const uint64_t* m_puqUpdateRegionMask = nullptr;
    MXEditorPawnCallback* m_pCallback = nullptr;
    uint32_t m_ulVisibility = 0; // bit 0 in frustum, bit 1 shadow range, bit 2 no shadow

    std::vector<MXEditorPawnItem> m_aDebugItems; // refilled by the callback in every editor pass
    // Generated instance transform -> the top-level pawn whose placement made it; created on need. A flat
    // list: refilled every pass, it keeps its room.
    std::unique_ptr<std::vector<
        std::pair<const MXProjectData_Core_Raw_MXObjectTransform*, MXProjectData_Core_Raw_EditorPawn*>>>
        m_pInstanceOwners;
    uint8_t m_bCreatePhysicsEntry = 0;           // mirror the drawn instances in the physics scene
    MXRefPtr<MXRefCounter> m_pSkinnedMeshResult; // an MXSkinnedMeshResult of the shape's owner
};

class MXProjectData_Core_Raw_ActorLayer : public MXXRefObject<MXProjectData_Core_Raw_ActorLayer>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorLayer)

    MXProjectData_Core_Raw_ActorLayer() = default;
    // Deletes its entries.
    ~MXProjectData_Core_Raw_ActorLayer() override;
    MXProjectData_Core_Raw_ActorLayer(const MXProjectData_Core_Raw_ActorLayer&) = delete;
    MXProjectData_Core_Raw_ActorLayer& operator=(const MXProjectData_Core_Raw_ActorLayer&) = delete;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_ActorEntry*> m_apActors;
    bool m_bIsActiveLayer = true;

    uint8_t m_bVisible = 0; // rebuilt by every visibility pass
    std::vector<void*> m_apVisibleWorlds;
};

class MXProjectData_Core_Raw_ActorLayerRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorLayerRef)

    MXProjectData_Core_Raw_ActorLayer* m_pLayerRef = nullptr; // XRef
    bool m_bIsActiveLayer;                                    // read from the archive
};

class MXProjectData_Core_Raw_ActorWorld;

class MXProjectData_Core_Raw_ActorWorldRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorWorldRef)

    MXProjectData_Core_Raw_ActorWorld* m_pWorld = nullptr; // XRef
};

class MXProjectData_Core_Raw_ActorWorld : public MXXRefObject<MXProjectData_Core_Raw_ActorWorld>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_ActorWorld)

    MXProjectData_Core_Raw_ActorWorld();
    ~MXProjectData_Core_Raw_ActorWorld() override;
    MXProjectData_Core_Raw_ActorWorld(const MXProjectData_Core_Raw_ActorWorld&) = delete;
    MXProjectData_Core_Raw_ActorWorld& operator=(const MXProjectData_Core_Raw_ActorWorld&) = delete;

    // After loading: the pawn follows the loaded transform; a missing transform or layer is made anew.
    void PostLoad();

    MXArray<MXProjectData_Core_Raw_ActorWorldRef*> m_apSubWorlds;
    MXArray<MXProjectData_Core_Raw_ActorLayerRef*> m_apLayers;
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> m_apWorldCode;
    std::string m_strName;
    MXProjectData_Core_Raw_MXObjectTransform* m_pTransform; // owned
    MXProjectData_Core_Raw_ActorLayer* m_pDefaultLayer;     // owned

    uint32_t m_ulViewMask = 0;                                  // bit i: shown in render view i
    MXProjectData_Core_Raw_EditorPawn* m_pEditorPawn = nullptr; // owned
};

// Checks a loaded record graph before anything uses it: entries form a tree whose parent links match
// (mended), no prefab instances itself through its entries or the prefabs they name, and every transform
// is finite. False, with a warning naming the resource, when the data must be refused; a refused graph
// is cut apart first so that destroying it frees each object once.
bool MXValidateActorPrefab(MXProjectData_Core_Raw_ActorPrefab& prefab, const char* resourceName);
bool MXValidateActorLayer(MXProjectData_Core_Raw_ActorLayer& layer, const char* resourceName);
bool MXValidateActorWorld(MXProjectData_Core_Raw_ActorWorld& world, const char* resourceName);
