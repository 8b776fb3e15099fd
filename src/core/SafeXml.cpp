/*
 * Checks the shape of an XML text in one forward pass and hands it to the framework's parser only
 * when it passes. A single cursor moves through the UTF-8 bytes; each helper tests what stands
 * there, moves past it and returns false at the first breach, which ends the whole check. Open tag
 * names sit in a vector instead of on the call stack: a start tag pushes one, its end tag pops it,
 * and the root is complete once the vector is empty again. Nothing is decoded or built here, so an
 * accepted text is read a second time by the parser.
 */
#include "core/SafeXml.h"

#include <cstring>
#include <vector>

namespace
{
// A strict reader of the document's shape: structure, names and character
// references as XML has them, and no document type. It keeps only the open
// names, so that no depth of input costs stack.
class DocumentShape
{
public:
    // Keeps pointers into the text and copies nothing, so the buffer must outlive the reader and
    // the names it collects.
    DocumentShape (const char* text, size_t length, int maxDepth) : p (text), end (text + length), miMaxDepth (maxDepth)
    {
    }

    // Runs once per object, since it uses up the cursor. An empty text, text before the root, or
    // any "<!" left after the leading comments, such as a document type, fails before the first
    // tag is read.
    bool check()
    {
        if (!skipMiscellany())
            return false;
        if (at ("<!") || p == end || *p != '<')
            return false;
        if (!startTag())
            return false;
        // A self-closed root such as "<a/>" pushes no name, so the loop is skipped and the
        // document passes. Otherwise each turn takes one character of text or one whole construct,
        // and reaching the end with a name still open is a failure.
        while (!openNames.empty())
        {
            if (p == end)
                return false;
            if (*p == '&')
            {
                if (!reference())
                    return false;
            }
            else if (*p != '<')
                ++p;
            else if (at ("</"))
            {
                if (!endTag())
                    return false;
            }
            else if (at ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return false;
            }
            else if (at ("<![CDATA["))
            {
                if (!skipPast (9, "]]>"))
                    return false;
            }
            else if (at ("<?"))
            {
                // The framework's parser skips a processing instruction
                // inside an element together with the blanks, comments and
                // instructions after it, and never gets past text that
                // follows them.
                if (!skipPast (2, "?>"))
                    return false;
                // Repeats what the parser skips after an instruction, including the vertical tab
                // and form feed that isSpace leaves out, so that the test below looks at the
                // character the parser would stop on.
                for (;;)
                {
                    while (p != end && (isSpace (*p) || *p == '\v' || *p == '\f'))
                        ++p;
                    if (at ("<!--"))
                    {
                        if (!skipPast (4, "-->"))
                            return false;
                    }
                    else if (at ("<?"))
                    {
                        if (!skipPast (2, "?>"))
                            return false;
                    }
                    else
                        break;
                }
                // Only markup may come next. The end of the text passes here but fails at the top
                // of the outer loop, because an element is still open.
                if (p != end && *p != '<')
                    return false;
            }
            else if (at ("<!") || !startTag())
                return false;
        }
        // What follows the root element is never parsed.
        return true;
    }

private:
    // A slice of the checked text, neither copied nor terminated.
    struct Name
    {
        const char* start;
        size_t length;
    };

    const char* p;
    const char* end;
    int miMaxDepth;
    std::vector<Name> openNames;

    // Compares only when enough bytes remain, so it may be called at the very end of the text,
    // where it returns false.
    bool at (const char* literal) const
    {
        const size_t length = std::strlen (literal);
        return (size_t)(end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    // Moves past the first terminator after the opener's skip characters.
    bool skipPast (size_t skip, const char* terminator)
    {
        // The skip count must be the length of the opener just matched by at(). It keeps the
        // opener's own characters out of the search: in "<!-->" the two dashes cannot also serve
        // as the start of "-->". The cursor stays where it was when no terminator follows.
        const size_t length = std::strlen (terminator);
        for (const char* q = p + skip; (size_t)(end - q) >= length; ++q)
            if (std::memcmp (q, terminator, length) == 0)
            {
                p = q + length;
                return true;
            }
        return false;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameStart (char c)
    {
        // Works on single bytes: each byte from 0x80 up counts as a name character, so names in
        // other scripts pass without being decoded.
        const auto u = (unsigned char)c;
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
    }
    static bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    static bool isHexDigit (char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool skipSpace()
    {
        const char* start = p;
        while (p != end && isSpace (*p))
            ++p;
        return p != start;
    }

    // Blanks, comments, processing instructions and the declaration before
    // the root element.
    bool skipMiscellany()
    {
        // Stops at the first thing that is none of these and still returns true; check() decides
        // whether that is an acceptable root.
        for (;;)
        {
            skipSpace();
            if (at ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return false;
            }
            else if (at ("<?"))
            {
                if (!skipPast (2, "?>"))
                    return false;
            }
            else
                return true;
        }
    }

    bool name (Name& result)
    {
        if (p == end || !isNameStart (*p))
            return false;
        result.start = p;
        while (p != end && isNameChar (*p))
            ++p;
        result.length = (size_t)(p - result.start);
        return true;
    }

    // "&name;", "&#digits;" or "&#xhex;".
    bool reference()
    {
        ++p;
        if (p != end && *p == '#')
        {
            ++p;
            const bool hex = p != end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;
            const char* digits = p;
            while (p != end && (hex ? isHexDigit (*p) : (*p >= '0' && *p <= '9')))
                ++p;
            // At least one digit and at most eight: "&#65;" passes, "&#;" and "&#123456789;" fail.
            // Only the form is checked, neither the number nor whether a named entity exists.
            if (p == digits || p - digits > 8)
                return false;
        }
        else
        {
            Name entity;
            if (!name (entity))
                return false;
        }
        if (p == end || *p != ';')
            return false;
        ++p;
        return true;
    }

    // The value ends at the same quote character that opened it, so the other kind may appear
    // inside. A bare '<' is refused, and '&' must begin a complete reference.
    bool quoted()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        while (p != end && *p != quote)
        {
            if (*p == '<')
                return false;
            if (*p == '&')
            {
                if (!reference())
                    return false;
            }
            else
                ++p;
        }
        if (p == end)
            return false;
        ++p;
        return true;
    }

    // At '<': the tag name, its attributes, and "/>" or ">".
    bool startTag()
    {
        ++p;
        Name tag;
        if (!name (tag))
            return false;
        for (;;)
        {
            const bool spaced = skipSpace();
            if (at ("/>"))
            {
                // A self-closed element gets no end tag, so its name is not pushed.
                p += 2;
                return true;
            }
            if (p != end && *p == '>')
            {
                ++p;
                openNames.push_back (tag);
                // The name is pushed first and counted afterwards: with a limit of 64, the 65th
                // element open at once ends the check.
                return (int)openNames.size() <= miMaxDepth;
            }
            Name attribute;
            // An attribute needs a blank before it, so a="1"b="2" fails at b, while blanks before
            // ">" or "/>" are optional.
            if (!spaced || !name (attribute))
                return false;
            skipSpace();
            if (p == end || *p != '=')
                return false;
            ++p;
            skipSpace();
            if (!quoted())
                return false;
        }
    }

    // At "</": the name of the innermost open element, then ">".
    bool endTag()
    {
        p += 2;
        Name tag;
        if (!name (tag))
            return false;
        // check() calls this only while a name is open, so back() is valid. The reference must not
        // be used after the pop below.
        const Name& open = openNames.back();
        if (tag.length != open.length || std::memcmp (tag.start, open.start, tag.length) != 0)
            return false;
        skipSpace();
        if (p == end || *p != '>')
            return false;
        ++p;
        openNames.pop_back();
        return true;
    }
};
} // namespace

// The text's own UTF-8 storage is read in place, and the caller's reference keeps it alive for the
// length of the call.
bool isSafeXmlDocument (const juce::String& text, int maxDepth)
{
    return DocumentShape (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth).check();
}

// Null can come from either stage: the check refused the text, or the parser itself failed on it.
std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, int maxDepth)
{
    return isSafeXmlDocument (text, maxDepth) ? juce::parseXML (text) : nullptr;
}
