/*
 * Checks the shared helpers one group at a time: SSE level and float buffers, denormal flushing,
 * hex and UTF-8 decoding, XOR with a cycling key, version comparison, and the holder of an RSA
 * key. Most groups run a table of inputs and expected results through one helper. The SSE level
 * and the plug-in version are globals that the helpers read, so tests change them through scoped
 * guards that put the old values back; without that, the outcome of one test would depend on which
 * ran before it. The buffer tests run once for each SSE level, 0 to 2.
 */
#include "core/SharedHelpers.h"

#include "support/ScopedSseLevel.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Sets the plug-in's own version for one test and restores it afterwards.
class ScopedPluginVersion
{
public:
    // The initialiser list runs before the body, so the members hold the old version by the time
    // the globals are overwritten.
    ScopedPluginVersion (int major, int minor, int patch)
        : miMajor (giVersionMajor), miMinor (giVersionMinor), miPatch (giVersionPatch)
    {
        giVersionMajor = major;
        giVersionMinor = minor;
        giVersionPatch = patch;
    }

    // Runs on an early return from a failed ASSERT too. OwnVersionStartsFromTheVersionText reads
    // the same globals and needs them back at their starting values.
    ~ScopedPluginVersion()
    {
        giVersionMajor = miMajor;
        giVersionMinor = miMinor;
        giVersionPatch = miPatch;
    }

private:
    int miMajor, miMinor, miPatch;
};

// Null counts as aligned, since 0 % 16 is 0, so a caller must check separately that it got memory.
bool isAligned16 (const void* p)
{
    return reinterpret_cast<std::uintptr_t> (p) % 16 == 0;
}

// Compares values, not bits: -0.0f passes as zero and a NaN fails. A count of zero or less gives
// true without reading p.
bool allZero (const float* p, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] != 0.0f)
            return false;

    return true;
}

// Lower-case hexadecimal of bytes XORed with key, written independently of
// the helpers under test.
juce::String scramble (const std::string& plain, const std::string& key)
{
    static const char digits[] = "0123456789abcdef";
    juce::String hex;

    // The key must not be empty, as its length is the divisor. For example 'x' (0x78) under 'K'
    // (0x4B) gives 0x33, written as "33".
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // The cast keeps bytes from 0x80 up positive; with a signed char, b >> 4 could otherwise
        // be a negative index into digits.
        const auto b = (unsigned char)(plain[i] ^ key[i % key.size()]);
        hex << digits[b >> 4] << digits[b & 15];
    }

    return hex;
}

// Goes by the string's length, so zero bytes inside it are kept.
std::vector<std::uint8_t> bytesOf (const std::string& s)
{
    return std::vector<std::uint8_t> (s.begin(), s.end());
}

//==============================================================================
TEST (SharedHelpersSse, LevelComesFromTheProcessorFeatures)
{
    const int expected = juce::SystemStats::hasSSE2() ? 2 : (juce::SystemStats::hasSSE() ? 1 : 0);
    EXPECT_EQ (getSseLevel(), expected);
    EXPECT_EQ (giSseLevel, expected);

#if defined(__x86_64__)
    // SSE2 is part of the x86-64 baseline, so no 64-bit Intel-type processor may report less than
    // 2.
    EXPECT_EQ (getSseLevel(), 2);
#endif

    {
        // The inner block ends the guard's life before the last check, which then shows that the
        // detected level came back.
        ScopedSseLevel plain (0);
        EXPECT_EQ (giSseLevel, 0);
    }

    EXPECT_EQ (giSseLevel, expected);
}

TEST (SharedHelpersLog2, CountsTheHalvingsOfAPowerOfTwo)
{
    // 1 << 30 is the largest power of two an int can hold. 2048 is halved eleven times before it
    // reaches 1.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {4, 2}, {2048, 11}, {8192, 13}, {65536, 16}, {1 << 30, 30}};

    for (auto [n, expected] : cases)
        EXPECT_EQ (log2OfPowerOfTwo (n), expected) << n;

    // Not powers of two and not positive: finishes, never loops.
    EXPECT_EQ (log2OfPowerOfTwo (3), 1);
    // Zero and negative numbers have no logarithm; the helper answers 0 for them, while 3 above is
    // rounded down to 1.
    EXPECT_EQ (log2OfPowerOfTwo (0), 0);
    EXPECT_EQ (log2OfPowerOfTwo (-8), 0);
}

//==============================================================================
class SharedHelpersFloatBuffer : public ::testing::TestWithParam<int>
{
protected:
    // Built before the test body and destroyed after it, so allocation and release within one test
    // see the same level.
    ScopedSseLevel mSseLevel{GetParam()};
};

TEST_P (SharedHelpersFloatBuffer, EngineBuffersAreZeroedAndAlignedWhenSseIsOn)
{
    float* buffer = nullptr;

    // The one pointer is passed in again on each pass with no free between. Counts such as 3 and
    // 1023 leave a remainder after groups of four floats, and 17 after 4096 covers a request that
    // shrinks.
    for (int count : {1, 3, 4, 1023, 4096, 17})
    {
        // ASSERT rather than EXPECT, because the lines below read and write through the pointer.
        ASSERT_TRUE (allocFloatBuffer (buffer, count));
        ASSERT_NE (buffer, nullptr);
        EXPECT_TRUE (allZero (buffer, count)) << count;

        // At level 0 allocFloatBuffer owes no particular alignment, so none is asked for.
        if (giSseLevel != 0)
        {
            EXPECT_TRUE (isAligned16 (buffer)) << count;
        }

        // Dirty it all, so the next allocation must zero afresh.
        for (int i = 0; i < count; ++i)
            buffer[i] = 1.0f;
    }

    freeFloatBuffer (buffer);
    EXPECT_EQ (buffer, nullptr);
}

// allocAlignedFloats must give 16-byte alignment at level 0 as well, where allocFloatBuffer need
// not.
TEST_P (SharedHelpersFloatBuffer, AlignedBuffersAreAlignedWhateverTheLevel)
{
    float* buffer = nullptr;

    for (int count : {1, 5, 2048})
    {
        ASSERT_TRUE (allocAlignedFloats (buffer, count));
        EXPECT_TRUE (isAligned16 (buffer));
        EXPECT_TRUE (allZero (buffer, count));
        // Touches the last element, so an array that came out too short can show up under a memory
        // checker.
        buffer[count - 1] = 2.0f;
    }

    freeFloatBuffer (buffer);
    EXPECT_EQ (buffer, nullptr);
}

TEST_P (SharedHelpersFloatBuffer, PlainBuffersAreZeroedOnlyOnRequest)
{
    float* buffer = nullptr;
    ASSERT_TRUE (allocFloats (buffer, 256, true));
    EXPECT_TRUE (allZero (buffer, 256));

    // Without the flag the contents are unspecified, so they are not read before being written;
    // element 511 is the last of the 512.
    ASSERT_TRUE (allocFloats (buffer, 512, false));
    ASSERT_NE (buffer, nullptr);
    buffer[511] = 3.0f;
    EXPECT_EQ (buffer[511], 3.0f);

    // The by-value release leaves the owner's pointer as it was.
    const float* copy = buffer;
    // The const pointer is what selects the by-value form. The same call on buffer itself would
    // set it to null.
    freeFloatBuffer (copy);
    // It still holds the address just released, so it is cleared by hand; used again, it would
    // point at freed memory.
    buffer = nullptr;
}

TEST_P (SharedHelpersFloatBuffer, EmptyRequestsReleaseTheOldArrayAndLeaveNull)
{
    float* buffer = nullptr;
    ASSERT_TRUE (allocFloatBuffer (buffer, 64));

    // False means there is no array to use, and the pointer that held 64 floats must not keep its
    // old address.
    EXPECT_FALSE (allocFloatBuffer (buffer, 0));
    EXPECT_EQ (buffer, nullptr);

    // The pointer is already null here, so this covers a negative count together with nothing to
    // release.
    EXPECT_FALSE (allocAlignedFloats (buffer, -5));
    EXPECT_EQ (buffer, nullptr);

    // Releasing nothing is harmless.
    freeFloatBuffer (buffer);
    EXPECT_EQ (buffer, nullptr);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ;
// level 2 becomes "Sse2".
std::string sseLevelName (const ::testing::TestParamInfo<int>& level)
{
    return "Sse" + std::to_string (level.param);
}

INSTANTIATE_TEST_SUITE_P (SharedHelpersSseLevels, SharedHelpersFloatBuffer, ::testing::Values (0, 1, 2), sseLevelName);

// Each buffer is released under the opposite level to the one it was allocated under. The release
// must therefore tell from the buffer itself how it was allocated: going by the current level
// would give one kind of memory to the other kind's deallocator.
TEST (SharedHelpersFloatBufferLevels, BufferOutlivingALevelChangeIsReleasedSafely)
{
    float* aligned = nullptr;
    float* plain = nullptr;

    {
        ScopedSseLevel sse (2);
        ASSERT_TRUE (allocFloatBuffer (aligned, 100));
    }

    {
        ScopedSseLevel none (0);
        ASSERT_TRUE (allocFloatBuffer (plain, 100));
        freeFloatBuffer (aligned);
    }

    {
        ScopedSseLevel sse (2);
        freeFloatBuffer (plain);
    }

    EXPECT_EQ (aligned, nullptr);
    EXPECT_EQ (plain, nullptr);
}

//==============================================================================
TEST (SharedHelpersFlush, DenormalFlushZeroesOnlyTinyNonZeroValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float in;
        float out;
    };

    // The limit is 1.0e-12 in magnitude and is itself flushed, while 2.0e-12 stays. So values far
    // above the true subnormals go too, such as the smallest normal float, about 1.2e-38.
    const Case cases[] = {
        {2.0e-12f, 2.0e-12f},
        {5.0e-13f, 0.0f},
        {-1.0e-12f, 0.0f},
        {1.0e-12f, 0.0f},
        {std::numeric_limits<float>::denorm_min(), 0.0f},
        {std::numeric_limits<float>::min(), 0.0f},
        {1.0f, 1.0f},
        {-3.5f, -3.5f},
        {inf, inf},
        {0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        // The helper changes its argument in place, so it gets a copy of the const table entry.
        float x = c.in;
        flushDenormal (x);
        EXPECT_EQ (x, c.out) << c.in;
    }

    // Kept out of the table because a NaN is unequal even to itself, and EXPECT_EQ would fail on
    // the right result.
    float x = nan;
    flushDenormal (x);
    EXPECT_TRUE (std::isnan (x));
}

TEST (SharedHelpersFlush, DenormalOrNanFlushZeroesSubnormalsAndNan)
{
    const float smallestNormal = std::numeric_limits<float>::min();

    struct Case
    {
        float in;
        float out;
    };

    // The limit here is the smallest normal float, itself included: it becomes 0 and the next
    // float above it stays. 5.0e-13 also stays, though flushDenormal would zero it. NaN of either
    // sign becomes 0, but infinity is kept.
    const Case cases[] = {
        {std::numeric_limits<float>::denorm_min(), 0.0f},
        {-smallestNormal / 4.0f, 0.0f},
        {smallestNormal, 0.0f},
        {-smallestNormal, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {-std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::nextafter (smallestNormal, 1.0f), std::nextafter (smallestNormal, 1.0f)},
        {1.0e-30f, 1.0e-30f},
        {5.0e-13f, 5.0e-13f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
        {-0.25f, -0.25f},
    };

    for (const auto& c : cases)
    {
        float x = c.in;
        flushDenormalOrNan (x);
        EXPECT_EQ (x, c.out) << c.in;
    }
}

//==============================================================================
TEST (SharedHelpersHex, DecodesPairsOfDigitsBothFromStringsAndCharacters)
{
    struct Case
    {
        const char* hex;
        std::vector<std::uint8_t> bytes;
    };

    // Pairs are fixed by position, and a non-digit does not shift the ones after it: "0x41" splits
    // into "0x" and "41", giving 0x00 and 0x41. A pair without digits still writes a byte.
    const Case cases[] = {
        {"4a0F", {0x4A, 0x0F}},
        {"abc", {0xAB, 0x0C}}, // odd length: the last digit alone
        {"FF00ff", {0xFF, 0x00, 0xFF}},
        {"", {}},
        {"zz", {0x00}}, // no digits in the pair
        {"g5", {0x05}}, // a non-digit is skipped inside its pair
        {"5g", {0x05}},
        {"0x41", {0x00, 0x41}},
        {"9", {0x09}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hex);
        const int length = (int)std::strlen (c.hex);
        // Rounded up, since a last single digit takes a byte of its own: three digits need (3 + 1)
        // / 2 = 2 bytes. The next check holds the table to the same rule.
        const size_t expectedSize = (size_t)(length + 1) / 2;
        ASSERT_EQ (c.bytes.size(), expectedSize);

        // A sentinel after the bytes the caller must provide shows any overrun.
        std::vector<std::uint8_t> fromString (expectedSize + 1, 0xEE);
        hexToBytes (juce::String (c.hex), fromString.data());

        std::vector<std::uint8_t> fromChars (expectedSize + 1, 0xEE);
        hexToBytes (c.hex, length, fromChars.data());

        EXPECT_EQ (std::vector<std::uint8_t> (fromString.begin(), fromString.end() - 1), c.bytes);
        EXPECT_EQ (std::vector<std::uint8_t> (fromChars.begin(), fromChars.end() - 1), c.bytes);
        EXPECT_EQ (fromString.back(), 0xEE);
        EXPECT_EQ (fromChars.back(), 0xEE);
    }
}

TEST (SharedHelpersHex, BytesReadAsUtf8UpToTheFirstZero)
{
    struct Case
    {
        std::string bytes;
        int length;
        const char* text;
    };

    // The text with a zero inside is built with an explicit length, as a plain literal would stop
    // at that zero. A negative length reads as empty, and length counts bytes: the last entry is
    // five bytes but four characters.
    const Case cases[] = {
        {"abc", 3, "abc"}, {std::string ("abc\0def", 7), 7, "abc"}, {"abcdef", 2, "ab"}, {"", 0, ""},
        {"abc", -1, ""},   {"caf\xc3\xa9", 5, "caf\xc3\xa9"},
    };

    for (const auto& c : cases)
    {
        const auto bytes = bytesOf (c.bytes);
        EXPECT_EQ (stringFromBytes (bytes.data(), c.length), juce::String::fromUTF8 (c.text)) << c.text;
    }

    // A null pointer gives an empty string even with a positive length.
    EXPECT_EQ (stringFromBytes (nullptr, 4), juce::String());

    // A multi-byte sequence cut off by the length is not decoded past it.
    const std::uint8_t cut[] = {'a', 0xC3, 0xA9};
    // Only the start is compared, which leaves open what the lone lead byte 0xC3 turns into.
    EXPECT_TRUE (stringFromBytes (cut, 2).startsWith ("a"));
}

TEST (SharedHelpersText, OnlyWellFormedUtf8IsTakenAsUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool wellFormed;
        const char* fileText; // as textFromFileBytes reads it, in UTF-8
        const char* repaired; // as textFromUtf8Bytes reads it, in UTF-8
    };
    // Malformed bytes are read in two ways. As file text each byte becomes one character, mostly
    // as in Windows-1252: 0xC0 0x80 gives a capital A with grave and a euro sign, while 0x81 and
    // 0x90 give U+0007. As repaired UTF-8 each bad byte becomes one U+FFFD, so an overlong
    // three-byte sequence gives three. Bytes after a zero do not count: the 0xFF there leaves the
    // text well formed.
    const Case cases[] = {
        {"ascii", "Cab 1", true, "Cab 1", "Cab 1"},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", true,
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8"},
        {"ends at a zero", std::string ("ab\0\xff", 4), true, "ab", "ab"},
        {"overlong zero", "a\xc0\x80z", false, "a\xc3\x80\xe2\x82\xacz", "a\xef\xbf\xbd\xef\xbf\xbdz"},
        {"overlong three bytes", "\xe0\x80\x80N", false, "\xc3\xa0\xe2\x82\xac\xe2\x82\xacN",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdN"},
        {"overlong letter", "\xc1\x81", false, "\xc3\x81\x07", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate", "\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xe2\x82\xac", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, "\xc3\xb4\x07\xe2\x82\xac\xe2\x82\xac",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut short", "x\xe2\x82", false, "x\xc3\xa2\xe2\x80\x9a", "x\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Exactly sized copies, so that a read past the end shows under the
        // address sanitizer.
        const std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        EXPECT_EQ (isWellFormedUtf8 (exact.data(), exact.size()), c.wellFormed);

        const auto fileText = textFromFileBytes (exact.data(), exact.size());
        const auto repaired = textFromUtf8Bytes (exact.data(), exact.size());
        EXPECT_EQ (fileText, juce::String::fromUTF8 (c.fileText));
        EXPECT_EQ (repaired, juce::String::fromUTF8 (c.repaired));
        // The framework's copies of the texts stay within their bounds.
        EXPECT_EQ (fileText.substring (1), juce::String::fromUTF8 (c.fileText).substring (1));
        EXPECT_EQ (repaired.substring (1), juce::String::fromUTF8 (c.repaired).substring (1));
    }

    // Byte-order marks: UTF-8's is skipped, UTF-16 is decoded.
    const std::vector<char> utf8 = {'\xef', '\xbb', '\xbf', 'h', '\xc3', '\xa9'};
    EXPECT_EQ (textFromFileBytes (utf8.data(), utf8.size()), juce::String::fromUTF8 ("h\xc3\xa9"));
    // 0xFF 0xFE marks little-endian order, so the low byte of each pair comes first: 0xE9 0x00 is
    // U+00E9.
    const std::vector<char> utf16 = {'\xff', '\xfe', 'h', 0, '\xe9', 0};
    EXPECT_EQ (textFromFileBytes (utf16.data(), utf16.size()), juce::String::fromUTF8 ("h\xc3\xa9"));
    EXPECT_EQ (textFromFileBytes (nullptr, 3), juce::String());
    EXPECT_TRUE (isWellFormedUtf8 (nullptr, 0));
}

TEST (SharedHelpersHex, DecodeAndXorRecoversTheScrambledText)
{
    const std::string key = "Kq7_zR2mP9xw";

    const std::string plains[] = {"user@example.com", "x", "p@ss word with blanks inside", "caf\xc3\xa9 au lait"};

    // All the texts but "x" are longer than the twelve-byte key, so the key has to start over
    // within them.
    for (const auto& plain : plains)
    {
        SCOPED_TRACE (plain);
        const juce::String hex = scramble (plain, key);
        EXPECT_EQ (hexDecodeAndXor (hex, key), juce::String::fromUTF8 (plain.c_str()));
        EXPECT_EQ (hexDecodeAndXor (hex.toUpperCase(), key), juce::String::fromUTF8 (plain.c_str()));

        // A trailing odd digit is dropped.
        EXPECT_EQ (hexDecodeAndXor (hex + "7", key), juce::String::fromUTF8 (plain.c_str()));
    }
}

TEST (SharedHelpersHex, DecodeAndXorEndsAtZeroAndTrimsBlanks)
{
    const std::string key = "abc";

    EXPECT_EQ (hexDecodeAndXor ("", key), juce::String());
    // An odd digit is dropped here, so one digit alone leaves nothing. hexToBytes differs: there
    // it makes a byte.
    EXPECT_EQ (hexDecodeAndXor ("7", key), juce::String());
    // The zero is looked for after the XOR, in the decoded text, not in the scrambled bytes.
    EXPECT_EQ (hexDecodeAndXor (scramble (std::string ("ab\0cd", 5), key), key), "ab");
    EXPECT_EQ (hexDecodeAndXor (scramble ("  padded text \t", key), key), "padded text");
    EXPECT_EQ (hexDecodeAndXor (scramble ("   ", key), key), juce::String());

    // Without a key the decoded bytes come back as they are.
    EXPECT_EQ (hexDecodeAndXor ("48690a", ""), "Hi");
}

//==============================================================================
TEST (SharedHelpersXor, ByteFormCyclesTheKeyAndUndoesItself)
{
    std::vector<std::uint8_t> data{0x01, 0x02, 0x03, 0x04, 0x05};
    const std::uint8_t key[] = {0xFF, 0x0F};

    // The two key bytes alternate: 0x01 ^ 0xFF is 0xFE, 0x02 ^ 0x0F is 0x0D, then 0x03 meets 0xFF
    // again and gives 0xFC.
    xorWithKey (data.data(), (int)data.size(), key, 2);
    EXPECT_EQ (data, (std::vector<std::uint8_t>{0xFE, 0x0D, 0xFC, 0x0B, 0xFA}));

    xorWithKey (data.data(), (int)data.size(), key, 2);
    EXPECT_EQ (data, (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05}));

    // A key longer than the data uses only its first bytes; an empty key changes nothing.
    const std::uint8_t longKey[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The length covers two bytes only: 1 ^ 1 and 2 ^ 2 become 0, and the third byte keeps its
    // value.
    xorWithKey (data.data(), 2, longKey, 8);
    EXPECT_EQ (data, (std::vector<std::uint8_t>{0x00, 0x00, 0x03, 0x04, 0x05}));

    xorWithKey (data.data(), (int)data.size(), key, 0);
    // A null key changes nothing even when its length says 2.
    xorWithKey (data.data(), (int)data.size(), nullptr, 2);
    EXPECT_EQ (data, (std::vector<std::uint8_t>{0x00, 0x00, 0x03, 0x04, 0x05}));
}

TEST (SharedHelpersXor, BlockFormMatchesTheByteForm)
{
    const std::string text = "<UsersInfo><UserForm Login=\"someone\"/></UsersInfo>";
    const juce::String key = "0f3a9c2b7d1e4f60a5b8c9d0e1f2a3b4";

    juce::MemoryBlock block (text.data(), text.size());
    xorWithKey (block, key);

    auto expected = bytesOf (text);
    // The key serves as its 32 characters, not as the 16 bytes its hex digits would decode to. The
    // text is 50 bytes, so the key starts over after the 32nd.
    xorWithKey (expected.data(), (int)expected.size(), reinterpret_cast<const std::uint8_t*> (key.toRawUTF8()), 32);

    ASSERT_EQ (block.getSize(), expected.size());
    EXPECT_EQ (std::memcmp (block.getData(), expected.data(), expected.size()), 0);

    xorWithKey (block, key);
    EXPECT_EQ (block.toString(), juce::String (text));

    juce::MemoryBlock unchanged (text.data(), text.size());
    xorWithKey (unchanged, juce::String());
    EXPECT_EQ (unchanged.toString(), juce::String (text));
}

TEST (SharedHelpersXor, TextFormLeavesOtherCopiesOfTheTextAlone)
{
    const juce::String original ("Password1");
    // Copies of a juce::String share one buffer, so changing the bytes in place would alter
    // original and sharedCopy as well.
    juce::String text = original;
    juce::String sharedCopy = text;
    const juce::String key ("key");

    xorWithKey (text, key);
    EXPECT_NE (text, original);
    EXPECT_EQ (sharedCopy, original);

    // Every byte of the text is combined with the key.
    const std::string plain = "Password1";
    const std::string k = "key";

    // Each result is below 0x80 and so is one character of its own: 'P' (0x50) ^ 'k' (0x6B) is
    // 0x3B.
    for (int i = 0; i < (int)plain.size(); ++i)
        EXPECT_EQ ((int)text[i], (int)(unsigned char)(plain[(size_t)i] ^ k[(size_t)i % 3])) << i;

    // No character here equals the key character over it, so no zero cut the text short and a
    // second pass restores it whole.
    xorWithKey (text, key);
    EXPECT_EQ (text, original);

    juce::String untouched ("abc");
    xorWithKey (untouched, juce::String());
    EXPECT_EQ (untouched, "abc");

    // A zero produced by the key ends the text there.
    juce::String collides ("abXd");
    // 'a' ^ 1 is '`' and 'b' ^ 1 is 'c'; 'X' ^ 'X' is 0, which ends the text and loses the 'd'. A
    // second pass could not bring that back.
    xorWithKey (collides, "\x01\x01X\x01");
    EXPECT_EQ (collides, "`c");
}

//==============================================================================
TEST (SharedHelpersVersion, PacksThreeParts)
{
    // Each part takes eight bits, the major highest: 4 * 65536 + 4 * 256 + 4 = 263172. A part
    // therefore has to stay within 0 to 255 to keep out of its neighbour.
    EXPECT_EQ (packVersion (4, 4, 4), 263172);
    EXPECT_EQ (packVersion (4, 4, 4), 0x040404);
    EXPECT_EQ (packVersion (1, 2, 3), 0x010203);
    EXPECT_EQ (packVersion (0, 0, 0), 0);
    EXPECT_EQ (packVersion (10, 0, 255), 0x0A00FF);
}

TEST (SharedHelpersVersion, OwnVersionStartsFromTheVersionText)
{
    // The text and the three numbers are separate globals, so a change of version has to update
    // all four, and this test with them.
    EXPECT_STREQ (gsVersionText, "4.4.4");
    EXPECT_EQ (giVersionMajor, 4);
    EXPECT_EQ (giVersionMinor, 4);
    EXPECT_EQ (giVersionPatch, 4);
}

TEST (SharedHelpersVersion, NewerVersionsCompareAsNumbersOverThreeParts)
{
    // Pins the own version, so the table below stays valid when the plug-in's version moves on.
    ScopedPluginVersion version (4, 4, 4);

    struct Case
    {
        const char* text;
        bool newer;
    };

    // The first part that differs decides: 4.5.0 is newer despite its smaller patch, and 3.99.99
    // is older despite its larger minor. "4..5" reads as 4.0.5 and so is older than 4.4.4.
    const Case cases[] = {
        {"4.4.5", true},
        {"4.5.0", true},
        {"5", false},     // one part
        {"5.0", false},   // two parts
        {"4.4.4", false}, // equal is not newer
        {"4.3.9", false},
        {"3.9.9", false},
        {"3.99.99", false}, // a smaller major never is
        {"4.4.10", true},
        {"10.0.0", true},   // numbers, not texts
        {"4.4.4.1", false}, // only three parts count
        {"4.4.5.0", true},
        {"", false},
        {"4..5", false}, // an empty part reads 0
        {"4.4.", false},
        {"..", false},
        {" 4. 4. 5", true},  // leading blanks skipped
        {"4.4.5beta", true}, // digits up to the first other character
        {"+4.4.5", true},
        {"-5.9.9", false},
        {"v5.0.0", false},            // no digits reads 0
        {"4.4.99999999999999", true}, // too large to read still counts as large
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.text), c.newer) << c.text;
}

TEST (SharedHelpersVersion, NewerVersionComparesWithTheCurrentOwnVersion)
{
    // A two-digit major tells numbers from text: "9.9.9" would sort after "10.2.3" as text, yet is
    // older. "4.4.5" would count as newer if the comparison used the starting version instead of
    // the current one.
    ScopedPluginVersion version (10, 2, 3);

    EXPECT_TRUE (isNewerVersion ("10.2.4"));
    EXPECT_TRUE (isNewerVersion ("10.3.0"));
    EXPECT_TRUE (isNewerVersion ("11.0.0"));
    EXPECT_FALSE (isNewerVersion ("10.2.3"));
    EXPECT_FALSE (isNewerVersion ("9.9.9"));
    EXPECT_FALSE (isNewerVersion ("4.4.5"));
}

//==============================================================================
TEST (SharedHelpersRsaKey, FreeReleasesTheKeyOnceAndLeavesTheHolderEmpty)
{
    EVP_PKEY* key = EVP_RSA_gen (1024);
    ASSERT_NE (key, nullptr);

    // Keep a reference of our own so the key can be inspected after the holder frees its own.
    ASSERT_EQ (EVP_PKEY_up_ref (key), 1);

    // The holder takes over one of the two references; the other stays with the test.
    RsaKeyHolder holder (key);
    EXPECT_EQ (holder.get(), key);

    holder.free();
    EXPECT_EQ (holder.get(), nullptr);
    // Reading the key after the holder let go is valid only because of the extra reference taken
    // above.
    EXPECT_EQ (EVP_PKEY_get_bits (key), 1024);

    // A second free, and a free of an empty holder, do nothing.
    holder.free();
    RsaKeyHolder empty;
    empty.free();
    EXPECT_EQ (empty.get(), nullptr);

    // Gives back the test's own reference, the last one, which destroys the key.
    EVP_PKEY_free (key);
}

TEST (SharedHelpersRsaKey, ResetReplacesAndDestructionFreesTheKey)
{
    EVP_PKEY* first = EVP_RSA_gen (1024);
    EVP_PKEY* second = EVP_RSA_gen (1024);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // From here the holder owns what it is given, so the test frees neither key itself.
    RsaKeyHolder holder (first);
    // The first key is released by this call, so the pointer first must not be used afterwards.
    holder.reset (second);
    EXPECT_EQ (holder.get(), second);

    holder.reset (second); // same key: kept, not freed
    // Had the reset freed its old key before storing the same one, this would read a key already
    // freed.
    EXPECT_EQ (EVP_PKEY_get_bits (holder.get()), 1024);
}
} // namespace
