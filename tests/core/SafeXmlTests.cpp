// XML from outside is checked before the framework's parser sees it: what
// that parser cannot survive (a self-expanding entity, nesting deeper than
// allowed, a processing instruction followed by text inside an element, on
// which it loops for ever) is refused; well-formed documents pass.
#include "core/SafeXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST (SafeXml, RefusesWhatTheParserCannotTakeAndPassesWellFormedDocuments)
{
    std::string deep = "<r>";
    for (int i = 0; i < 64; ++i)
        deep += "<a>";
    for (int i = 0; i < 64; ++i)
        deep += "</a>";
    deep += "</r>";

    struct Case
    {
        const char* what;
        std::string text;
        bool safe;
    };
    const Case cases[] = {
        {"a document with a declaration, a comment and references",
         "<?xml version=\"1.0\"?><!-- c --><r a='1 &amp; 2'><b>&#x41;</b><![CDATA[<x>]]></r>", true},
        {"an instruction followed by an element", "<r><?p x?><b/></r>", true},
        {"nesting one level deeper than allowed", deep, false},
        {"a self-expanding entity", "<!DOCTYPE r [<!ENTITY e \"&&e;\">]><r a=\"&e;\"/>", false},
        {"an instruction followed by text", "<r><?p x?>text</r>", false},
        // The parser skips the blanks, comments and instructions after one
        // too, and then hangs on text.
        {"an instruction, blanks and comments, then an element", "<r><?p?> <!-- c --><?q?>\n<b/></r>", true},
        {"an instruction and a comment, then text", "<r><?p?><!---->v</r>", false},
        {"two instructions, then text", "<r><?p?><?q?>v</r>", false},
        {"an unclosed comment", "<r><!-- open</r>", false},
        {"an unclosed element", "<r><b></r>", false},
        {"text alone", "not xml", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::String text (c.text);
        EXPECT_EQ (isSafeXmlDocument (text), c.safe);
        EXPECT_EQ (parseSafeXml (text) != nullptr, c.safe);
    }
}
} // namespace
