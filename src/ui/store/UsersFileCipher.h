// The sealed form of the users file: a marker line, then on one line the
// base64 text of a random 12-byte nonce, the AES-256-GCM ciphertext of the
// document's UTF-8 text and the 16-byte tag, with the marker as associated
// data. The 32-byte key is random and lives in a file of its own beside the
// users file, readable by its owner only. Anyone who changes a byte, swaps
// the marker or uses another key gets no text at all.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace usersfile
{
// The first line of a sealed file, without its line feed.
extern const char* const kSealedMarker;
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// True when the content starts with the marker line.
bool isSealed (const juce::MemoryBlock& content);

// A fresh random key; false when the system's random source failed.
bool makeKey (juce::MemoryBlock& key);

// The whole sealed file for the text; false when the key is not 32 bytes or
// encryption failed.
bool seal (const juce::String& text, const juce::MemoryBlock& key, juce::MemoryBlock& sealed);

// The text sealed in the content, or nothing when the content is not a sealed
// file, is damaged, or was sealed with another key, or the text is not UTF-8.
std::optional<juce::String> unseal (const juce::MemoryBlock& content, const juce::MemoryBlock& key);
} // namespace usersfile
