// What a folder menu needs to know about the files it lists: the wildcard
// patterns of the files it takes, the prefixes it can show, and the prefix of
// one file. The menu never owns the object, so there is no destructor slot.
#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class PopupParam
{
public:
    virtual int getNumFileFilters() = 0;
    virtual const String* getFileFilters() = 0; // the first of getNumFileFilters patterns
    virtual int getNumPrefixes() = 0;
    virtual String getPrefix (int index) = 0;
    virtual String getPrefixForFile (String path) = 0;

protected:
    PopupParam() = default;
    PopupParam (const PopupParam&) = default;
    PopupParam& operator= (const PopupParam&) = default;
    ~PopupParam() = default;
};
} // namespace juce
