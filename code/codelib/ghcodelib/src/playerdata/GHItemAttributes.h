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

// Folds every attribute of `kind` an item holds into `value`: a factor each, or an addend each.
inline void GHCombineItemAttributes(const GHProjectData_EquipmentInstance* item, eGHItemAttributeType kind,
                                    bool multiply, float& value)
{
    GHForEachItemAttribute(item,
                           [&value, kind, multiply](const GHEquipmentAttribute& attribute)
                           {
                               if (attribute.m_eType != kind)
                                   return;
                               if (multiply)
                                   value *= attribute.m_fValue;
                               else
                                   value += attribute.m_fValue;
                           });
}
