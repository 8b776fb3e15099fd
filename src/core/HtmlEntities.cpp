/*
 * Decodes character references in one pass over the bytes, so a text of any length needs just a
 * few fixed buffers. The string form wraps the text in memory streams and calls the stream form,
 * which reads chunks and feeds them byte by byte to a ReferenceDecoder. The decoder holds back a
 * possible reference until a byte settles it, then writes either the character, looked up in the
 * name table or computed from the digits, or the text as it came. Its output gathers in a buffer
 * that reaches the stream when full and at finish, so finish has to follow the last byte.
 */
#include "core/HtmlEntities.h"

#include "core/SharedHelpers.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace
{
// The names are string literals, which live for the whole run; the lookup table relies on this, as
// its keys point at them.
struct NamedReference
{
    const char* name;
    juce::uint32 codePoint;
};

// The named character references of HTML 4.01: its Latin-1, symbol and
// special sets, without "ang".
constexpr NamedReference kNamedReferences[] = {
    // Latin-1
    {"nbsp", 160},
    {"iexcl", 161},
    {"cent", 162},
    {"pound", 163},
    {"curren", 164},
    {"yen", 165},
    {"brvbar", 166},
    {"sect", 167},
    {"uml", 168},
    {"copy", 169},
    {"ordf", 170},
    {"laquo", 171},
    {"not", 172},
    {"shy", 173},
    {"reg", 174},
    {"macr", 175},
    {"deg", 176},
    {"plusmn", 177},
    {"sup2", 178},
    {"sup3", 179},
    {"acute", 180},
    {"micro", 181},
    {"para", 182},
    {"middot", 183},
    {"cedil", 184},
    {"sup1", 185},
    {"ordm", 186},
    {"raquo", 187},
    {"frac14", 188},
    {"frac12", 189},
    {"frac34", 190},
    {"iquest", 191},
    {"Agrave", 192},
    {"Aacute", 193},
    {"Acirc", 194},
    {"Atilde", 195},
    {"Auml", 196},
    {"Aring", 197},
    {"AElig", 198},
    {"Ccedil", 199},
    {"Egrave", 200},
    {"Eacute", 201},
    {"Ecirc", 202},
    {"Euml", 203},
    {"Igrave", 204},
    {"Iacute", 205},
    {"Icirc", 206},
    {"Iuml", 207},
    {"ETH", 208},
    {"Ntilde", 209},
    {"Ograve", 210},
    {"Oacute", 211},
    {"Ocirc", 212},
    {"Otilde", 213},
    {"Ouml", 214},
    {"times", 215},
    {"Oslash", 216},
    {"Ugrave", 217},
    {"Uacute", 218},
    {"Ucirc", 219},
    {"Uuml", 220},
    {"Yacute", 221},
    {"THORN", 222},
    {"szlig", 223},
    {"agrave", 224},
    {"aacute", 225},
    {"acirc", 226},
    {"atilde", 227},
    {"auml", 228},
    {"aring", 229},
    {"aelig", 230},
    {"ccedil", 231},
    {"egrave", 232},
    {"eacute", 233},
    {"ecirc", 234},
    {"euml", 235},
    {"igrave", 236},
    {"iacute", 237},
    {"icirc", 238},
    {"iuml", 239},
    {"eth", 240},
    {"ntilde", 241},
    {"ograve", 242},
    {"oacute", 243},
    {"ocirc", 244},
    {"otilde", 245},
    {"ouml", 246},
    {"divide", 247},
    {"oslash", 248},
    {"ugrave", 249},
    {"uacute", 250},
    {"ucirc", 251},
    {"uuml", 252},
    {"yacute", 253},
    {"thorn", 254},
    {"yuml", 255},

    // Symbols: Latin, Greek
    {"fnof", 402},
    {"Alpha", 913},
    {"Beta", 914},
    {"Gamma", 915},
    {"Delta", 916},
    {"Epsilon", 917},
    {"Zeta", 918},
    {"Eta", 919},
    {"Theta", 920},
    {"Iota", 921},
    {"Kappa", 922},
    {"Lambda", 923},
    {"Mu", 924},
    {"Nu", 925},
    {"Xi", 926},
    {"Omicron", 927},
    {"Pi", 928},
    {"Rho", 929},
    {"Sigma", 931},
    {"Tau", 932},
    {"Upsilon", 933},
    {"Phi", 934},
    {"Chi", 935},
    {"Psi", 936},
    {"Omega", 937},
    {"alpha", 945},
    {"beta", 946},
    {"gamma", 947},
    {"delta", 948},
    {"epsilon", 949},
    {"zeta", 950},
    {"eta", 951},
    {"theta", 952},
    {"iota", 953},
    {"kappa", 954},
    {"lambda", 955},
    {"mu", 956},
    {"nu", 957},
    {"xi", 958},
    {"omicron", 959},
    {"pi", 960},
    {"rho", 961},
    {"sigmaf", 962},
    {"sigma", 963},
    {"tau", 964},
    {"upsilon", 965},
    {"phi", 966},
    {"chi", 967},
    {"psi", 968},
    {"omega", 969},
    {"thetasym", 977},
    {"upsih", 978},
    {"piv", 982},
    // Symbols: punctuation, letter-like symbols, arrows
    {"bull", 8226},
    {"hellip", 8230},
    {"prime", 8242},
    {"Prime", 8243},
    {"oline", 8254},
    {"frasl", 8260},
    {"weierp", 8472},
    {"image", 8465},
    {"real", 8476},
    {"trade", 8482},
    {"alefsym", 8501},
    {"larr", 8592},
    {"uarr", 8593},
    {"rarr", 8594},
    {"darr", 8595},
    {"harr", 8596},
    {"crarr", 8629},
    {"lArr", 8656},
    {"uArr", 8657},
    {"rArr", 8658},
    {"dArr", 8659},
    {"hArr", 8660},
    // Symbols: mathematical operators ("ang", U+2220, left out)
    {"forall", 8704},
    {"part", 8706},
    {"exist", 8707},
    {"empty", 8709},
    {"nabla", 8711},
    {"isin", 8712},
    {"notin", 8713},
    {"ni", 8715},
    {"prod", 8719},
    {"sum", 8721},
    {"minus", 8722},
    {"lowast", 8727},
    {"radic", 8730},
    {"prop", 8733},
    {"infin", 8734},
    {"and", 8743},
    {"or", 8744},
    {"cap", 8745},
    {"cup", 8746},
    {"int", 8747},
    {"there4", 8756},
    {"sim", 8764},
    {"cong", 8773},
    {"asymp", 8776},
    {"ne", 8800},
    {"equiv", 8801},
    {"le", 8804},
    {"ge", 8805},
    {"sub", 8834},
    {"sup", 8835},
    {"nsub", 8836},
    {"sube", 8838},
    {"supe", 8839},
    {"oplus", 8853},
    {"otimes", 8855},
    {"perp", 8869},
    {"sdot", 8901},
    // Symbols: technical, geometric shapes, card suits
    {"lceil", 8968},
    {"rceil", 8969},
    {"lfloor", 8970},
    {"rfloor", 8971},
    {"lang", 9001},
    {"rang", 9002},
    {"loz", 9674},
    {"spades", 9824},
    {"clubs", 9827},
    {"hearts", 9829},
    {"diams", 9830},

    // Special
    {"quot", 34},
    {"amp", 38},
    {"lt", 60},
    {"gt", 62},
    {"OElig", 338},
    {"oelig", 339},
    {"Scaron", 352},
    {"scaron", 353},
    {"Yuml", 376},
    {"circ", 710},
    {"tilde", 732},
    {"ensp", 8194},
    {"emsp", 8195},
    {"thinsp", 8201},
    {"zwnj", 8204},
    {"zwj", 8205},
    {"lrm", 8206},
    {"rlm", 8207},
    {"ndash", 8211},
    {"mdash", 8212},
    {"lsquo", 8216},
    {"rsquo", 8217},
    {"sbquo", 8218},
    {"ldquo", 8220},
    {"rdquo", 8221},
    {"bdquo", 8222},
    {"dagger", 8224},
    {"Dagger", 8225},
    {"permil", 8240},
    {"lsaquo", 8249},
    {"rsaquo", 8250},
    {"euro", 8364},
};

// Evaluated at compile time, because the result sizes the decoder's name buffer. The longest entry
// is "thetasym", which gives 8; adding a longer name to the table enlarges the buffer by itself.
constexpr std::size_t longestName()
{
    std::size_t longest = 0;
    for (const auto& reference : kNamedReferences)
        longest = juce::jmax (longest, std::string_view (reference.name).size());
    return longest;
}

// A name longer than this is in no table entry; it is written out as it comes.
constexpr std::size_t kLongestName = longestName();

// Built on first use; the language makes that thread-safe.
const std::unordered_map<std::string_view, juce::uint32>& namedReferenceTable()
{
    // The keys are views of the literals in kNamedReferences, so no name is copied and none can
    // dangle.
    static const auto table = []
    {
        std::unordered_map<std::string_view, juce::uint32> map;
        map.reserve (std::size (kNamedReferences));
        for (const auto& reference : kNamedReferences)
            map.emplace (reference.name, reference.codePoint);
        return map;
    }();
    return table;
}

// Numbers stop here, so that any number of digits stays in range.
constexpr juce::uint32 kNumberCeiling = 0x110000;

// Fills out (at least 4 bytes) and returns the number of bytes.
int encodeUtf8 (juce::uint32 codePoint, juce::uint8* out)
{
    // Must come before the length is chosen, since the replacement itself takes three bytes. A
    // number that was held at kNumberCeiling ends up here as well.
    if (codePoint >= kNumberCeiling || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = kHtmlReplacementCharacter;

    if (codePoint < 0x80)
    {
        out[0] = (juce::uint8)codePoint;
        return 1;
    }
    // Two bytes carry 5 + 6 bits. For 233 (0xE9) the top part is 3 and the low six bits are 0x29,
    // which gives C3 A9.
    if (codePoint < 0x800)
    {
        out[0] = (juce::uint8) (0xC0 | (codePoint >> 6));
        out[1] = (juce::uint8) (0x80 | (codePoint & 0x3F));
        return 2;
    }
    // Three bytes carry 4 + 6 + 6 bits. For "euro", 8364 (0x20AC), the parts are 2, 0x02 and 0x2C,
    // which gives E2 82 AC.
    if (codePoint < 0x10000)
    {
        out[0] = (juce::uint8) (0xE0 | (codePoint >> 12));
        out[1] = (juce::uint8) (0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = (juce::uint8) (0x80 | (codePoint & 0x3F));
        return 3;
    }
    // What is left is 0x10000 to 0x10FFFF, so the lead byte runs from F0 to F4. For example
    // 0x1F600 becomes F0 9F 98 80.
    out[0] = (juce::uint8) (0xF0 | (codePoint >> 18));
    out[1] = (juce::uint8) (0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = (juce::uint8) (0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = (juce::uint8) (0x80 | (codePoint & 0x3F));
    return 4;
}

// ASCII letters alone, whatever the locale. A byte of a multi-byte UTF-8 character is 0x80 or
// above, so it ends a pending name instead of joining it.
bool isLetter (juce::uint8 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Also used for names, as some table entries contain digits ("frac14", "there4").
bool isDigit (juce::uint8 c)
{
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, or -1.
int hexValueOf (juce::uint8 c)
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The state machine, fed one byte at a time; output goes through a small
// buffer of its own.
class ReferenceDecoder
{
public:
    // Keeps a reference to the stream, which must outlive the decoder. Bytes still in the buffer
    // are not written by destruction, just by flush.
    explicit ReferenceDecoder (juce::OutputStream& output) : mOutput (output) {}

    // A case either uses up the byte and returns, or breaks to the common tail, which treats the
    // byte as plain text. The tail is what lets a byte that ends one reference begin the next: in
    // "&&amp;" the second "&" releases the first as text and then starts "&amp;", so the result is
    // "&&".
    void feed (juce::uint8 c)
    {
        switch (mState)
        {
            case State::text:
                break;
            case State::afterAmpersand:
                if (c == '#')
                {
                    mState = State::numberStart;
                    return;
                }
                if (isLetter (c))
                {
                    // The first letter needs no length check, but it must reset the length, as the
                    // slot may hold characters of an earlier name.
                    mName[0] = (char)c;
                    mNameLength = 1;
                    mState = State::name;
                    return;
                }
                // An "&" followed by neither "#" nor a letter is ordinary text, as in "a & b". It
                // was held back until now, so it goes out before the current byte.
                put ('&');
                break;
            case State::name:
                if (isLetter (c) || isDigit (c))
                {
                    // Tested before the write, so the index stays inside mName. An eighth
                    // character still fits; a ninth takes the path below.
                    if (mNameLength < kLongestName)
                    {
                        mName[mNameLength++] = (char)c;
                        return;
                    }
                    // Too long for any name: out as it is, and so is the rest.
                    putPendingName();
                    // The current byte was never stored, so it is written separately after the
                    // pending ones. With "&abcdefghij;" the "i" releases "&abcdefgh", follows it,
                    // and "j;" then passes straight through.
                    put (c);
                    mState = State::longName;
                    return;
                }
                if (c == ';')
                {
                    finishNamedReference();
                    return;
                }
                // The name ended without ";", so it is text: "&lt b" gives back "&lt", and the
                // tail then handles the space.
                putPendingName();
                break;
            case State::longName:
                // Nothing is pending in this state. The ";" is copied as part of the text and
                // closes the run, while any other byte, an "&" included, goes to the tail.
                if (isLetter (c) || isDigit (c) || c == ';')
                {
                    put (c);
                    mState = c == ';' ? State::text : State::longName;
                    return;
                }
                break;
            case State::numberStart:
                if (c == 'x' || c == 'X')
                {
                    mNumber = 0;
                    mState = State::hexadecimal;
                    return;
                }
                // The first digit seeds the number, which also clears the value left by an earlier
                // reference.
                if (isDigit (c))
                {
                    mNumber = (juce::uint32) (c - '0');
                    mState = State::decimal;
                    return;
                }
                // Nothing is written for the "&#" already taken, so "&#z" leaves "z".
                break;
            case State::decimal:
            case State::hexadecimal:
            {
                const bool hex = mState == State::hexadecimal;
                const int digit = hex ? hexValueOf (c) : (isDigit (c) ? c - '0' : -1);
                if (digit >= 0)
                {
                    // Clamping at each digit keeps the arithmetic in 32 bits: the largest
                    // intermediate value is 0x110000 * 16 + 15 = 0x110000F. Once at the ceiling
                    // the number stays there, so further digits cannot wrap it round to a valid
                    // character.
                    mNumber = juce::jmin (kNumberCeiling, mNumber * (hex ? 16u : 10u) + (juce::uint32)digit);
                    return;
                }
                if (c == ';')
                {
                    // Zero is swapped here because encodeUtf8 accepts it and would write a zero
                    // byte.
                    putCodePoint (mNumber == 0 ? kHtmlReplacementCharacter : mNumber);
                    mState = State::text;
                    return;
                }
                // The digits read so far are forgotten and the current byte is kept: "&#12z" gives
                // "z".
                break;
            }
        }

        // A byte of plain text, also the one that ended an unfinished reference.
        mState = State::text;
        // The "&" is not written yet; the state alone remembers it until the next byte or finish
        // decides.
        if (c == '&')
            mState = State::afterAmpersand;
        else
            put (c);
    }

    // The input has ended: a pending "&" or name is written as it was, an
    // unfinished reference by number is dropped.
    void finish()
    {
        // The state longName needs no branch, since its bytes were written as they came.
        if (mState == State::afterAmpersand)
            put ('&');
        else if (mState == State::name)
            putPendingName();
        mState = State::text;
        flush();
    }

private:
    // The state also says what has been read but not written: an "&" in afterAmpersand, an "&" and
    // the characters of mName in name, nothing in text and longName. In the three number states it
    // is the "&#" and what followed, which is written back in no case.
    enum class State
    {
        text,
        afterAmpersand,
        name,
        longName,
        numberStart,
        decimal,
        hexadecimal
    };

    // Flushing before the store, not after it, keeps mBuffered at most the buffer's size and makes
    // room for the new byte.
    void put (juce::uint8 c)
    {
        if (mBuffered == sizeof (mBuffer))
            flush();
        mBuffer[mBuffered++] = c;
    }

    void putCodePoint (juce::uint32 codePoint)
    {
        juce::uint8 bytes[4];
        const int n = encodeUtf8 (codePoint, bytes);
        for (int i = 0; i < n; ++i)
            put (bytes[i]);
    }

    // Gives back a name that turned out to be text. It leaves mState alone, so the caller has to
    // set the next state.
    void putPendingName()
    {
        put ('&');
        for (std::size_t i = 0; i < mNameLength; ++i)
            put ((juce::uint8)mName[i]);
        mNameLength = 0;
    }

    // The lookup takes mName with its length, as the buffer has no terminating zero. An unknown
    // name such as "&foo;" is restored in full, with the ";" that the caller has already consumed.
    void finishNamedReference()
    {
        const auto& table = namedReferenceTable();
        const auto found = table.find (std::string_view (mName, mNameLength));
        if (found != table.end())
        {
            putCodePoint (found->second);
            mNameLength = 0;
        }
        else
        {
            putPendingName();
            put (';');
        }
        mState = State::text;
    }

    void flush()
    {
        if (mBuffered > 0)
            mOutput.write (mBuffer, mBuffered);
        mBuffered = 0;
    }

    juce::OutputStream& mOutput;
    State mState = State::text;
    // Valid up to mNameLength; the "&" in front is implied and not stored.
    char mName[kLongestName] = {};
    std::size_t mNameLength = 0;
    juce::uint32 mNumber = 0;
    // Collects single bytes so that the stream gets blocks of up to 1024 bytes instead of a call
    // for each one.
    juce::uint8 mBuffer[1024] = {};
    std::size_t mBuffered = 0;
};

} // namespace

// The decoder outlives the chunks, so a reference cut by a chunk boundary, "&eac" and then "ute;",
// is still recognised.
void decodeHtmlEntities (juce::InputStream& input, juce::OutputStream& output)
{
    ReferenceDecoder decoder (output);
    juce::uint8 chunk[4096];
    for (;;)
    {
        // Zero and negative results both end the loop, and what was decoded up to then is still
        // finished and written.
        const int n = input.read (chunk, (int)sizeof (chunk));
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
            decoder.feed (chunk[i]);
    }
    decoder.finish();
}

// The input stream refers to the text's own bytes without copying them, which holds because text
// outlives the call. The byte count leaves out the terminating zero, which would otherwise be
// decoded as content.
juce::String decodeHtmlEntities (const juce::String& text)
{
    // The bytes themselves, not the framework's character steps, which a
    // malformed sequence in the text would carry past its end.
    juce::MemoryInputStream input (text.toRawUTF8(), text.getCharPointer().sizeInBytes() - 1, false);
    juce::MemoryOutputStream output;
    decodeHtmlEntities (input, output);
    return textFromUtf8Bytes (static_cast<const char*> (output.getData()), output.getDataSize());
}

// Goes straight to the stream, without the decoder's buffer, and shares its encoder, so both
// replace the same values.
void appendUtf8 (juce::OutputStream& output, juce::uint32 codePoint)
{
    juce::uint8 bytes[4];
    output.write (bytes, (size_t)encodeUtf8 (codePoint, bytes));
}
