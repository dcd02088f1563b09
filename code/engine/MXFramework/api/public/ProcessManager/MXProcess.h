// Base of every process: an engine service with per-frame work, created by class name when a framework
// instance that lists it is activated, and updated once per frame on the main thread in creation order.
// A process counts the framework instances attached to it; it stays in the process list while inactive.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>

class MXProjectData_Core_FrameworkInstance;
struct MXPluginInitContext;

class MXProcess : public MXTypedObject
{
    MX_DECLARE_TYPE(MXProcess)

    static constexpr int32_t kNoMemoryArea = -1;

    ~MXProcess() override = default;

    // Overrides call the base; the argument is the one given to the instance's activation.
    virtual void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument);
    // Fatal when nothing is attached; answers whether instances remain attached.
    virtual bool OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance);
    virtual bool IsActive();
    virtual void OnBeforeCodeLibReload() {}
    virtual void OnAfterCodeLibReload() {}
    virtual void Update() = 0;
    // Called right after each attach with the framework's copy of the context.
    virtual void SetResourceContext(const MXPluginInitContext& context);
    // The process's memory area around its update, when it has one.
    virtual void PushMemoryArea();
    virtual void PopMemoryArea();

    uint32_t GetAttachCount() const { return m_ulAttachCount; }
    int32_t GetMemoryArea() const { return m_iMemoryArea; }

protected:
    int32_t m_iMemoryArea = kNoMemoryArea;
    uint32_t m_ulAttachCount = 0;
};
