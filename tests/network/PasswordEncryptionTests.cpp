// The account password as the store receives it: one 64-byte block per 48
// bytes of UTF-8, each decrypting with the store's private key to its chunk,
// random padding every time, and nothing at all when a block cannot be made.
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"

#include "network/PasswordEncryption.h"

#include <gtest/gtest.h>

namespace
{
using testhelpers::LogMark;

// The tests add nothing to the base fixture. They need only server(), whose public key the
// encryption uses and whose private key turns the blocks back into text.
class PasswordEncryption : public storetest::StoreServerTest
{
};

TEST_F (PasswordEncryption, EachChunkOfUpTo48BytesIsOneBlockThatDecryptsToIt)
{
    struct Case
    {
        juce::String password;
        int blocks;
    };
    // The cases sit on both sides of each 48-byte limit: 48 letters fill one block, 49 start a
    // second, and 97 = 48 + 48 + 1 need a third. The count goes by UTF-8 bytes and not by
    // characters, so 25 two-byte letters already take two blocks.
    const Case cases[] = {
        {"a", 1},
        {juce::String::repeatedString ("p", 48), 1},
        {juce::String::repeatedString ("p", 49), 2},
        {juce::String::repeatedString ("q", 96), 2},
        {juce::String::repeatedString ("q", 97), 3},
        // 24 letters of two UTF-8 bytes each: 48 bytes; one more makes 50.
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 24), 1},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 25), 2},
        {juce::String::fromUTF8 ("p\xc3\xa4sswort \xe2\x82\xac 12"), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.password);
        const auto pwdR = encryptPassword (c.password);
        // A block is 64 bytes and each byte is two hex digits, so 97 bytes give 3 * 128 = 384
        // digits.
        EXPECT_EQ (pwdR.length(), 128 * c.blocks);
        EXPECT_TRUE (pwdR.containsOnly ("0123456789abcdef"));
        EXPECT_EQ (server().decryptPwdR (pwdR), c.password);

        // Block i holds bytes 48 i .. 48 i + 47.
        const std::string utf8 = c.password.toStdString();
        // Checks each block alone, so chunks that were cut at other places cannot pass by joining
        // up correctly. No case splits a letter at a multiple of 48, which is what lets a chunk be
        // compared as text.
        for (int i = 0; i < c.blocks; ++i)
        {
            juce::MemoryBlock block, plain;
            block.loadFromHexString (pwdR.substring (128 * i, 128 * (i + 1)));
            ASSERT_TRUE (server().decryptsBlock (block, plain));
            EXPECT_EQ (plain.toString(), juce::String::fromUTF8 (utf8.substr (48 * (size_t)i, 48).c_str()));
        }
    }
}

TEST_F (PasswordEncryption, AnEmptyPasswordIsOneBlockOfPaddingAlone)
{
    const auto pwdR = encryptPassword ({});
    // An empty password still gives a block, which keeps it distinct from the empty value that
    // stands for failure.
    ASSERT_EQ (pwdR.length(), 128);
    juce::MemoryBlock block, plain;
    block.loadFromHexString (pwdR);
    ASSERT_TRUE (server().decryptsBlock (block, plain));
    EXPECT_EQ (plain.getSize(), 0u);
}

TEST_F (PasswordEncryption, TheSamePasswordEncryptsDifferentlyEachTime)
{
    const auto first = encryptPassword ("same password");
    const auto second = encryptPassword ("same password");
    EXPECT_EQ (first.length(), second.length());
    // With fixed padding the two values would be equal, and equal passwords could be recognised by
    // their ciphertext.
    EXPECT_NE (first, second);
    EXPECT_EQ (server().decryptPwdR (first), server().decryptPwdR (second));
}

TEST_F (PasswordEncryption, TheKeyMayBeGivenInEitherPemForm)
{
    // The server's key as a bare RSA key ("BEGIN RSA PUBLIC KEY") besides the
    // usual public-key form.
    juce::ChildProcess openssl;
    const auto publicKeyFile = server().getRsaPrivateKeyFile().getSiblingFile ("public.pem");
    ASSERT_TRUE (openssl.start (
        juce::StringArray{"openssl", "rsa", "-pubin", "-in", publicKeyFile.getFullPathName(), "-RSAPublicKey_out"},
        juce::ChildProcess::wantStdOut));
    const auto bareKey = openssl.readAllProcessOutput();
    // Stops here if openssl did not run or printed something else, since the loop would then test
    // an unusable key.
    ASSERT_TRUE (bareKey.contains ("BEGIN RSA PUBLIC KEY")) << bareKey;

    for (const auto& pem : {server().getRsaPublicKeyPem(), bareKey})
    {
        auto settings = server().getSettings();
        settings.msRsaPublicKeyPem = pem;
        const ScopedNetworkSettings key (settings);
        EXPECT_EQ (server().decryptPwdR (encryptPassword ("either form")), "either form");
    }
}

TEST_F (PasswordEncryption, NoUsableKeyGivesNoValueAndErr508)
{
    const char* keys[] = {
        "",
        "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n",
        "not a key at all",
    };
    for (const auto* key : keys)
    {
        SCOPED_TRACE (key);
        auto settings = server().getSettings();
        settings.msRsaPublicKeyPem = key;
        const ScopedNetworkSettings broken (settings);
        // Taken after the settings are in place, so the log lines compared below come from the
        // encryption alone.
        const LogMark mark;
        // Two chunks, each failing: the value is empty, not shortened.
        EXPECT_EQ (encryptPassword (juce::String::repeatedString ("x", 60)), "");
        auto lines = mark.lines();
        lines.removeEmptyStrings();
        // The whole list is compared: one line for the password, although it has two chunks (48 +
        // 12 bytes), and nothing else in the log.
        EXPECT_EQ (lines, juce::StringArray ("Err 508"));
    }
}

TEST_F (PasswordEncryption, AChunkOutOfRangeOrWithoutRoomFails)
{
    unsigned char bytes[64] = {};
    unsigned char out[64] = {};
    // Both 0 and 48 are valid counts. The output is a full block however short the input is, so
    // ten bytes with room for 63 must fail.
    const struct
    {
        int count;
        size_t capacity;
        int expected;
    } cases[] = {
        {0, 64, 64}, {48, 64, 64}, {49, 64, -1}, {-1, 64, -1}, {10, 63, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        const LogMark mark;
        EXPECT_EQ (encryptPasswordChunk (bytes, c.count, out, c.capacity), c.expected);
        EXPECT_EQ (mark.lines().contains ("Err 508"), c.expected < 0);
    }
    // A null input with a positive count is refused even though the count is in range.
    EXPECT_EQ (encryptPasswordChunk (nullptr, 4, out), -1);
}
} // namespace
