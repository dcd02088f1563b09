// The render-pipeline resource type: raw data only, one top-level record owning the resource's pipelines,
// render buffer sets and render passes. Loading it registers each of them under its name, which is how
// the renderer finds "deferred_pipeline" and the visibility pass finds every render pass.
#pragma once

#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

// The descriptor's first GetInstance declares every pipeline type.
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_RenderPipeline, MXResourcePlugin_Core_RenderPipeline)
