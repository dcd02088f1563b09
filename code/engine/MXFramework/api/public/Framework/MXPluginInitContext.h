// The plug-in initialisation context: the eight service pointers that start-up fills and hands to every
// resource plug-in, code library and process. The record lives for the whole run; the framework keeps a
// copy. The interfaces belong to modules above the framework, so they are only named here.
#pragma once

class MXReflectionInterface;
class MXResourceRegistrationInterface;
class MXResourceImportInterface;
class MXResourceCookingInterface;
class MXResourceBindingInterface;
class MXResourceCodeLibInterface;
class MXLogInterface;
class MXResourceQueryInterface;

struct MXPluginInitContext
{
    MXReflectionInterface* m_pReflection = nullptr;
    // The resource system's interface views; all null without a resource system.
    MXResourceRegistrationInterface* m_pRegistration = nullptr;
    MXResourceImportInterface* m_pImport = nullptr;
    MXResourceCookingInterface* m_pCooking = nullptr;
    MXResourceBindingInterface* m_pBinding = nullptr;
    MXResourceCodeLibInterface* m_pCodeLib = nullptr;
    // Installed as the default log interface; null lets the framework install the built-in one.
    MXLogInterface* m_pLog = nullptr;
    // The resource system itself.
    MXResourceQueryInterface* m_pResourceQuery = nullptr;

    // Fatal naming the first missing service; the cooking and log interfaces may be null.
    void AssertValid() const;
};
static_assert(sizeof(MXPluginInitContext) == 8 * sizeof(void*));
