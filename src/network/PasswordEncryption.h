// The account password as the store receives it ("pwdR"): its UTF-8 bytes in
// chunks of at most 48, each encrypted with the store's RSA public key (the
// network settings' key, PKCS#1 v1.5 padding), as lowercase hexadecimal text
// in chunk order. Stateless; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

constexpr int kPasswordChunkBytes = 48;
// The cipher block of the store's 512-bit key.
constexpr int kPasswordCipherBytes = 64;

// The "pwdR" value of the password; an empty password gives one block too.
// When any chunk fails to encrypt ("Err 508" is logged for it) the result is
// the empty text, so that no shortened value is ever sent.
juce::String encryptPassword (const juce::String& password);

// Encrypts count bytes (0..48) into out (outCapacity bytes); returns the
// number of cipher bytes written, or -1 after logging "Err 508" (no usable
// key, a count out of range, a cipher larger than out).
int encryptPasswordChunk (const void* bytes, int count, unsigned char* out,
                          std::size_t outCapacity = kPasswordCipherBytes);
