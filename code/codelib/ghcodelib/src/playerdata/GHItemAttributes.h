// Walks over the attributes an item or a hero class holds, for the shot, modifier and equipment-stat
// computations of the player data. Null entries (a load can leave them) are skipped.
#pragma once

#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHHeroClass.h"

// Every attribute of an item, instance by instance; a null item has none.
template <typename F> void GHForEachItemAttribute(const GHProjectData_EquipmentInstance* item, F&& visit)
{
    if (!item)
        return;
    for (const GHProjectData_EquipmentAttributeInstance* instance : item->m_apAttributes)
        if (instance)
            for (const GHEquipmentAttribute* attribute : instance->m_apAttributes)
                if (attribute)
                    visit(*attribute);
}

// Every attribute a hero class equips; a null class has none.
template <typename F> void GHForEachClassAttribute(const GHProjectData_HeroClass* heroClass, F&& visit)
{
    if (!heroClass)
        return;
    for (const GHEquipmentAttribute* attribute : heroClass->m_apEquipAttributes)
        if (attribute)
            visit(*attribute);
}

// A projectile effect an attribute brings to shots, proc or not.
inline bool GHIsProcEffectAttribute(const GHEquipmentAttribute& attribute)
{
    return attribute.m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT && GHIsProcEffect(attribute.m_eEffect);
}
