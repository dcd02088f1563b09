// Binder of particle-system cooked data: hands the cooked text over to the text the cooked object names.
// No cooker of the program writes such data; the binder only runs when some is supplied.
#pragma once

#include "ResourceSystem/MXResourceBinder.h"

#include <string>

struct MXProjectData_Core_Cooked_ParticleSystem
{
    std::string m_strText;
    std::string* m_pTarget = nullptr; // not owned
};

class MXResourceBinder_ParticleSystem final : public MXResourceBinder
{
public:
    // The cooked object is an MXProjectData_Core_Cooked_ParticleSystem (or null: nothing to copy).
    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;
};
