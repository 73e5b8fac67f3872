// The image a flash-update boot hands over: the first capsule block of the
// hand-off block list that holds a firmware image behind its optional
// update-capsule header.
#pragma once

#include "Uefi.h"

// Writes the image and its size (the block's length, less an update-capsule
// header) when a capsule block holds one; both stay as they were otherwise.
// Blocks too short for the headers they claim are passed over.
VOID FindCapsuleImageInHobs(VOID **Image, UINT64 *Size);
