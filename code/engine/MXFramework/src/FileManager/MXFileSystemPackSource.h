// The pack source a new file system manager starts with.
#pragma once

#include "FileManager/MXFileSystemManager.h"

std::unique_ptr<MXFileSystemPackSource> MXCreateDefaultPackSource();
