// The two resource types of input data: input-translator configurations ("InputTranslator", imported from
// XML sources at start-up) and force-feedback libraries ("Force_Feedback", stored raw only).
#pragma once

#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_InputTranslator, MXResourcePlugin_Core_InputTranslator)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_ForceFeedback, MXResourcePlugin_Core_ForceFeedback)
