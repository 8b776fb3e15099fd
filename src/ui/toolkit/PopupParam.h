// What a folder menu needs to know about the files it lists: the wildcard
// patterns of the files it takes, the prefixes it can show (0: no grouping),
// and the prefix of one file (empty for none). The menu never owns the
// object, so there is no destructor slot.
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

// The preset files a folder menu lists (the preset manager lists the same
// ones), shown without prefixes.
class PresetPopupParam final : public juce::PopupParam
{
public:
    static constexpr int kNumFilters = 3;

    int getNumFileFilters() override { return kNumFilters; }
    const juce::String* getFileFilters() override { return filters(); }
    int getNumPrefixes() override { return 0; }
    juce::String getPrefix (int) override { return {}; }
    juce::String getPrefixForFile (juce::String) override { return {}; }

private:
    static const juce::String* filters()
    {
        static const juce::String list[kNumFilters] = {"*.vdr", "*.preset", "*.pvm"};
        return list;
    }
};
