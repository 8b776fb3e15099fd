/*
 * Encrypts a password piece by piece with the RSA public key of the network settings and joins the
 * cipher blocks as hexadecimal text. encryptPassword walks the UTF-8 bytes and hands each piece to
 * encryptPasswordChunk, which decodes the key anew and sets up its own OpenSSL context. A failed
 * chunk comes back as -1 and turns the whole value into the empty text.
 */
#include "network/PasswordEncryption.h"

#include "core/Logging.h"
#include "network/NetworkSettings.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace
{
struct PkeyDeleter
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};
struct PkeyContextDeleter
{
    void operator() (EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free (context); }
};
struct DecoderDeleter
{
    void operator() (OSSL_DECODER_CTX* context) const { OSSL_DECODER_CTX_free (context); }
};

// The RSA public key of the settings ("PUBLIC KEY" or "RSA PUBLIC KEY" PEM), or null.
std::unique_ptr<EVP_PKEY, PkeyDeleter> makePublicKey()
{
    const auto pem = getNetworkSettings().msRsaPublicKeyPem.toStdString();
    if (pem.empty())
        return nullptr;

    // The decoder stores the new key through this address, so the variable is declared first and
    // outlives the decoder. The returned pointer takes ownership.
    EVP_PKEY* key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderDeleter> decoder (
        OSSL_DECODER_CTX_new_for_pkey (&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (decoder == nullptr)
        return nullptr;

    // The decoder advances the pointer and reduces the length it is given, so it gets these local
    // copies.
    auto data = reinterpret_cast<const unsigned char*> (pem.data());
    size_t length = pem.size();
    if (OSSL_DECODER_from_data (decoder.get(), &data, &length) != 1)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, PkeyDeleter> (key);
}

int failChunk()
{
    writeLogAlways (gsLogText, "Err 508");
    return -1;
}
} // namespace

int encryptPasswordChunk (const void* bytes, int count, unsigned char* out, std::size_t outCapacity)
{
    // A null input is accepted only with a count of 0. PKCS#1 v1.5 padding takes at least 11
    // bytes, so a 64-byte block has room for 53 and a 48-byte chunk fits.
    if (count < 0 || count > kPasswordChunkBytes || (count > 0 && bytes == nullptr) || out == nullptr)
        return failChunk();

    const auto key = makePublicKey();
    if (key == nullptr)
        return failChunk();

    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context (
        EVP_PKEY_CTX_new_from_pkey (nullptr, key.get(), nullptr));
    if (context == nullptr || EVP_PKEY_encrypt_init (context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding (context.get(), RSA_PKCS1_PADDING) != 1)
        return failChunk();

    // An empty message is encrypted too; the library wants a valid pointer for it.
    static const unsigned char noBytes = 0;
    const auto* input = count > 0 ? static_cast<const unsigned char*> (bytes) : &noBytes;

    size_t length = 0;
    // With a null output the call only reports the size needed, which is checked before anything
    // is written to out. The second call replaces length with the bytes really written.
    if (EVP_PKEY_encrypt (context.get(), nullptr, &length, input, static_cast<size_t> (count)) != 1 ||
        length > outCapacity)
        return failChunk();
    if (EVP_PKEY_encrypt (context.get(), out, &length, input, static_cast<size_t> (count)) != 1)
        return failChunk();
    return static_cast<int> (length);
}

juce::String encryptPassword (const juce::String& password)
{
    const char* utf8 = password.toRawUTF8();
    const auto total = static_cast<int> (password.getNumBytesAsUTF8());

    juce::String result;
    int offset = 0;
    // The body runs once even for 0 bytes. With 100 bytes the chunks are 48, 48 and 4, giving
    // three 64-byte blocks or 384 digits. A chunk may end inside a multi-byte character, since the
    // split goes by bytes.
    do
    {
        const int count = juce::jmin (kPasswordChunkBytes, total - offset);
        unsigned char cipher[kPasswordCipherBytes];
        const int length = encryptPasswordChunk (utf8 + offset, count, cipher, sizeof (cipher));
        // A failed chunk fails the whole value: a shortened one is never sent.
        if (length < 0)
            return {};
        // Group size 0 keeps spaces out of the text.
        result << juce::String::toHexString (cipher, length, 0);
        offset += count;
    } while (offset < total);

    // Lowercase hexadecimal text is its own query escape.
    return result;
}
