/*
 * Looks up embedded pictures by name and cuts film strips into frames. A null image passes through
 * the helpers as a null image, so callers can test the result once at the end.
 */
#include "ui/toolkit/InterfacePictures.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"

juce::Image getInterfacePicture (const juce::String& fileName)
{
    if (!isEmbeddedPicture (fileName))
    {
        writeLogAlways (gsLogText, "No interface picture is called \"%s\"", fileName.toRawUTF8());
        return {};
    }
    return getEmbeddedPicture (fileName);
}

namespace interfacepictures
{
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    if (!strip.isValid() || frames <= 0)
        return {};
    // Integer division: a strip 100 high with 4 frames gives 25 rows each, so index 2 starts at
    // row 50.
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({0, index * h, strip.getWidth(), h}).createCopy();
}

juce::Image frameOf (const char* fileName, int frames, int index)
{
    return frameOf (getInterfacePicture (fileName), frames, index);
}

juce::Image withAlphaScaled (const juce::Image& image, float factor)
{
    if (!image.isValid())
        return {};
    auto copy = image.convertedToFormat (juce::Image::ARGB);
    copy.multiplyAllAlphas (factor);
    return copy;
}
} // namespace interfacepictures
