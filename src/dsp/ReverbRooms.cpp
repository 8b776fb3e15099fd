#include "dsp/ReverbRooms.h"

// Names in gReverbRoomNames, in the same order.
const ReverbRoom gReverbRooms[kNumPresetReverbRooms] = {
    {0, 64, 35, 30, 57}, // Studio A
    {1, 47, 21, 30, 35}, // Studio B
    {2, 95, 64, 26, 50}, // Basement
    {3, 68, 70, 38, 65}, // Loft
    {4, 54, 60, 51, 82}, // Hall A
    {5, 36, 68, 60, 36}, // Hall B
    {6, 45, 45, 70, 28}, // Crypt
    {7, 70, 78, 81, 42}, // Cathedral
};
