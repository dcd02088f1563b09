/*
 * Describes hero classes to the reflection system, along with their upgrade slots, item template
 * references and player overrides, and frees the records they own. A template reference can be
 * built from a registered template through a constructor context and shows that template's name as
 * its label. Assets and templates are linked by reference, while the equipment, attribute and
 * reference lists belong to their holder and go with it.
 */
#include "projectdata/GHHeroClass.h"

#include "Foundation/MXError.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstring>

void MXEnumDeclaration<eQVNCooldownAbility>::Declare(MXEnumConverterBase& table)
{
    // No values are passed with the names, so position ties a name to its enumerator. A new name
    // must go where its enumerator stands, or the later ones shift.
    GHAddEnumNames(table, {"none", "harpoon shot", "harpoon buzzsaw", "rage", "hero custom"});
}

void MXEnumDeclaration<eQVNSpawnAbility>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, {"none", "tank", "buzzsaw", "bouncy"});
}

void MXEnumDeclaration<eQVNDefenseAbility>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, {"none", "deflect"});
}

namespace
{
// Looks the type up by name. The context list and the reference constructor both use it, so they
// agree on which type a context object has.
MXReflectedDataType* GHItemTemplateType()
{
    return GHTypeByName("GHEquipmentItemTemplate");
}

// One "From Item Template" choice per registered template, labelled with its display name.
void GHGetItemTemplateContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                               void* argument2)
{
    MXAttribute_CtorByContext::AppendXRefObjectContexts(out, GHItemTemplateType(), argument0, argument1,
                                                        argument2);
}

// Deletes without looking for repeats, so a record may be listed only once. Null entries do no
// harm, as deleting null does nothing.
template <typename T> void GHDeleteOwnedRecords(MXArray<T*>& records)
{
    for (T* record : records)
        delete record;
    records.clear();
}
} // namespace

// Holds a link to one meta upgrade; a hero class carries two such slots, A and B.
GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_HeroClass_UpgradeSlot, declaration)
{
    GHDeclareAssetReference(declaration, &GHProjectData_HeroClass_UpgradeSlot::m_pMetaUpgrade,
                            "m_pMetaUpgrade", "GHProjectData_MetaUpgrade")
        .With<MXAttribute_CategoryName>("Upgrade (pick one)");
}

// Builds the reference from the template that the chosen context stands for. The cast relies on
// GHGetItemTemplateContexts having listed objects of the same type.
GHProjectData_ItemTemplateRef::GHProjectData_ItemTemplateRef(const MXReflectedObjCtorContext& context)
    : m_pTemplate(static_cast<GHEquipmentItemTemplate*>(
          MXAttribute_CtorByContext::GetContextXRefObject(context, GHItemTemplateType())))
{
}

// Produces the label for a reference. It is registered as a delegate and gets the object untyped,
// which is why it checks the type itself before the cast.
void GHProjectData_ItemTemplateRef::GetDisplayName(std::string& out, const MXReflectedDataType* type,
                                                   const void* object)
{
    // A null type is let through and treated as this type; any other type is a fatal error, since
    // the cast below would misread the object.
    if (type && type != GetReflectedDataType())
        MXFatal("Data type '%s' not supported in 'GHProjectData_ItemTemplateRef.GetDisplayName' .",
                type->GetName());
    const auto* reference = static_cast<const GHProjectData_ItemTemplateRef*>(object);
    // A missing object or an unset template gives the plain type name instead of a label.
    if (!reference || !reference->m_pTemplate)
    {
        out = "GHProjectData_ItemTemplateRef";
        return;
    }
    // A template named "Iron" shows as "Ref: Iron".
    out = std::string("Ref: ") + reference->m_pTemplate->m_strName;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ItemTemplateRef, declaration)
{
    // Pairs the list of choices with the constructor that takes a context: the first supplies the
    // contexts, the second turns the chosen one into a reference.
    declaration.TypeAttribute<MXAttribute_CtorByContext>(
        "From Item Template", &GHGetItemTemplateContexts,
        new MXAttribute_CtorByContext::ObjectCtor<GHProjectData_ItemTemplateRef>());
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(
        &GHProjectData_ItemTemplateRef::GetDisplayName);
    GHDeclareAssetReference(declaration, &GHProjectData_ItemTemplateRef::m_pTemplate, "m_pTemplate",
                            "GHEquipmentItemTemplate", 0);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_OverridePlayerEquipment, declaration)
{
    MX_MEMBER(declaration, m_eType);
    GHDeclareAssetReference(declaration, &GHProjectData_OverridePlayerEquipment::m_pRenderMeshShape,
                            "m_pRenderMeshShape", "MXProjectData_Core_Raw_RenderShapeMesh");
}

GHProjectData_OverridePlayer::~GHProjectData_OverridePlayer()
{
    GHDeleteOwnedRecords(m_apEquipment);
}

// Finds the replacement mesh for an item type. Null means either that no entry has the type or
// that the matching entry has no mesh set.
MXProjectData_Core_Raw_RenderShapeMesh*
GHProjectData_OverridePlayer::FindEquipmentMesh(eGHItemType type) const
{
    // The first entry of the type decides, so a later duplicate is not consulted even when the
    // first has no mesh.
    for (const GHProjectData_OverridePlayerEquipment* entry : m_apEquipment)
        if (entry && entry->m_eType == type)
            return entry->m_pRenderMeshShape;
    return nullptr;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_OverridePlayer, declaration)
{
    using T = GHProjectData_OverridePlayer;
    // The alias keeps the member pointers short; the text beside each must still spell the
    // member's name.
    GHDeclareAssetReference(declaration, &T::m_pDefaultEditorShape, "m_pDefaultEditorShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh")
        .With<MXAttribute_CategoryName>("Mesh");
    MX_MEMBER(declaration, m_strAnimationPrefixText).With<MXAttribute_CategoryName>("Animation");
    MX_MEMBER(declaration, m_strAnimationPostfixText).With<MXAttribute_CategoryName>("Animation");
    MX_MEMBER(declaration, m_fUniformWeaponScale).With<MXAttribute_CategoryName>("Weapons");
    MX_MEMBER(declaration, m_apEquipment);
}

// Frees the three lists the class owns. The shot pattern and the effect are asset references and
// are left alone here.
GHProjectData_HeroClass::~GHProjectData_HeroClass()
{
    // Attributes are destroyed through GHDestroyOwned under their type name, unlike the two
    // reference lists below, which use a plain delete. The list is cleared afterwards so that no
    // stale pointer stays in it.
    for (GHEquipmentAttribute*& attribute : m_apEquipAttributes)
        GHDestroyOwned(attribute, "GHEquipmentAttribute");
    m_apEquipAttributes.clear();
    GHDeleteOwnedRecords(m_apTemplateReferences);
    GHDeleteOwnedRecords(m_apSecondaryWeaponTemplate);
}

// A network type: a peer names its class in its hero-class report.
GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_HeroClass, declaration)
{
    using T = GHProjectData_HeroClass;
    declaration.TypeAttribute<MXAttribute_Network>();
    // The format gives the label, so a class named "Tank" reads "Class: Tank".
    declaration.XRefKeys("Class: %s");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strUpgradeInfo).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_eCooldownAbility);
    MX_MEMBER(declaration, m_eSpawnAbility);
    MX_MEMBER(declaration, m_eDefenseAbility);
    // The two values and the shot pattern after them share one category, which groups them in the
    // editor.
    MX_MEMBER(declaration, m_fHeroCustomShotActivation).With<MXAttribute_CategoryName>("CustomShotOD");
    MX_MEMBER(declaration, m_fHeroCustomShotDuration).With<MXAttribute_CategoryName>("CustomShotOD");
    GHDeclareAssetReference(declaration, &T::m_pHeroCustomShotPattern, "m_pHeroCustomShotPattern",
                            "GHProjectData_ShotPattern")
        .With<MXAttribute_CategoryName>("CustomShotOD");
    // An owned list, in contrast to the asset references around it: the destructor has to free
    // what is read into it.
    declaration.PointerArray(&T::m_apEquipAttributes, "m_apEquipAttributes",
                             GHTypeByName("GHEquipmentAttribute"));
    MX_MEMBER(declaration, m_freeUpgradeA)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_CategoryName>("Upgrade Slot A");
    MX_MEMBER(declaration, m_freeUpgradeB)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_CategoryName>("Upgrade Slot B");
    // These two lists hold reference records, not templates. Deleting a record leaves the template
    // it points to in place.
    MX_MEMBER(declaration, m_apTemplateReferences);
    MX_MEMBER(declaration, m_apSecondaryWeaponTemplate);
    MX_MEMBER(declaration, m_overridesPlayer).With<MXAttribute_SkipVirtualNode>();
    GHDeclareAssetReference(declaration, &T::m_pCooldownAbilityEffect, "m_pCooldownAbilityEffect",
                            "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Shot Overdrive");
    MX_MEMBER(declaration, m_fSortingKey).With<MXAttribute_CategoryName>("Sorting");
    MX_MEMBER(declaration, m_iStartingGold).With<MXAttribute_CategoryName>("Starting");
    MX_MEMBER(declaration, m_iStartingKeys).With<MXAttribute_CategoryName>("Starting");
}
