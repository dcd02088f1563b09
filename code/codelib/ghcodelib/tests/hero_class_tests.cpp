// Hero classes and the other content records a class, a mover or the interface set-up reads: defaults,
// references made from item templates, what an archive keeps, the font library chosen for a locale and a
// path's root transform.
#include "GHNetworkTestSupport.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "projectdata/GHHeroClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Values go in, through an archive and back out into a second object. The fields are set to
// distinctive values first, so a field the archive skipped would come back at its default and fail
// its check.
TEST(HeroClass, AFullClassArchivesAndReloadsWithItsOwnedRecordsAndIsANetworkType)
{
    MXReflectedDataType* type = GHProjectData_HeroClass::GetReflectedDataType();
    EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
    EXPECT_TRUE(type->IsXRefType());

    GHProjectData_HeroClass heroClass;
    // Defaults have to be read before the assignments below; the cooldown ability, for one, goes
    // from none to hero custom.
    EXPECT_FLOAT_EQ(heroClass.m_overridesPlayer.m_fUniformWeaponScale, 1.0f);
    EXPECT_EQ(heroClass.m_eCooldownAbility, COOLDOWNABILITY_NONE);
    heroClass.m_strName = "class_gunner";
    heroClass.m_eCooldownAbility = COOLDOWNABILITY_HERO_CUSTOM;
    heroClass.m_eDefenseAbility = DEFENSEABILITY_DEFLECT;
    heroClass.m_fHeroCustomShotActivation = 40.0f;
    heroClass.m_iStartingGold = 150;
    heroClass.m_iStartingKeys = 2;
    heroClass.m_fSortingKey = 3.5f;
    heroClass.m_apTemplateReferences.push_back(new GHProjectData_ItemTemplateRef);
    heroClass.m_overridesPlayer.m_strAnimationPrefixText = "gunner_";
    auto* equipment = new GHProjectData_OverridePlayerEquipment;
    // A new equipment record starts as a chestplate, so the helmet set next can only reappear
    // after loading if the type itself was archived.
    EXPECT_EQ(equipment->m_eType, ITEMTYPE_ARMOR_3_CHESTPLATE);
    equipment->m_eType = ITEMTYPE_ARMOR_1_HELMET;
    heroClass.m_overridesPlayer.m_apEquipment.push_back(equipment);

    // The same type descriptor must be used for writing and reading, because the result is cast to
    // the class without a runtime check.
    auto* loaded = static_cast<GHProjectData_HeroClass*>(GHReadArchive(GHArchive(&heroClass, type), type));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "class_gunner");
    EXPECT_EQ(loaded->m_eCooldownAbility, COOLDOWNABILITY_HERO_CUSTOM);
    EXPECT_EQ(loaded->m_eDefenseAbility, DEFENSEABILITY_DEFLECT);
    EXPECT_FLOAT_EQ(loaded->m_fHeroCustomShotActivation, 40.0f);
    EXPECT_EQ(loaded->m_iStartingGold, 150);
    EXPECT_EQ(loaded->m_iStartingKeys, 2);
    EXPECT_FLOAT_EQ(loaded->m_fSortingKey, 3.5f);
    EXPECT_EQ(loaded->m_apTemplateReferences.size(), 1u);
    EXPECT_EQ(loaded->m_overridesPlayer.m_strAnimationPrefixText, "gunner_");
    ASSERT_EQ(loaded->m_overridesPlayer.m_apEquipment.size(), 1u);
    EXPECT_EQ(loaded->m_overridesPlayer.m_apEquipment[0]->m_eType, ITEMTYPE_ARMOR_1_HELMET);
    // The only equipment record is a helmet, so a lookup for ammo matches nothing and yields null.
    EXPECT_EQ(loaded->m_overridesPlayer.FindEquipmentMesh(ITEMTYPE_AMMO), nullptr);
    // The archive reader created this object through reflection, so the type's own constructor
    // object destroys it instead of a plain delete.
    void* raw = loaded;
    type->GetObjectConstructor()->Destroy(raw);

    EXPECT_STREQ(MXEnumConverter<eQVNCooldownAbility>::Get().GetString(COOLDOWNABILITY_HARPOON_BUZZSAW),
                 "harpoon buzzsaw");
    // The count enumerator still converts to text, "[NONE]", rather than to a null string.
    EXPECT_STREQ(MXEnumConverter<eQVNSpawnAbility>::Get().GetString(SPAWNABILITY_COUNT), "[NONE]");
}

TEST(HeroClass, ATemplateReferenceIsMadeFromAnItemTemplateAndNamedAfterIt)
{
    MXReflectedDataType* type = GHProjectData_ItemTemplateRef::GetReflectedDataType();
    auto* fromTemplate = type->GetAttribute<MXAttribute_CtorByContext>();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_STREQ(fromTemplate->GetLabel(), "From Item Template");

    // The template must exist before the choices are gathered: it is never passed to
    // GetCtorAttribs, which has to find it by itself.
    auto itemTemplate = std::make_unique<GHEquipmentItemTemplate>();
    itemTemplate->m_strName = "equipment_hero_weapon_frame_basic";
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    fromTemplate->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    GHProjectData_ItemTemplateRef* reference = nullptr;
    for (const MXRefPtr<MXAttribute_ConstructorBase>& choice : choices)
    {
        // A choice carries its template's address as an integer in m_uqValue4. Comparing addresses
        // picks out this template's choice whatever else is offered, and choices with no bound
        // context are passed over.
        const auto* context = static_cast<MXAttribute_CtorByContext*>(choice.get())->GetBoundContext();
        if (context && reinterpret_cast<void*>(context->m_uqValue4) == itemTemplate.get())
            reference =
                static_cast<GHProjectData_ItemTemplateRef*>(choice->CreateObject(nullptr, nullptr, nullptr));
    }
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_pTemplate, itemTemplate.get());

    std::string name;
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, reference);
    EXPECT_EQ(name, "Ref: equipment_hero_weapon_frame_basic");
    reference->m_pTemplate = nullptr;
    // With no template the display name falls back to the type name. The string still holds "Ref:
    // equipment_hero_weapon_frame_basic" here, so this also shows that old text is replaced, not
    // appended to.
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, reference);
    EXPECT_EQ(name, "GHProjectData_ItemTemplateRef");
    GHProjectData_ItemTemplateRef::GetDisplayName(name, type, nullptr);
    EXPECT_EQ(name, "GHProjectData_ItemTemplateRef");
    delete reference;
}

TEST(HeroClassDeathTest, TheTemplateReferenceNamesNoOtherType)
{
    std::string name;
    GHProjectData_ItemTemplateRef reference;
    // The reference itself is valid; only the type descriptor is wrong, and that alone must stop
    // the process. EXPECT_DEATH runs the call in a child process, so the test run survives, and
    // matches the message as a regular expression against its error output.
    EXPECT_DEATH(GHProjectData_ItemTemplateRef::GetDisplayName(
                     name, GHProjectData_HeroClass::GetReflectedDataType(), &reference),
                 "Data type 'GHProjectData_HeroClass' not supported in "
                 "'GHProjectData_ItemTemplateRef.GetDisplayName'");
}
