/*
 * Gathers the low-level helpers other code builds on: processor probes, float buffers, hexadecimal
 * and XOR decoding, version comparison, key ownership and the conversion of raw bytes to text. The
 * allocation functions all go through one internal routine and share one way of releasing. Encoded
 * strings pass from hexadecimal digits to bytes, through the repeating XOR, and then to text. One
 * UTF-8 sequence test serves both the strict check, which rejects malformed input, and the
 * tolerant decoder, which replaces it. The processor level and version numbers are globals set at
 * start-up and read by the functions below.
 */
#include "core/SharedHelpers.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#ifndef VANDREL_VERSION_TEXT
#define VANDREL_VERSION_TEXT "4.4.4"
#endif

namespace
{
// Number `index` (0 = major) of a dotted version text, read as a decimal
// number; 0 when the part is missing. Evaluated at compile time so the
// version globals are set before any static constructor runs.
constexpr int versionPartOf (const char* text, int index)
{
    const char* p = text;

    // Each pass steps over one dot. For "4.12.3" and index 1 the pointer lands on "12.3", and the
    // digit loop below reads 12 and stops at the next dot.
    for (int i = 0; i < index; ++i)
    {
        while (*p != 0 && *p != '.')
            ++p;

        if (*p == 0)
            return 0;

        ++p;
    }

    int value = 0;

    while (*p >= '0' && *p <= '9')
        value = value * 10 + (*p++ - '0');

    return value;
}

// Sixteen bytes is the width of an SSE register, which aligned SSE loads and stores require.
constexpr std::size_t kFloatAlignment = 16;

// Returns -1 for anything that is not a digit, so that callers can tell it from the digit 0.
int hexDigitValue (juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int)(c - '0');

    if (c >= 'a' && c <= 'f')
        return (int)(c - 'a') + 10;

    if (c >= 'A' && c <= 'F')
        return (int)(c - 'A') + 10;

    return -1;
}

// Decodes one pair (or a lone last character) of hexadecimal digits,
// skipping any character that is not a digit.
std::uint8_t decodeHexPair (juce::juce_wchar first, juce::juce_wchar second, bool hasSecond)
{
    // A character that is no digit adds nothing and does not shift the other one: "7g" gives 7,
    // not 0x70, and "g7" gives 7 as well. A lone "A" gives 10.
    unsigned int value = 0;
    const int d0 = hexDigitValue (first);

    if (d0 >= 0)
        value = (unsigned int)d0;

    if (hasSecond)
    {
        const int d1 = hexDigitValue (second);

        if (d1 >= 0)
            value = value * 16 + (unsigned int)d1;
    }

    return (std::uint8_t)value;
}

// Reads a decimal integer the way a version part is read: leading blanks
// skipped, an optional sign, then digits up to the first other character.
// No digits reads 0; values beyond the int range are clamped.
int parseVersionPart (const juce::String& part)
{
    auto p = part.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    juce::int64 value = 0;
    // One more than the largest int, so that -2147483648 can still be reached. Clamping after each
    // digit keeps the value small enough that the next multiplication by ten cannot overflow 64
    // bits, however long the text.
    constexpr juce::int64 kLimit = (juce::int64)std::numeric_limits<int>::max() + 1;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = value * 10 + (juce::int64) (*p - '0');

        if (value > kLimit)
            value = kLimit;

        ++p;
    }

    if (negative)
        return (int)-value;

    return (int)juce::jmin (value, (juce::int64)std::numeric_limits<int>::max());
}

// Releases what the buffer held before anything else, even when the count is not positive, so the
// pointer must be null or come from the C allocator. After a false return it is null.
bool allocate (float*& buffer, int count, bool aligned, bool zero)
{
    freeFloatBuffer (buffer);

    if (count <= 0)
        return false;

    const std::size_t numBytes = (std::size_t)count * sizeof (float);
    void* memory = nullptr;

    if (aligned)
    {
        // aligned_alloc wants a size that is a multiple of the alignment.
        const std::size_t paddedBytes = (numBytes + kFloatAlignment - 1) / kFloatAlignment * kFloatAlignment;
        // Five floats take 20 bytes, which are padded to 32.
        memory = std::aligned_alloc (kFloatAlignment, paddedBytes);

        if (memory != nullptr && zero)
            std::memset (memory, 0, paddedBytes);
    }
    else
    {
        memory = zero ? std::calloc ((std::size_t)count, sizeof (float)) : std::malloc (numBytes);
    }

    buffer = static_cast<float*> (memory);
    return buffer != nullptr;
}
} // namespace

// Both are computed at run time during static initialisation and read as zero before that, unlike
// the version numbers below, which are constants.
int giSseLevel = getSseLevel();
bool gbAvxAvailable = hasAvx();

const char* const gsVersionText = VANDREL_VERSION_TEXT;

int giVersionMajor = versionPartOf (VANDREL_VERSION_TEXT, 0);
int giVersionMinor = versionPartOf (VANDREL_VERSION_TEXT, 1);
int giVersionPatch = versionPartOf (VANDREL_VERSION_TEXT, 2);

int getSseLevel()
{
    // The higher level is asked first, because a processor with SSE2 also reports SSE.
    if (juce::SystemStats::hasSSE2())
        return 2;

    if (juce::SystemStats::hasSSE())
        return 1;

    return 0;
}

bool hasAvx() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // Needed before the query when that may run ahead of the compiler runtime's own constructors;
    // gbAvxAvailable calls this function during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}

// Counts halvings down to 1: 1024 gives 10. Other numbers round down, so 1000 gives 9, and
// anything below 2 gives 0.
int log2OfPowerOfTwo (int n)
{
    int halvings = 0;

    while (n > 1)
    {
        n /= 2;
        ++halvings;
    }

    return halvings;
}

// Aligned and plain arrays both come from the C allocator and are both
// released with free, so a buffer allocated under one giSseLevel and released
// under another is still released correctly.
bool allocFloatBuffer (float*& buffer, int count)
{
    // Always zeroed; aligned unless the processor level is 0.
    return allocate (buffer, count, giSseLevel != 0, true);
}

// Aligned whatever the processor level, for callers that depend on it.
bool allocAlignedFloats (float*& buffer, int count)
{
    return allocate (buffer, count, true, true);
}

bool allocFloats (float*& buffer, int count, bool zero)
{
    // Asks for no 16-byte alignment, and with zero false the contents are indeterminate until
    // written.
    return allocate (buffer, count, false, zero);
}

// Takes the pointer by value, so the caller's copy still holds the released address. A plain
// float* variable selects the overload below instead, which also clears it; that makes a second
// release harmless.
void freeFloatBuffer (const float* buffer)
{
    std::free (const_cast<float*> (buffer));
}

void freeFloatBuffer (float*& buffer)
{
    std::free (buffer);
    buffer = nullptr;
}

void flushDenormal (float& x)
{
    // The limit lies far above the denormal range, which starts near 1.2e-38, so a decaying signal
    // is cut to zero long before it gets there. NaN fails the comparison and stays as it is.
    if (x != 0.0f && std::fabs (x) <= 1.0e-12f)
        x = 0.0f;
}

void flushDenormalOrNan (float& x)
{
    // Here the limit is the smallest normal float, itself included, so small but normal values
    // above it survive. Infinity is left alone.
    if (std::isnan (x) || (x != 0.0f && std::fabs (x) <= std::numeric_limits<float>::min()))
        x = 0.0f;
}

// The output needs room for half the character count, rounded up: "ABC" writes 0xAB and 0x0C. A
// character that is no digit still takes its place in a pair, so "0A:0B" is read as "0A", ":0" and
// "B" and gives 0x0A, 0x00 and 0x0B.
void hexToBytes (const juce::String& hex, std::uint8_t* out)
{
    auto p = hex.getCharPointer();
    const int length = hex.length();

    for (int i = 0; i < length; i += 2)
    {
        const juce::juce_wchar first = p.getAndAdvance();
        const bool hasSecond = i + 1 < length;
        const juce::juce_wchar second = hasSecond ? p.getAndAdvance() : 0;
        out[i / 2] = decodeHexPair (first, second, hasSecond);
    }
}

void hexToBytes (const char* hex, int count, std::uint8_t* out)
{
    for (int i = 0; i < count; i += 2)
    {
        const bool hasSecond = i + 1 < count;
        // The cast through unsigned char keeps bytes from 0x80 up from turning into negative
        // values; they simply count as non-digits.
        out[i / 2] = decodeHexPair ((juce::juce_wchar) (unsigned char)hex[i],
                                    hasSecond ? (juce::juce_wchar) (unsigned char)hex[i + 1] : 0, hasSecond);
    }
}

juce::int64 readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capped at 2 to the 40th after each digit, so a long run of digits cannot overflow, yet
        // numbers beyond the int range stay recognisable as such. No digits at all reads as 0.
        value = juce::jmin ((juce::int64)1 << 40, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }
    return negative ? -value : value;
}

// The result ends at the first zero byte, and malformed UTF-8 is replaced, not refused; both come
// from textFromUtf8Bytes.
juce::String stringFromBytes (const std::uint8_t* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return {};
    return textFromUtf8Bytes (reinterpret_cast<const char*> (bytes), (size_t)length);
}

juce::String hexDecodeAndXor (const juce::String& hex, const juce::String& key)
{
    // Only whole pairs count, so a single digit gives an empty result and the last digit of an odd
    // count is dropped.
    const int numBytes = hex.length() / 2;

    if (numBytes == 0)
        return {};

    // hexToBytes writes one byte more for an odd digit count; that byte is
    // the terminator position and is cleared afterwards.
    juce::HeapBlock<std::uint8_t> bytes ((std::size_t)numBytes + 1, true);
    hexToBytes (hex, bytes.get());
    bytes[numBytes] = 0;

    xorWithKey (bytes.get(), numBytes, reinterpret_cast<const std::uint8_t*> (key.toRawUTF8()), key.length());

    return stringFromBytes (bytes.get(), numBytes).trim();
}

// The key repeats over the buffer: with a key of 3 bytes, byte 4 is combined with key byte 1.
// Applying the same key again restores the buffer, and a missing or empty key leaves it unchanged.
void xorWithKey (std::uint8_t* buffer, int count, const std::uint8_t* key, int keyLength)
{
    if (buffer == nullptr || key == nullptr || keyLength <= 0)
        return;

    for (int i = 0; i < count; ++i)
        buffer[i] ^= key[i % keyLength];
}

void xorWithKey (juce::MemoryBlock& block, const juce::String& key)
{
    xorWithKey (static_cast<std::uint8_t*> (block.getData()), (int)block.getSize(),
                reinterpret_cast<const std::uint8_t*> (key.toRawUTF8()), key.length());
}

void xorWithKey (juce::String& text, const juce::String& key)
{
    // An empty key would change nothing, so the text is left untouched and not rebuilt.
    if (key.isEmpty() || text.isEmpty())
        return;

    // The result goes into a new string: the text's own storage may be shared
    // with other copies of it.
    const int numBytes = (int)text.getNumBytesAsUTF8();
    juce::HeapBlock<std::uint8_t> bytes ((std::size_t)numBytes + 1, true);
    std::memcpy (bytes.get(), text.toRawUTF8(), (std::size_t)numBytes);

    xorWithKey (bytes.get(), text.length(), reinterpret_cast<const std::uint8_t*> (key.toRawUTF8()), key.length());
    text = stringFromBytes (bytes.get(), numBytes);
}

int packVersion (int major, int minor, int patch)
{
    // 4.4.4 packs to 263172. Packed values sort like versions only while minor and patch stay
    // below 256: 4.0.256 and 4.1.0 both give 262400.
    return (major * 256 + minor) * 256 + patch;
}

bool isNewerVersion (const juce::String& dotted)
{
    // Split at every ".", keeping empty parts; only the first three count.
    juce::String parts[3];
    int numParts = 0;
    int start = 0;

    // The third part also ends at a dot, so a fourth part is ignored. "4.5" yields two parts and
    // is never newer, while "4.5." yields three, the last one empty and read as 0.
    while (numParts < 3)
    {
        const int dot = dotted.indexOfChar (start, '.');
        parts[numParts++] = dot < 0 ? dotted.substring (start) : dotted.substring (start, dot);

        if (dot < 0)
            break;

        start = dot + 1;
    }

    if (numParts < 3)
        return false;

    const int major = parseVersionPart (parts[0]);
    const int minor = parseVersionPart (parts[1]);
    const int patch = parseVersionPart (parts[2]);

    // The first part that differs decides, compared as a number: against 4.4.4, version 4.10.0 is
    // newer although "10" sorts before "4" as text. An equal version is not newer.
    if (major != giVersionMajor)
        return major > giVersionMajor;

    if (minor != giVersionMinor)
        return minor > giVersionMinor;

    return patch > giVersionPatch;
}

// Gives back the holder's reference to the key. Clearing the pointer makes repeated calls
// harmless.
void RsaKeyHolder::free()
{
    if (mpKey != nullptr)
    {
        EVP_PKEY_free (mpKey);
        mpKey = nullptr;
    }
}

void RsaKeyHolder::reset (EVP_PKEY* key)
{
    // The holder takes over the caller's reference without adding one of its own. Passing the key
    // it already holds must do nothing, or it would be released and then kept; passing null just
    // releases.
    if (key != mpKey)
    {
        free();
        mpKey = key;
    }
}

// Returns the length of the sequence, 1 to 4, or 0 when it is malformed or cut short. A zero byte
// counts as a sequence of length 1, so callers look for the terminator themselves.
int utf8SequenceLength (const unsigned char* bytes, size_t available, bool* incomplete) noexcept
{
    if (incomplete != nullptr)
        *incomplete = false;
    if (bytes == nullptr || available == 0)
        return 0;
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t need = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    // 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms of
    // ASCII, and leads above 0xF4 would exceed U+10FFFF; all of them end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        need = 1;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        need = 2;
        // After 0xE0 a lower second byte would be an overlong form; after 0xED a higher one would
        // encode a UTF-16 surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        need = 3;
        // After 0xF0 a lower second byte would again be overlong; after 0xF4 a higher one would
        // pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return 0;
    }

    // The lead itself takes one of the available bytes, hence the equality: 0xE2 0x82 alone has
    // need 2 and available 2, and is reported as incomplete. The count alone decides this, before
    // the second byte is examined.
    if (need >= available)
    {
        if (incomplete != nullptr)
            *incomplete = true;
        return 0;
    }
    bool wellFormed = bytes[1] >= low && bytes[1] <= high;
    for (size_t k = 2; wellFormed && k <= need; ++k)
        wellFormed = (bytes[k] & 0xC0) == 0x80;
    return wellFormed ? (int)need + 1 : 0;
}

bool isWellFormedUtf8 (const char* bytes, size_t length) noexcept
{
    // Null is accepted only together with length 0. Bytes after the first zero are not examined,
    // and a sequence cut off by the end counts as malformed.
    if (bytes == nullptr)
        return length == 0;
    const auto* in = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;
    while (i < length && in[i] != 0)
    {
        const int n = utf8SequenceLength (in + i, length - i);
        if (n == 0)
            return false;
        i += (size_t)n;
    }
    return true;
}

juce::String textFromUtf8Bytes (const char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};

    const auto* in = reinterpret_cast<const unsigned char*> (bytes);
    const auto zero = static_cast<const unsigned char*> (std::memchr (in, 0, length));
    const size_t count = zero != nullptr ? (size_t)(zero - in) : length;

    juce::MemoryOutputStream out (count + 1);
    size_t i = 0;
    while (i < count)
    {
        const int n = utf8SequenceLength (in + i, count - i);
        if (n > 0)
        {
            out.write (in + i, (size_t)n);
            i += (size_t)n;
        }
        else
        {
            // Writes U+FFFD and moves on by a single byte, so decoding picks up again at the next
            // valid lead: 'A', 0xFF, 'B' becomes three characters with the replacement in the
            // middle.
            out.write ("\xEF\xBF\xBD", 3);
            ++i;
        }
    }

    // The size is taken before the terminator is added, so the zero stays outside the string's
    // range. The data pointer is fetched after the last write, because writing may move the
    // storage.
    const auto written = out.getDataSize();
    out.writeByte (0);
    const auto* text = static_cast<const char*> (out.getData());
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + written));
}

juce::String textFromFileBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // The size limit comes from the framework's calls below, which take an int.
    if (bytes == nullptr || size == 0 || size > (size_t)std::numeric_limits<int>::max())
        return {};
    // The framework decodes UTF-16 unit by unit into text it encodes itself.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) ||
                      juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return juce::String::createStringFromData (bytes, (int)size);
    // The mark is dropped so that it does not become the first character of the text. A file
    // holding nothing else ends up as an empty string.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    const auto* text = reinterpret_cast<const char*> (bytes);
    const auto zero = static_cast<const unsigned char*> (std::memchr (bytes, 0, size));
    const size_t length = zero != nullptr ? (size_t)(zero - bytes) : size;
    // The text is judged as a whole: a single malformed sequence sends all of it to the
    // Windows-1252 branch, where a lone 0xE9 reads as "é".
    if (isWellFormedUtf8 (text, length))
        return juce::String::fromUTF8 (text, (int)length);

    // Else Windows-1252, as the framework reads text that is not UTF-8.
    std::vector<juce::juce_wchar> wide (length + 1, 0);
    // One byte makes one character; the extra last element stays zero and terminates the text.
    for (size_t i = 0; i < length; ++i)
        wide[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (bytes[i]);
    return juce::String (juce::CharPointer_UTF32 (wide.data()));
}

juce::String loadTextFile (const juce::File& file)
{
    juce::MemoryBlock content;
    // A missing, unreadable or empty file gives the same empty string, so callers cannot tell
    // these cases apart.
    if (!file.existsAsFile() || !file.loadFileAsData (content))
        return {};
    return textFromFileBytes (content.getData(), content.getSize());
}
