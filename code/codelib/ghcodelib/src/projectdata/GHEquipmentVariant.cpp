/*
 * Defines equipment variants, their weighted attribute sets and how one set is drawn. A variant
 * owns its sets and a set owns its attributes, so deleting the top-level list releases everything
 * below it. ChooseAttributeSet hands out a pointer into that tree, which stays valid only as long
 * as the variant keeps the set.
 */
#include "projectdata/GHEquipmentVariant.h"

#include "Foundation/MXRandom.h"

// Attributes belong to one set alone; sharing a pointer between two sets would free it twice.
GHProjectData_EquipmentVariant_AttributeSet::~GHProjectData_EquipmentVariant_AttributeSet()
{
    for (GHEquipmentAttribute* attribute : m_apAttributes)
        delete attribute;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentVariant_AttributeSet, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Version");
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_apAttributes).With<MXAttribute_SkipVirtualNode>();
    MX_MEMBER(declaration, m_fSelectionWeight);
}

// Starts with one empty set, so a variant built in code has something for ChooseAttributeSet to
// return.
GHProjectData_EquipmentVariant::GHProjectData_EquipmentVariant()
{
    // The archive replaces (and frees) this set when it holds the variant's own list.
    m_apAttributeSets.push_back(new GHProjectData_EquipmentVariant_AttributeSet);
}

GHProjectData_EquipmentVariant::~GHProjectData_EquipmentVariant()
{
    for (GHProjectData_EquipmentVariant_AttributeSet* set : m_apAttributeSets)
        delete set;
}

// Uses the program-wide generator; the other overload lets a caller supply its own, for instance
// to repeat a sequence.
GHProjectData_EquipmentVariant_AttributeSet* GHProjectData_EquipmentVariant::ChooseAttributeSet() const
{
    return ChooseAttributeSet(MXRandomGeneratorCRT::GetProgramInstance());
}

GHProjectData_EquipmentVariant_AttributeSet*
GHProjectData_EquipmentVariant::ChooseAttributeSet(MXRandomGeneratorCRT& random) const
{
    // Drawn before the list is looked at, so each call uses up exactly one number, even when there
    // is nothing to choose.
    const float draw = random.GetRandom(0.0f, 1.0f);
    // Null entries are skipped and negative weights count as none: either would otherwise crash or push
    // the running total past 1 before the sets it should reach.
    GHProjectData_EquipmentVariant_AttributeSet* last = nullptr;
    float sum = 0.0f;
    for (GHProjectData_EquipmentVariant_AttributeSet* set : m_apAttributeSets)
        if (set)
        {
            // Remembers the last non-null set whatever its weight; it is the result when the
            // weights cannot decide.
            last = set;
            sum += set->m_fSelectionWeight > 0.0f ? set->m_fSelectionWeight : 0.0f;
        }
    // Covers two cases: no usable set gives null, and sets without any positive weight give the
    // last one. It also keeps the division below from dividing by zero.
    if (!last || sum == 0.0f)
        return last;
    float total = 0.0f;
    for (GHProjectData_EquipmentVariant_AttributeSet* set : m_apAttributeSets)
    {
        if (!set)
            continue;
        // Weights 2, -1 and 2 sum to 4, so the total runs 0.5, 0.5, 1.0. A draw of 0.5 is not
        // below the first two and picks the third set; the negative one adds no width and is
        // passed over.
        total += (set->m_fSelectionWeight > 0.0f ? set->m_fSelectionWeight : 0.0f) / sum;
        if (draw < total)
            return set;
    }
    // Reached when rounding leaves the final total at or below the draw.
    return last;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentVariant, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.XRefKeys();
    declaration.GetBuilder().AddAttributeMember(
        "m_strName",
        static_cast<uint32_t>(
            MXGetMemberOffset<GHProjectData_EquipmentVariant>(&GHProjectData_EquipmentVariant::m_strName)),
        new MXAttribute_DisplayNameFromMember("Variant: %s"));
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_ulMinTier);
    MX_MEMBER(declaration, m_strNameInterface);
    MX_MEMBER(declaration, m_strNameInterface_Keyword);
    MX_MEMBER(declaration, m_strNameInterfaceIcon);
    MX_MEMBER(declaration, m_apAttributeSets).With<MXAttribute_SkipVirtualNode>();
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_eCategory);
    // The target types here are given as text, so the compiler will not notice a misspelt or
    // renamed type.
    GHDeclareAssetReference(declaration, &GHProjectData_EquipmentVariant::m_pMeshShape, "m_pMeshShape",
                            "MXProjectData_Core_Raw_RenderShapeMesh");
    GHDeclareAssetReference(declaration, &GHProjectData_EquipmentVariant::m_pPrefab, "m_pPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    MX_MEMBER(declaration, m_strAnimReplacementText);
    MX_MEMBER(declaration, m_eTypeIcon);
    MX_MEMBER(declaration, m_bChooseAsRandomReward);
}

// The list owns its variants, while the equipment code and GHProjectData_EquipmentVariantRef
// merely point at them.
GHProjectData_EquipmentVariationTopLevel::~GHProjectData_EquipmentVariationTopLevel()
{
    for (GHProjectData_EquipmentVariant* variant : m_apVariants)
        delete variant;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentVariationTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apVariants);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_EquipmentVariantRef, declaration)
{
    GHDeclareAssetReference(declaration, &GHProjectData_EquipmentVariantRef::m_pVariant, "m_pVariant",
                            "GHProjectData_EquipmentVariant");
}
