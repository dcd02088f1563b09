// What an editor does with actor prefabs and entries: the undoable actions offered on them (turn an entry
// into an instance of another prefab, make an entry's children a prefab's content, open a prefab instance
// for editing, export a prefab's meshes as an outside-editor prefab file), and the hooks the entry and
// prefab types carry for the editor (display names, icons, parent changes, drag and drop, editor pawns).
// No editor ships with the program: these run in tools and tests. Main thread only.
#pragma once

#include "Reflection/MXNativeAction.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MXAttributeEventArgs_DragDrop;
class MXProjectData_Core_Raw_ActorComponent;
class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_MXObjectTransform;
class MXProjectData_Core_Raw_ParticleSystem;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXReflectedDataType;
class MXReflectedPrimitive;
struct MXMatrix3x3;
struct MXVector3;

// What editor pawns need of modules above this one, installed by them: the particle side (without it pawns
// have no effect) and the debug drawing of actor codes and components (without it nothing is drawn).
struct MXActorEditorHooks
{
    // A new effect of the system the slot names, placed at the position and rotation with the scale.
    void* (*m_pfnCreateEffect)(MXProjectData_Core_Raw_ParticleSystem** system, const MXVector3& position,
                               const MXMatrix3x3& rotation, float scale, bool flag) = nullptr;
    void (*m_pfnReleaseEffect)(void* effect) = nullptr;
    // Places the effect at the transform's world space and refreshes its emitters.
    void (*m_pfnPlaceEffect)(void* effect, const MXProjectData_Core_Raw_MXObjectTransform& transform) = nullptr;
    // The draw-debug operation of a code (component false) or component record's data.
    void (*m_pfnDrawDebug)(void* data, bool component, MXProjectData_Core_Raw_EditorPawn* pawn,
                           uint32_t view) = nullptr;

    // The installed hooks (all null until a module sets them). Set during start-up, before any pawn.
    static MXActorEditorHooks& Get();
};

// --- Editor hooks of the prefab and entry types -------------------------------------------------------------

// "[PREFAB]<prefab name>" for entries named after their prefab; other names as they are.
void MXActorEntryDisplayName(std::string& out, const MXReflectedDataType* type, const void* entry);
// The icons of the object's components, in order.
void MXActorPrefabIcons(std::vector<std::string>& out, const MXReflectedDataType* type, const void* prefab);
void MXActorEntryIcons(std::vector<std::string>& out, const MXReflectedDataType* type, const void* entry);
// An entry given a new parent (or taken out of its container: null parent).
void MXActorEntryParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                               void* entry);
// A code or component record whose parent changed: passed on to its data's hierarchy handler.
void MXActorCodeParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                              void* record);
void MXActorComponentParentChanged(MXReflectedDataType* parentType, void* parent, const MXReflectedPrimitive*,
                                   void* record);
// After an entry was dropped on a new parent: keeps its world placement under the new parent.
bool MXActorEntryAfterDrop(MXAttributeEventArgs_DragDrop* arguments);
// The actions offered on a prefab ("Export Prefab", "Actor 'mob' as prefab instance") and on an entry
// ("Prefab Extract", "Prefab Update").
void MXActorPrefabExportActions(std::vector<MXRefPtr<MXNativeAction>>& out, void*, void*, void* context2,
                                void*, void* prefab);
void MXActorPrefabMobInstanceActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*,
                                     void*, void*, void* prefab);
void MXActorEntryExtractActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*, void*,
                                void*, void* entry);
void MXActorEntryUpdateActions(std::vector<MXRefPtr<MXNativeAction>>& out, void* context0, void*, void*,
                               void*, void* entry);

// Editor pawns exist only while the global-info flag is set, once per object.
void MXCreatePrefabEditorPawn(MXProjectData_Core_Raw_ActorPrefab& prefab);
void MXCreateEntryEditorPawn(MXProjectData_Core_Raw_ActorEntry& entry);
// Frees the pawn's effect, unlinks the entry from its parent actor and transform and deletes the pawn.
void MXReleaseEntryEditorPawn(MXProjectData_Core_Raw_ActorEntry& entry);
// Releases a pawn's particle effect (the owner's duty, never the pawn's).
void MXReleaseEditorPawnEffect(MXProjectData_Core_Raw_EditorPawn* pawn);
// The editor passes' drawing of a prefab's or entry's pawn: its codes' and components' debug drawing.
void MXDrawPrefabEditorPawn(MXProjectData_Core_Raw_ActorPrefab& prefab, MXProjectData_Core_Raw_EditorPawn* pawn,
                            uint32_t view);
void MXDrawEntryEditorPawn(MXProjectData_Core_Raw_ActorEntry& entry, MXProjectData_Core_Raw_EditorPawn* pawn,
                           uint32_t view);

// --- Actions ------------------------------------------------------------------------------------------------

// Turns an entry into an instance of another prefab: its components go (kept by the action) and, with the
// flag set, its editor shape.
class MXNativeAction_ActorAsPrefabInstance final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXNativeAction_ActorAsPrefabInstance)

    // A null entry is fatal.
    MXNativeAction_ActorAsPrefabInstance(MXProjectData_Core_Raw_ActorEntry* entry,
                                         MXProjectData_Core_Raw_ActorPrefab* prefab, void* context,
                                         int32_t replaceEditorShape);
    ~MXNativeAction_ActorAsPrefabInstance() override;

    const char* GetDescription() const override { return m_strLabel.c_str(); }
    void Do() override;
    void Undo() override;
    void GetAffectedObjects(std::vector<void*>& out) override;
    void GetRelatedObjects(std::vector<void*>& out) override;
    bool QueryClassFlag() const override { return false; }
    void GetChangedEntries(std::vector<tChangedEntry>&) override {}

private:
    std::string m_strLabel;
    void* m_pContext;
    MXProjectData_Core_Raw_ActorEntry* m_pEntry;
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
    MXProjectData_Core_Raw_ActorPrefab* m_pSavedPrefab = nullptr;
    bool m_bDone = false;
    std::vector<MXProjectData_Core_Raw_ActorComponent*> m_apSavedComponents; // owned while done
    int32_t m_iReplaceEditorShape;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pSavedEditorShape = nullptr; // owned while done, with the flag
};

// Writes the prefab's meshes as an outside-editor prefab file below the working folder.
class MXNativeAction_ActorPrefab_Export final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXNativeAction_ActorPrefab_Export)

    // A null prefab is fatal.
    explicit MXNativeAction_ActorPrefab_Export(MXProjectData_Core_Raw_ActorPrefab* prefab);

    const char* GetDescription() const override { return m_strLabel.c_str(); }
    void Do() override { DoExport(m_pPrefab); }
    void Undo() override {}
    void GetAffectedObjects(std::vector<void*>&) override {}
    void GetRelatedObjects(std::vector<void*>&) override {}
    bool QueryClassFlag() const override { return true; }
    void GetChangedEntries(std::vector<tChangedEntry>&) override {}

    // "export\actorprefabs\<name>.prefab" below the working folder; the name's backslashes make folders.
    // A name that would leave that folder (a ".." step, a rooted path) is refused with a warning.
    static void DoExport(const MXProjectData_Core_Raw_ActorPrefab* prefab);
    // The file's text, as DoExport writes it.
    static std::string ExportText(const MXProjectData_Core_Raw_ActorPrefab& prefab);

private:
    std::string m_strLabel;
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
};

// Makes the entry's children the prefab's new content and the entry an instance of the prefab.
class MXNativeAction_ActorPrefab_Update final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXNativeAction_ActorPrefab_Update)

    MXNativeAction_ActorPrefab_Update(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                      MXProjectData_Core_Raw_ActorEntry* entry, void* context);
    ~MXNativeAction_ActorPrefab_Update() override;

    const char* GetDescription() const override { return m_strLabel.c_str(); }
    void Do() override;
    void Undo() override;
    void GetAffectedObjects(std::vector<void*>& out) override;
    void GetRelatedObjects(std::vector<void*>& out) override;
    bool QueryClassFlag() const override { return true; }
    void GetChangedEntries(std::vector<tChangedEntry>& out) override;

private:
    void EmptyBoth();

    std::string m_strLabel;
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab;
    MXProjectData_Core_Raw_ActorEntry* m_pEntry;
    MXProjectData_Core_Raw_ActorPrefab* m_pSavedPrefab = nullptr;
    bool m_bDone = false;
    std::vector<MXProjectData_Core_Raw_ActorEntry*> m_apFormerActors; // owned while done
    std::vector<MXProjectData_Core_Raw_ActorEntry*> m_apFormerChildren;
    void* m_pContext;
};

// Opens a prefab instance for editing: clones of the prefab's actors go under the entry.
class MXNativeAction_ActorPrefab_Extract final : public MXReflectedObjectAction
{
    MX_DECLARE_TYPE(MXNativeAction_ActorPrefab_Extract)

    // An entry that is null or instances no prefab is fatal.
    MXNativeAction_ActorPrefab_Extract(void* context, MXProjectData_Core_Raw_ActorEntry* entry);
    ~MXNativeAction_ActorPrefab_Extract() override;

    const char* GetDescription() const override { return m_strLabel.c_str(); }
    void Do() override;
    void Undo() override;
    void GetAffectedObjects(std::vector<void*>& out) override;
    void GetRelatedObjects(std::vector<void*>& out) override;
    bool QueryClassFlag() const override { return true; }
    void GetChangedEntries(std::vector<tChangedEntry>& out) override;

    void EnsureLocalStore();

private:
    std::string m_strLabel;
    MXProjectData_Core_Raw_ActorEntry* m_pEntry;
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr; // the registered prefab of the entry's name
    bool m_bDone = false;
    std::vector<MXProjectData_Core_Raw_ActorEntry*> m_apClones; // owned while not done
    void* m_pContext;
};
