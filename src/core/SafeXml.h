// XML from outside (packages, presets, the configuration file) checked
// before the framework's parser sees it: that parser recurses once per
// nesting level, expands a document type's entities without bound and loops
// for ever on some malformed texts, so a hostile file could stop the host.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// True when text is one well-formed XML element (after an optional
// declaration, comments and processing instructions) without a document type
// or a processing instruction inside it that text follows, nested at most
// maxDepth deep. The check itself uses no stack per level.
bool isSafeXmlDocument (const juce::String& text, int maxDepth = 64);

// The parsed document, or null when the text is not such a document.
std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, int maxDepth = 64);
