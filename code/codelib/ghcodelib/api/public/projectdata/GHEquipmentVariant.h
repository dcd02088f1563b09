// Equipment variants: the design unit of the equipment system. A variant names one weapon part, armour
// piece, weapon category, base or mod, with alternative attribute sets of which one is drawn by weight
// whenever an item's attributes are rebuilt.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"

#include <string>

class MXProjectData_Core_Raw_RenderShapeMesh;
class MXProjectData_Core_Raw_ActorPrefab;
class MXRandomGeneratorCRT;

struct GHProjectData_EquipmentVariant_AttributeSet
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentVariant_AttributeSet)
    GHProjectData_EquipmentVariant_AttributeSet() = default;
    GHProjectData_EquipmentVariant_AttributeSet(const GHProjectData_EquipmentVariant_AttributeSet&) = delete;
    GHProjectData_EquipmentVariant_AttributeSet&
    operator=(const GHProjectData_EquipmentVariant_AttributeSet&) = delete;
    ~GHProjectData_EquipmentVariant_AttributeSet();

    MXArray<GHEquipmentAttribute*> m_apAttributes; // owned
    float m_fSelectionWeight = 0.0f;
};

class GHProjectData_EquipmentVariant : public MXXRefObject<GHProjectData_EquipmentVariant>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentVariant)
    GHProjectData_EquipmentVariant();
    GHProjectData_EquipmentVariant(const GHProjectData_EquipmentVariant&) = delete;
    GHProjectData_EquipmentVariant& operator=(const GHProjectData_EquipmentVariant&) = delete;
    ~GHProjectData_EquipmentVariant() override;

    std::string m_strName;
    std::string m_strDescription;
    uint32_t m_ulMinTier = 0;
    std::string m_strNameInterface = "not set in editor";
    std::string m_strNameInterface_Keyword;
    std::string m_strNameInterfaceIcon;
    MXArray<GHProjectData_EquipmentVariant_AttributeSet*> m_apAttributeSets; // owned; one empty set when new
    eGHItemType m_eType = ITEMTYPE_WEAPON_FRAME;
    eQVNItemCategory m_eCategory = ITEMCATEGORY_BASE;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMeshShape = nullptr; // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;        // not owned
    std::string m_strAnimReplacementText;
    eGHItemTypeIcon m_eTypeIcon = ITEMTYPEICON_SPREAD;
    bool m_bChooseAsRandomReward = true;
    float m_fRandomRewardWeight = 1.0f; // not stored: every eligible variant weighs the same

    // One attribute set drawn by weight from the program-wide generator, or null without sets. Every call
    // draws exactly once, so peers that call in the same order stay in step.
    GHProjectData_EquipmentVariant_AttributeSet* ChooseAttributeSet() const;
    // The same draw from the given generator.
    GHProjectData_EquipmentVariant_AttributeSet* ChooseAttributeSet(MXRandomGeneratorCRT& random) const;
};

struct GHProjectData_EquipmentVariationTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentVariationTopLevel)
    GHProjectData_EquipmentVariationTopLevel() = default;
    GHProjectData_EquipmentVariationTopLevel(const GHProjectData_EquipmentVariationTopLevel&) = delete;
    GHProjectData_EquipmentVariationTopLevel&
    operator=(const GHProjectData_EquipmentVariationTopLevel&) = delete;
    ~GHProjectData_EquipmentVariationTopLevel();

    MXArray<GHProjectData_EquipmentVariant*> m_apVariants; // owned
};

// A weapon category that an upgrade excludes: the category variant itself, compared by identity.
struct GHProjectData_EquipmentVariantRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_EquipmentVariantRef)
    GHProjectData_EquipmentVariant* m_pVariant = nullptr; // not owned
};
