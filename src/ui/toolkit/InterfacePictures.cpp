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
