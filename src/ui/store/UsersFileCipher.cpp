/*
 * Turns a text into the encrypted content of the users file and back, using OpenSSL's EVP calls
 * and JUCE's Base64. seal() and unseal() mirror each other: the order of nonce, ciphertext and
 * tag, their sizes and the marker fed in as associated data must be changed in both together.
 * unseal() goes on only when isSealed() recognises the marker line. No state is kept between
 * calls, and a failure is reported without its cause.
 */
#include "ui/store/UsersFileCipher.h"

#include "core/SharedHelpers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace usersfile
{
// Changing this text makes files sealed earlier unreadable, since they are recognised by it and
// their tags cover it.
const char* const kSealedMarker = "VandrelUsersFile 2 AES-256-GCM";

namespace
{
    struct CipherContextDeleter
    {
        void operator() (EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free (context); }
    };
    using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

    // Wipes the plain text held in a buffer when it goes.
    struct WipedBuffer
    {
        explicit WipedBuffer (size_t size) : bytes (size) {}
        ~WipedBuffer()
        {
            // A plain memset before the memory is freed may be optimised away; OPENSSL_cleanse is
            // not.
            if (!bytes.empty())
                OPENSSL_cleanse (bytes.data(), bytes.size());
        }
        std::vector<unsigned char> bytes;
    };

    const unsigned char* markerBytes()
    {
        return reinterpret_cast<const unsigned char*> (kSealedMarker);
    }

    int markerLength()
    {
        return (int)std::strlen (kSealedMarker);
    }

    bool isBase64Digit (char c)
    {
        // The padding sign is accepted at any place here; whether it stands where it may is left
        // to the decoder.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=';
    }
} // namespace

bool isSealed (const juce::MemoryBlock& content)
{
    const auto length = (size_t)markerLength();
    // The size must exceed the marker's 30 characters, so that the byte after it exists and can be
    // compared with the line feed.
    return content.getSize() > length && std::memcmp (content.getData(), kSealedMarker, length) == 0 &&
           static_cast<const char*> (content.getData())[length] == '\n';
}

bool makeKey (juce::MemoryBlock& key)
{
    key.setSize ((size_t)kKeySize, true);
    if (RAND_bytes (static_cast<unsigned char*> (key.getData()), kKeySize) == 1)
        return true;
    // An emptied block cannot be mistaken for a key: seal() and unseal() both refuse any size but
    // 32.
    key.reset();
    return false;
}

bool seal (const juce::String& text, const juce::MemoryBlock& key, juce::MemoryBlock& sealed)
{
    sealed.reset();
    if (key.getSize() != (size_t)kKeySize)
        return false;

    // The pointer refers to the string's own memory, so text must outlive it. sizeInBytes() counts
    // the closing zero, hence the - 1.
    const auto utf8 = text.toUTF8();
    const int plainLength = (int)utf8.sizeInBytes() - 1;
    // For 100 bytes of text the body has 12 + 100 + 16 = 128 bytes, which become 172 base64
    // characters.
    std::vector<unsigned char> body ((size_t)(kNonceSize + plainLength + kTagSize));
    unsigned char* nonce = body.data();
    unsigned char* cipherText = nonce + kNonceSize;
    // The nonce must be new for each call: GCM loses its protection when one is used twice with
    // the same key.
    if (RAND_bytes (nonce, kNonceSize) != 1)
        return false;

    CipherContext context (EVP_CIPHER_CTX_new());
    int written = 0, finalWritten = 0;
    // The order is fixed by OpenSSL: cipher, nonce length, key and nonce, associated data (an
    // update without an output buffer), text, final step, tag. The second update overwrites
    // written, so the sum counts the text alone. The chain stops at the first failure.
    const bool ok = context != nullptr &&
                    EVP_EncryptInit_ex (context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl (context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_EncryptInit_ex (context.get(), nullptr, nullptr,
                                        static_cast<const unsigned char*> (key.getData()), nonce) == 1 &&
                    EVP_EncryptUpdate (context.get(), nullptr, &written, markerBytes(), markerLength()) == 1 &&
                    EVP_EncryptUpdate (context.get(), cipherText, &written,
                                       reinterpret_cast<const unsigned char*> (utf8.getAddress()), plainLength) == 1 &&
                    EVP_EncryptFinal_ex (context.get(), cipherText + written, &finalWritten) == 1 &&
                    written + finalWritten == plainLength &&
                    EVP_CIPHER_CTX_ctrl (context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipherText + plainLength) == 1;
    if (!ok)
        return false;

    // The stream replaces the block's content and trims it to the written size only when it is
    // destroyed, here on return.
    juce::MemoryOutputStream out (sealed, false);
    out << kSealedMarker << "\n" << juce::Base64::toBase64 (body.data(), body.size()) << "\n";
    return true;
}

std::optional<juce::String> unseal (const juce::MemoryBlock& content, const juce::MemoryBlock& key)
{
    if (!isSealed (content) || key.getSize() != (size_t)kKeySize)
        return std::nullopt;

    // The body line: base64 digits, then nothing but line ends and blanks.
    const auto* p = static_cast<const char*> (content.getData()) + markerLength() + 1;
    const auto* end = static_cast<const char*> (content.getData()) + content.getSize();
    std::string encoded;
    for (; p < end && isBase64Digit (*p); ++p)
        encoded.push_back (*p);
    for (; p < end; ++p)
        if (*p != '\n' && *p != '\r' && *p != ' ' && *p != '\t')
            return std::nullopt;
    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64 (decoded, juce::StringRef (encoded.c_str())))
        return std::nullopt;
    const int bodyLength = (int)decoded.getDataSize();
    // A body of 128 bytes leaves 100 for the text. Exactly 28 bytes is a sealed empty text; fewer
    // cannot hold nonce and tag.
    const int plainLength = bodyLength - kNonceSize - kTagSize;
    if (plainLength < 0)
        return std::nullopt;

    const auto* nonce = static_cast<const unsigned char*> (decoded.getData());
    const auto* cipherText = nonce + kNonceSize;
    std::vector<unsigned char> tag (cipherText + plainLength, cipherText + plainLength + kTagSize);
    // The extra byte keeps the buffer from being empty: a null output pointer would make the
    // update treat its input as associated data.
    WipedBuffer plain ((size_t)plainLength + 1);

    CipherContext context (EVP_CIPHER_CTX_new());
    int written = 0, finalWritten = 0;
    // The tag has to be set before the final step, which is what checks it. Until that step has
    // succeeded the decrypted bytes are unverified and must not be used.
    const bool ok = context != nullptr &&
                    EVP_DecryptInit_ex (context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl (context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_DecryptInit_ex (context.get(), nullptr, nullptr,
                                        static_cast<const unsigned char*> (key.getData()), nonce) == 1 &&
                    EVP_DecryptUpdate (context.get(), nullptr, &written, markerBytes(), markerLength()) == 1 &&
                    EVP_DecryptUpdate (context.get(), plain.bytes.data(), &written, cipherText, plainLength) == 1 &&
                    EVP_CIPHER_CTX_ctrl (context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex (context.get(), plain.bytes.data() + written, &finalWritten) == 1 &&
                    written + finalWritten == plainLength;
    if (!ok)
        return std::nullopt;

    const auto* text = reinterpret_cast<const char*> (plain.bytes.data());
    if (!isWellFormedUtf8 (text, (size_t)plainLength))
        return std::nullopt;
    return juce::String::fromUTF8 (text, plainLength);
}
} // namespace usersfile
