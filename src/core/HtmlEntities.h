// Decoding of HTML character references in the texts that come from the store
// and cabinet-information servers and in cabinet descriptions.
//
// One pass over the text's UTF-8 bytes: a named reference ("&eacute;", the
// names of HTML 4.01 but "ang", matched case-sensitively), a decimal one
// ("&#233;") or a hexadecimal one ("&#xE9;"), each ended by ";", becomes its
// character. A name that is not in the table, or that is not ended by ";",
// stays as written; an unfinished reference by number is dropped together
// with its "&#", and the byte that ended it is kept.
//
// Safe on any thread: the name table is built once, on first use, and every
// call keeps its own state. Memory beyond the output stays bounded whatever
// the input (names are never buffered past the longest name in the table,
// numbers stop growing past U+10FFFF).
#pragma once

#include <juce_core/juce_core.h>

// Written for a reference that names no character: a number above U+10FFFF,
// a surrogate, or 0 (which would end the text).
constexpr juce::uint32 kHtmlReplacementCharacter = 0xFFFD;

// The text with its character references replaced; the result is read back
// from the decoded bytes as UTF-8, a malformed sequence (from a text that
// already had one) as U+FFFD.
juce::String decodeHtmlEntities (const juce::String& text);

// The stream form: decodes input to its end into output.
void decodeHtmlEntities (juce::InputStream& input, juce::OutputStream& output);

// Writes one code point as UTF-8, in one to four bytes. A value UTF-8 cannot
// carry (a surrogate, or above U+10FFFF) is written as
// kHtmlReplacementCharacter.
void appendUtf8 (juce::OutputStream& output, juce::uint32 codePoint);
