// Writes host state chunks of every layout the plug-in has had, field by
// field, from the version alone: no header counts below 0x30300 (two globals
// and 38 values per channel implied), nothing after the power-amp link up to
// 0x20016, the GUI size last up to 0x30001, the preset name last up to
// 0x30210, then the browser filters, the search text and the XML trailer.
// Header-only and independent of the product's reader, so the tests and the
// fuzz corpus make their chunks from the layouts alone.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace statechunkwriter
{
constexpr int kCurrentVersion = 0x040404;

// Little-endian fields.
struct Bytes
{
    std::vector<uint8_t> data;

    Bytes& i32 (int32_t value)
    {
        const auto bits = (uint32_t)value;
        for (int k = 0; k < 4; ++k)
            data.push_back ((uint8_t)((bits >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& f32 (float value)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &value, 4);
        return i32 ((int32_t)bits);
    }
    Bytes& flag (bool value)
    {
        data.push_back (value ? 1 : 0);
        return *this;
    }
    // A byte count and the bytes, without a terminator.
    Bytes& text (const std::string& utf8)
    {
        i32 ((int32_t)utf8.size());
        data.insert (data.end(), utf8.begin(), utf8.end());
        return *this;
    }
    Bytes& raw (const std::string& bytes)
    {
        data.insert (data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& raw (const void* bytes, size_t size)
    {
        const auto* p = static_cast<const uint8_t*> (bytes);
        data.insert (data.end(), p, p + size);
        return *this;
    }
    int size() const { return (int)data.size(); }
};

struct Channel
{
    std::vector<float> values; // descriptors G to G + C - 1
    bool pairLinked = false;   // written for even channels only
    std::string cabinetPath;
};

struct Layout
{
    int version = kCurrentVersion;
    std::vector<float> globals;    // G values; their count is the header's from 0x30300 on
    int channelValueCount = 70;    // C, for the header; each channel writes its own values
    std::vector<Channel> channels; // their number is the stored channel count
    bool powerAmpLinked = false;
    int guiSize = 1;
    std::string presetName;
    bool typeFilters[3] = {true, true, true};
    bool locationFilters[2] = {true, true};
    std::string searchText;
    std::string trailer; // the trailer's bytes, its zero byte included
};

inline bool hasValueCounts (int version)
{
    return version >= 0x30300;
}
inline bool hasChannelBlocks (int version)
{
    return version > 0x20016;
}
inline bool hasPresetName (int version)
{
    return version > 0x30001;
}
inline bool hasFilters (int version)
{
    return version > 0x30210;
}

// The header and the channel blocks.
inline Bytes writeUpToChannels (const Layout& layout)
{
    Bytes b;
    b.i32 (layout.version).i32 ((int32_t)layout.channels.size());
    if (hasValueCounts (layout.version))
        b.i32 ((int32_t)layout.globals.size()).i32 (layout.channelValueCount);
    for (float g : layout.globals)
        b.f32 (g);
    b.flag (layout.powerAmpLinked);
    if (!hasChannelBlocks (layout.version))
        return b;
    for (size_t c = 0; c < layout.channels.size(); ++c)
    {
        const auto& channel = layout.channels[c];
        for (float v : channel.values)
            b.f32 (v);
        if (c % 2 == 0)
            b.flag (channel.pairLinked);
        b.text (channel.cabinetPath);
    }
    return b;
}

// The whole chunk, with the fields of its version.
inline Bytes write (const Layout& layout)
{
    Bytes b = writeUpToChannels (layout);
    if (!hasChannelBlocks (layout.version))
        return b;
    b.i32 (layout.guiSize);
    if (!hasPresetName (layout.version))
        return b;
    b.text (layout.presetName);
    if (!hasFilters (layout.version))
        return b;
    for (bool f : layout.typeFilters)
        b.flag (f);
    for (bool f : layout.locationFilters)
        b.flag (f);
    b.text (layout.searchText);
    b.raw (layout.trailer);
    return b;
}

// A layout of the version with numChannels channels whose values are all
// value; globals and value counts as the version implies.
inline Layout plainLayout (int version, int numChannels, float value)
{
    Layout layout;
    layout.version = version;
    const bool counts = hasValueCounts (version);
    layout.globals.assign (counts ? 3 : 2, value);
    if (counts)
        layout.globals[2] = 0.0f; // the full simulation
    layout.channelValueCount = counts ? 70 : 38;
    layout.channels.resize ((size_t)numChannels);
    for (auto& channel : layout.channels)
        channel.values.assign ((size_t)layout.channelValueCount, value);
    return layout;
}
} // namespace statechunkwriter
