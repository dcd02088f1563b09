// An actor in the world: its actor codes and components (owned, in build order) and its bounds. Main
// thread only.
#pragma once

#include "Geometry/MXAABB.h"
#include "TypeManager/MXTypeInfo.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <vector>

class MXActorEntry
{
public:
    MXActorEntry() = default;
    // Codes go before components.
    ~MXActorEntry();
    MXActorEntry(const MXActorEntry&) = delete;
    MXActorEntry& operator=(const MXActorEntry&) = delete;

    // The first component whose class is exactly T (a subclass of T does not match), or null.
    template <typename T> T* GetComponent() const
    {
        const MXTypeInfo* type = *T::GetStaticType();
        for (MXActorComponentCode* component : m_apComponents)
            if (component->GetType() == type)
                return static_cast<T*>(component);
        return nullptr;
    }
    // The same over the actor codes.
    template <typename T> T* GetActorCode() const
    {
        const MXTypeInfo* type = *T::GetStaticType();
        for (MXActorCode* code : m_apActorCodes)
            if (code->GetType() == type)
                return static_cast<T*>(code);
        return nullptr;
    }

    // Takes ownership; the actor becomes the owner.
    void AddComponent(MXActorComponentCode* component);
    void AddActorCode(MXActorCode* code);

    const MXAABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const MXAABB& bounds) { m_Bounds = bounds; }

    const std::vector<MXActorComponentCode*>& GetComponents() const { return m_apComponents; }
    const std::vector<MXActorCode*>& GetActorCodes() const { return m_apActorCodes; }

private:
    std::vector<MXActorCode*> m_apActorCodes;          // owned
    std::vector<MXActorComponentCode*> m_apComponents; // owned
    MXAABB m_Bounds;
};
