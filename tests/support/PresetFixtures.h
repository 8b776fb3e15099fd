// Writers of the older binary preset files, laid out field by field the way
// the files are, so that tests and fuzz seeds build them instead of storing blobs.
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <map>
#include <vector>

namespace presetfixtures
{
constexpr int kBlockSize = 1322;

// One instance of a binary .vdr file: fields by code (1322-byte block
// layout), the cabinet name at code 16 and the impulse path at byte 310.
struct BinaryInstance
{
    std::map<int, int> fields;
    juce::String name;
    juce::String path;
};

inline std::vector<juce::uint8> blockOf (const BinaryInstance& instance)
{
    std::vector<juce::uint8> block ((size_t)kBlockSize, 0xff);
    for (const auto& [code, value] : instance.fields)
        block[(size_t)code] = (juce::uint8)value;
    const auto name = instance.name.toStdString();
    for (size_t i = 0; i < 256; ++i)
        block[16 + i] = i < name.size() ? (juce::uint8)name[i] : 0;
    const auto path = instance.path.toStdString();
    for (size_t i = 0; i < 1000; ++i)
        block[310 + i] = i < path.size() ? (juce::uint8)path[i] : 0;
    return block;
}

// Kind 1: product, kind, head byte 0, codes 10..15, a 32-byte name and codes 272..375.
inline juce::MemoryBlock binaryVdrKind1 (int product, const BinaryInstance& instance)
{
    const auto block = blockOf (instance);
    juce::MemoryBlock out;
    auto put = [&out] (juce::uint8 b) { out.append (&b, 1); };
    put ((juce::uint8)product);
    put (1);
    put (block[0]);
    for (int b = 10; b < 48; ++b)
        put (block[(size_t)b]);
    for (int b = 272; b < 376; ++b)
        put (block[(size_t)b]);
    return out;
}

// Kind 2: product, kind, head byte 0, bytes 10..1614 of the block, 9 ignored bytes.
inline juce::MemoryBlock binaryVdrKind2 (int product, const BinaryInstance& instance)
{
    const auto block = blockOf (instance);
    juce::MemoryBlock out;
    auto put = [&out] (juce::uint8 b) { out.append (&b, 1); };
    put ((juce::uint8)product);
    put (2);
    put (block[0]);
    for (int b = 10; b < 1615; ++b)
        put (b < kBlockSize ? block[(size_t)b] : 0);
    for (int b = 0; b < 9; ++b)
        put (0);
    return out;
}

// Kind 3: product, kind, the 10-byte head, then every instance's block (the
// head inside the first).
inline juce::MemoryBlock binaryVdrKind3 (int product, std::vector<int> head,
                                         const std::vector<BinaryInstance>& instances)
{
    head.resize (10, 0xff);
    juce::MemoryBlock out;
    auto put = [&out] (juce::uint8 b) { out.append (&b, 1); };
    put ((juce::uint8)product);
    put (3);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        auto block = blockOf (instances[i]);
        if (i == 0)
            for (size_t b = 0; b < 10; ++b)
                block[b] = (juce::uint8)head[b];
        for (auto b : block)
            put (b);
    }
    return out;
}

// The .pvm and .preset files: 32-bit little-endian integers with a 10-byte
// name per instance.
class IntegerFileWriter
{
public:
    IntegerFileWriter& integer (int v)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto b = (juce::uint8) (((unsigned)v >> (8 * i)) & 0xff);
            mData.append (&b, 1);
        }
        return *this;
    }
    IntegerFileWriter& integers (std::initializer_list<int> values)
    {
        for (int v : values)
            integer (v);
        return *this;
    }
    IntegerFileWriter& name (const juce::String& text)
    {
        const auto s = text.toStdString();
        for (size_t i = 0; i < 10; ++i)
        {
            const auto b = (juce::uint8) (i < s.size() ? s[i] : 0);
            mData.append (&b, 1);
        }
        return *this;
    }
    juce::MemoryBlock data() const { return mData; }

private:
    juce::MemoryBlock mData;
};

// The integers of one .pvm instance after its name and two skipped integers,
// in file order, by code (the code of 282/283 is 282; inverted codes hold the
// file's integer as written).
inline const std::vector<int>& pvmInstanceOrder()
{
    static const std::vector<int> order{272, 273, 274, 275, 276, 277, 278, 279, 282, 284, 285, 286, 287,
                                        288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 299, 300, 301,
                                        302, 303, 304, 10,  11,  12,  13,  14,  15,  280, 281};
    return order;
}

// A .pvm file: product, two instances whose integers come from values (by
// code, 0 for the others).
inline juce::MemoryBlock pvmFile (int product, const std::map<int, int>& first, const std::map<int, int>& second)
{
    IntegerFileWriter w;
    w.integers ({product, 0, 0, 5, 0});
    for (const auto* values : {&first, &second})
    {
        w.name ("pvm cab").integers ({0, 0});
        for (int code : pvmInstanceOrder())
        {
            const auto it = values->find (code);
            w.integer (it == values->end() ? 0 : it->second);
        }
    }
    return w.data();
}

// The integers of a .preset file's instance in file order (-1: a skipped one).
inline const std::vector<int>& presetInstanceOrder()
{
    static const std::vector<int> order{272, 273, 274, 275, 276, 278, 279, -1,  290, 291, 293, 294, 295, 296, 297, 298,
                                        302, 303, 299, 300, 304, 277, 282, 289, 292, 284, 285, 286, 287, 288, 280, 281};
    return order;
}

inline juce::MemoryBlock presetFile (const juce::String& name, const std::map<int, int>& values)
{
    IntegerFileWriter w;
    w.name (name).integers ({0, 0});
    for (int code : presetInstanceOrder())
    {
        const auto it = values.find (code);
        w.integer (it == values.end() ? 0 : it->second);
    }
    return w.data();
}
} // namespace presetfixtures
