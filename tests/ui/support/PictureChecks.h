// Checks on generated pictures shared by the picture tests: one frame of a
// vertical film strip, and how many pixels of two images differ noticeably.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace picturecheck
{
inline juce::Image frameOf (const juce::Image& strip, int frameHeight, int frame)
{
    return strip.getClippedImage ({0, frame * frameHeight, strip.getWidth(), frameHeight});
}

// Pixels of two equal-sized images whose channels differ by more than 24 in all.
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                          std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
            count += d > 24 ? 1 : 0;
        }
    return count;
}
} // namespace picturecheck
