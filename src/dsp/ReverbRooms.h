// The eight preset rooms of the channel reverb. Room 8 ("Custom") has no
// record: it takes its values from "Rev Delay", "Rev Feedback" and "Rev Lowpass".
#pragma once

struct ReverbRoom
{
    int room;
    // Percentages.
    unsigned char level;
    unsigned char delay;
    unsigned char feedback;
    unsigned char lowpass;
};

constexpr int kNumPresetReverbRooms = 8;

extern const ReverbRoom gReverbRooms[kNumPresetReverbRooms];
