// The reflected input and output records of the render-node handlers, declared together so that pipeline
// data naming them loads before any handler has been created. Handler classes themselves register with
// the type manager during static initialisation.
#pragma once

void MXDeclareRenderNodeHandlerTypes();
