// Small free functions shared by several subsystems: the processor-feature
// level and the float buffers whose alignment follows it, denormal flushes,
// a power-of-two logarithm, hexadecimal and XOR helpers for short stored
// texts, version packing and comparison, and the holder of the sign-in RSA key.
// Nothing here holds state apart from the globals below; every function is safe
// on any thread as long as the caller owns the buffers it passes.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <openssl/types.h>

// 2 when the processor has SSE2, 1 with SSE only, 0 without either. Selects
// the vectorised _sse classes and the 16-byte aligned float buffers. Set at
// load time and again by every processor construction, always to the same value.
extern int giSseLevel;

// True where the processor and the system run AVX: the block loops that have
// an eight-wide form (the same bits as their four-wide one) use it. Set at
// load time; tests clear it to run the four-wide forms.
extern bool gbAvxAvailable;

// The plug-in's own version, parsed from its dotted version text at load time
// and again by the processor's constructor. isNewerVersion compares with these.
extern int giVersionMajor;
extern int giVersionMinor;
extern int giVersionPatch;

// The dotted version text the three globals start from ("4.4.4").
extern const char* const gsVersionText;

// Asks the framework's processor-feature query: 2 for SSE2, 1 for SSE, else 0.
int getSseLevel();

// The processor's own answer (and the system's, for the wide registers' state).
bool hasAvx() noexcept;

// The number of halvings that take n to 1 (1 -> 0, 2048 -> 11). Meant for
// powers of two; any n below 2 gives 0.
int log2OfPowerOfTwo (int n);

// Float buffers. The buffer argument is the owner's pointer; count is a number
// of floats. Each allocation first releases the owner's old array. On failure
// (or a count below 1) the pointer is left null and false is returned.
//
// allocFloatBuffer: aligned to 16 bytes and zeroed when giSseLevel is non-zero,
// otherwise a plain zeroed array. The form every engine uses.
bool allocFloatBuffer (float*& buffer, int count);
// Always 16-byte aligned, zeroed.
bool allocAlignedFloats (float*& buffer, int count);
// Plain array, zeroed only when zero is true.
bool allocFloats (float*& buffer, int count, bool zero);
// Releases an array from any of the allocators above. The reference form also
// sets the owner's pointer to null; the by-value form is chosen for a pointer
// that is not a modifiable float* lvalue.
void freeFloatBuffer (const float* buffer);
void freeFloatBuffer (float*& buffer);

// Sets x to 0 when it is non-zero and |x| <= 1e-12. NaN stays as it is.
void flushDenormal (float& x);
// Sets x to 0 when it is non-zero and |x| is at most the smallest normal
// float (2^-126), and when it is NaN.
void flushDenormalOrNan (float& x);
// x, or +0 when |x| is not above the smallest normal float (subnormals,
// zeros) or x is NaN; inline for the per-sample loops.
inline float subnormalOrNanFlushed (float x) noexcept
{
    return std::fabs (x) > std::numeric_limits<float>::min() ? x : 0.0f;
}

// Decodes pairs of hexadecimal digits into bytes: out[i / 2] from the
// characters at i and i + 1. Characters that are not hexadecimal digits are
// skipped inside their pair (a pair without digits gives 0); an odd last
// character gives the last byte alone. out must hold (length + 1) / 2 bytes.
void hexToBytes (const juce::String& hex, std::uint8_t* out);
void hexToBytes (const char* hex, int count, std::uint8_t* out);

// The UTF-8 text of the first length bytes, ending early at a zero byte.
juce::String stringFromBytes (const std::uint8_t* bytes, int length);

// A decimal integer read the way the C library reads one: leading blanks
// skipped, an optional sign, then digits up to the first other character; 0
// without digits. Saturates at +-2^40 instead of overflowing, so that
// differences of two results never overflow either.
juce::int64 readLeadingInteger (const juce::String& text);

// Decodes hex (a trailing odd digit is dropped), XORs the bytes cyclically
// with key and returns them as trimmed UTF-8 text ending at the first zero byte.
juce::String hexDecodeAndXor (const juce::String& hex, const juce::String& key);

// XOR of byte i of the data with byte (i mod keyLength) of the key, in place.
// An empty key leaves the data unchanged. The String forms count lengths in
// characters, so texts and keys are meant to be plain ASCII; the text form
// stores the result in text as a new string (ending at a zero byte, if one is
// produced) and never writes into storage shared with other copies.
void xorWithKey (std::uint8_t* buffer, int count, const std::uint8_t* key, int keyLength);
void xorWithKey (juce::MemoryBlock& block, const juce::String& key);
void xorWithKey (juce::String& text, const juce::String& key);

// (major * 256 + minor) * 256 + patch; 4.4.4 packs to 0x040404.
int packVersion (int major, int minor, int patch);

// True when the first three "."-separated parts of dotted, read as decimal
// integers, name a version strictly above giVersionMajor.giVersionMinor.giVersionPatch.
// A text with fewer than three parts is never newer.
bool isNewerVersion (const juce::String& dotted);

// Owns the RSA public key of the sign-in password encryption (possibly none).
class RsaKeyHolder
{
public:
    RsaKeyHolder() = default;
    explicit RsaKeyHolder (EVP_PKEY* key) : mpKey (key) {}
    ~RsaKeyHolder() { free(); }

    RsaKeyHolder (const RsaKeyHolder&) = delete;
    RsaKeyHolder& operator= (const RsaKeyHolder&) = delete;

    // Frees the held key, if any, and leaves the holder empty.
    void free();

    // Frees the held key and takes ownership of key.
    void reset (EVP_PKEY* key);

    EVP_PKEY* get() const { return mpKey; }

private:
    EVP_PKEY* mpKey = nullptr;
};

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
// bytes[0], or 0 when the bytes there form none. incomplete, when given, is
// set when the first byte begins a sequence longer than the available bytes.
int utf8SequenceLength (const unsigned char* bytes, size_t available, bool* incomplete = nullptr) noexcept;

// True when the bytes, up to length or the first zero byte, are well-formed
// UTF-8: no overlong forms, surrogates or values past U+10FFFF. The
// framework's own test lets overlong forms through, and its strings then
// count and copy such text differently and write past their end.
bool isWellFormedUtf8 (const char* bytes, size_t length) noexcept;

// The text of UTF-8 bytes, ending early at a zero byte, with every byte that
// does not belong to a well-formed sequence replaced by U+FFFD.
juce::String textFromUtf8Bytes (const char* bytes, size_t length);

// The text of a file's bytes up to the first zero byte: UTF-16 when they
// start with a UTF-16 byte-order mark, else UTF-8 when they are well-formed
// UTF-8 (a UTF-8 mark is skipped), else Windows-1252.
juce::String textFromFileBytes (const void* data, size_t size);

// The text of a file read as textFromFileBytes; empty when it cannot be read.
juce::String loadTextFile (const juce::File& file);
