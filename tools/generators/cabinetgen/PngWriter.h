// Encodes a picture as an 8-bit RGBA PNG in memory, with libpng. No time or
// text chunks are written, so the same picture always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "cabinetgen/CabinetPictures.h"

namespace cabinetgen
{
// Throws std::runtime_error when libpng reports an error.
std::vector<uint8_t> encodePng (const Picture& picture);
} // namespace cabinetgen
