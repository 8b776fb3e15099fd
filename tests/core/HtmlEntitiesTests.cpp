// Decoding of HTML character references: named, decimal and hexadecimal
// references, text that only looks like one, references the input cuts off,
// the UTF-8 forms of the code points, and input built to grow the decoder.
#include "support/AllocationGuard.h"

#include "core/HtmlEntities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The bytes of a text, to compare UTF-8 exactly.
std::string bytesOf (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::string decodedByStream (const std::string& input)
{
    juce::MemoryInputStream in (input.data(), input.size(), false);
    juce::MemoryOutputStream out;
    decodeHtmlEntities (in, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// An output that keeps nothing, so that only the decoder's own memory counts.
class DiscardingStream : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return mWritten; }
    bool write (const void*, size_t numBytes) override
    {
        mWritten += (juce::int64)numBytes;
        return true;
    }

    juce::int64 mWritten = 0;
};

struct DecodeCase
{
    const char* input;
    const char* expected; // UTF-8 bytes
};

const DecodeCase kDecodeCases[] = {
    // The same character three ways.
    {"caf&eacute;", "caf\xC3\xA9"},
    {"caf&#233;", "caf\xC3\xA9"},
    {"caf&#xE9;", "caf\xC3\xA9"},
    {"caf&#Xe9;", "caf\xC3\xA9"},
    {"&#00065;", "A"},
    // One pass: a decoded ampersand starts nothing.
    {"&amp;lt;", "&lt;"},
    {"&&amp;", "&&"},
    {"&amp;&amp;", "&&"},
    // Names are matched exactly; unknown ones stay as written.
    {"&AMP;", "&AMP;"},
    {"&ang;", "&ang;"},
    {"&apos;", "&apos;"},
    {"&eacute", "&eacute"},
    {"&eacute &", "&eacute &"},
    {"&eacute&amp;", "&eacute&"},
    {"&a b", "&a b"},
    {"AT&T rocks", "AT&T rocks"},
    {"&1;", "&1;"},
    {"& ;", "& ;"},
    // Names from every set, the longest included; one letter more is no name.
    {"&nbsp;&yuml;&fnof;&Omega;&piv;&alefsym;&hArr;&sdot;&diams;", "\xC2\xA0\xC3\xBF\xC6\x92\xCE\xA9\xCF\x96"
                                                                   "\xE2\x84\xB5\xE2\x87\x94\xE2\x8B\x85\xE2\x99\xA6"},
    {"&quot;&lt;&gt;&OElig;&tilde;&zwj;&permil;&euro;", "\"<>\xC5\x92\xCB\x9C\xE2\x80\x8D\xE2\x80\xB0\xE2\x82\xAC"},
    {"&thetasym;", "\xCF\x91"},
    {"&thetasymx;", "&thetasymx;"},
    {"&thetasymxyz tail", "&thetasymxyz tail"},
    // An unfinished reference by number is dropped; the byte that ended it stays.
    {"&#65x", "x"},
    {"&#;", ";"},
    {"&#-1;", "-1;"},
    {"&#x41g;", "g;"},
    {"&#xg", "g"},
    {"&#65&amp;", "&"},
    // The input ends inside a reference.
    {"end &", "end &"},
    {"end &am", "end &am"},
    {"end &#12", "end "},
    {"end &#x", "end "},
    // The UTF-8 lengths at their limits.
    {"&#x7F;&#x80;&#x7FF;&#x800;&#xFFFF;&#x10000;&#x10FFFF;",
     "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    // Numbers that name no character give the replacement character: beyond
    // U+10FFFF (however many digits), a surrogate, or 0, which would end the text.
    {"&#x110000;", "\xEF\xBF\xBD"},
    {"&#99999999999999999999999999;", "\xEF\xBF\xBD"},
    {"&#xD800;", "\xEF\xBF\xBD"},
    {"&#0;|&#x;", "\xEF\xBF\xBD|\xEF\xBF\xBD"},
    // Other text passes untouched.
    {"", ""},
    {"no references", "no references"},
    {"\xC3\xBC & \xE2\x82\xAC", "\xC3\xBC & \xE2\x82\xAC"},
};

TEST (HtmlEntities, DecodesReferencesAndLeavesEverythingElseAsWritten)
{
    for (const auto& c : kDecodeCases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (bytesOf (decodeHtmlEntities (juce::String::fromUTF8 (c.input))), c.expected);
        EXPECT_EQ (decodedByStream (c.input), c.expected);
    }
}

TEST (HtmlEntities, TheEmojiReferenceGivesFourUtf8Bytes)
{
    const auto decoded = decodeHtmlEntities ("&#128512;");
    EXPECT_EQ (bytesOf (decoded), "\xF0\x9F\x98\x80");
    EXPECT_EQ (decoded.length(), 1);
    EXPECT_EQ (decoded[0], (juce::juce_wchar)0x1F600);

    juce::MemoryOutputStream out;
    appendUtf8 (out, 0x1F600);
    appendUtf8 (out, 0x110000);
    EXPECT_EQ (std::string (static_cast<const char*> (out.getData()), out.getDataSize()),
               "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

// A reference across the stream's read chunks, and references kept long on
// purpose: the decoder allocates nothing for them, and writes the text
// through. Malformed UTF-8 does not survive the text form.
TEST (HtmlEntities, HostileReferencesNeitherGrowTheDecoderNorChangeTheText)
{
    decodeHtmlEntities ("&amp;"); // the table, built on first use

    const std::string longName = "&" + std::string (1 << 20, 'q') + ";";
    const std::string longNumber = "&#" + std::string (1 << 20, '9') + ";";
    const std::string acrossChunks = std::string (4093, 'a') + "&eacute;";
    DiscardingStream sink;
    {
        AllocationGuard guard;
        for (const auto* input : {&longName, &longNumber, &acrossChunks})
        {
            juce::MemoryInputStream in (input->data(), input->size(), false);
            decodeHtmlEntities (in, sink);
        }
        EXPECT_EQ (guard.getNumAllocations(), 0);
        EXPECT_EQ (sink.mWritten, (juce::int64) (longName.size() + 3 + 4093 + 2));
    }

    // Malformed UTF-8 around a reference reads back as replacement
    // characters, never as a sequence that runs past the text.
    const char malformed[] = "\xC3&amp;\xF0\x9F";
    const juce::String text (juce::CharPointer_UTF8 (malformed),
                             juce::CharPointer_UTF8 (malformed + sizeof (malformed) - 1));
    EXPECT_EQ (bytesOf (decodeHtmlEntities (text)), "\xEF\xBF\xBD&\xEF\xBF\xBD\xEF\xBF\xBD");

    EXPECT_EQ (decodedByStream (longName), longName);
    EXPECT_EQ (decodedByStream (longNumber), "\xEF\xBF\xBD");
    EXPECT_EQ (decodedByStream (acrossChunks), std::string (4093, 'a') + "\xC3\xA9");
}
} // namespace
