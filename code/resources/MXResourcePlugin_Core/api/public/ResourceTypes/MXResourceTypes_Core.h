// The resource types of the engine's own project data held in this library: game-state libraries,
// framework configurations, actor prefabs, layers and worlds, attachment templates and camera shakes. Each
// has one descriptor (made on first use, which declares its data types) and a resource class.
//
// Prefab, layer and world resources check their stored record graph whenever raw data is bound to them:
// a graph that nests a prefab in itself, breaks the entry tree or holds a non-finite transform is refused
// with a warning naming the resource, and the resource keeps no raw object of it.
#pragma once

#include "ResourceSystem/MXResource.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_GameStateLibrary, MXResourcePlugin_Core_GameStateLibrary)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_FrameworkConfig, MXResourcePlugin_Core_FrameworkConfig)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_AttachmentTemplates, MXResourcePlugin_AttachmentTemplates)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_CameraShake, MXResourcePlugin_Core_CameraShake)

// A resource whose raw object is checked before it is kept.
class MXResource_CheckedRaw : public MXResource
{
public:
    int32_t OnLoadPhase(MXResourceLoadContext* context) override;
    void BindRawData(void* object, MXPlatformInfo* key, bool destroyOld) override;

protected:
    // False (after its warning) when the object must be refused; the object is then cut apart so that
    // destroying it frees every record once.
    virtual bool CheckRawObject(void* object) = 0;

private:
    bool IsCheckedType(const MXReflectedDataType* type) const;
};

#define MX_DECLARE_CHECKED_RESOURCE_TYPE(Descriptor, Resource)                                               \
    class Resource : public MXResource_CheckedRaw                                                            \
    {                                                                                                        \
        MX_DECLARE_TYPE(Resource)                                                                            \
                                                                                                             \
    protected:                                                                                               \
        bool CheckRawObject(void* object) override;                                                          \
    };                                                                                                       \
    class Descriptor final : public MXResourceDescriptor_CoreType                                            \
    {                                                                                                        \
    public:                                                                                                  \
        static Descriptor* GetInstance();                                                                    \
        const MXTypeInfo* GetResourceType() const override { return *Resource::GetStaticType(); }            \
                                                                                                             \
    private:                                                                                                 \
        Descriptor();                                                                                        \
    };

MX_DECLARE_CHECKED_RESOURCE_TYPE(MXResourceDescriptor_Core_ActorPrefab, MXResourcePlugin_Core_ActorPrefab)
MX_DECLARE_CHECKED_RESOURCE_TYPE(MXResourceDescriptor_Core_ActorLayer, MXResourcePlugin_Core_ActorLayer)
MX_DECLARE_CHECKED_RESOURCE_TYPE(MXResourceDescriptor_Core_ActorWorld, MXResourcePlugin_Core_ActorWorld)
