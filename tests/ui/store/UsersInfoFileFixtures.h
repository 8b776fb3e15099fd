// The users-file tests' fixtures: a writer of the files earlier versions
// wrote (the document's UTF-8 bytes combined with the machine's content key,
// as hexadecimal text), an independent copy of the password's stored form,
// and a fixture that points the users file at a fresh data tree on a machine
// with a known identifier and leaves no account behind.
#pragma once

#include "support/ProcessorFixture.h"
#include "support/TestHelpers.h"

#include "core/ProcessWideObjects.h"
#include "platform/MachineId.h"
#include "ui/store/UsersInfoFile.h"

#include <juce_core/juce_core.h>

namespace usersfiletest
{
// The machine of the tests, and the content key its identifier gives: the
// MD5 of "0123456789abcdef0123456789abcdef" and a zero byte, worked out by
// hand with md5sum.
constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";
constexpr const char* kMachineContentKey = "746e7a525dee130754d60b0f0f594abe";

// Bytes combined with a key's characters at the same position modulo its length.
inline juce::MemoryBlock combined (const juce::MemoryBlock& bytes, const juce::String& key)
{
    juce::MemoryBlock out (bytes);
    auto* data = static_cast<juce::uint8*> (out.getData());
    const auto* k = key.toRawUTF8();
    const auto keyLength = (size_t)key.getNumBytesAsUTF8();
    for (size_t i = 0; i < out.getSize(); ++i)
        data[i] = (juce::uint8) (data[i] ^ (juce::uint8)k[i % keyLength]);
    return out;
}

inline juce::String lowerHex (const juce::MemoryBlock& bytes)
{
    juce::String text;
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    for (size_t i = 0; i < bytes.getSize(); ++i)
        text << juce::String::toHexString ((int)data[i]).paddedLeft ('0', 2);
    return text;
}

inline juce::MemoryBlock utf8Bytes (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// The whole content of a users file of an earlier version.
inline juce::String legacyUsersFileText (const juce::String& documentText,
                                         const juce::String& contentKey = kMachineContentKey)
{
    return lowerHex (combined (utf8Bytes (documentText), contentKey));
}

// A password in the stored form of the document, with the key given.
inline juce::String storedPassword (const juce::String& plain, const juce::String& passwordKey)
{
    return lowerHex (combined (utf8Bytes (plain), passwordKey));
}

// The users document text as earlier versions wrote it, from its elements.
inline juce::String usersDocument (const juce::String& innerXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<UsersInfo>\n" + innerXml + "\n</UsersInfo>\n";
}

class UsersFileTest : public processortest::FreshDataTreeTest
{
protected:
    void SetUp() override
    {
        FreshDataTreeTest::SetUp();
        platform::setMachineIdOverride (juce::String (kMachineId));
        mFolder = mRoot.getChildFile ("Pellamar").getChildFile (gsUsersFolderName);
        mFile = mFolder.getChildFile (gsUsersFileName);
        gsUsersFilePath.set (mFile.getFullPathName());
        forgetAccount();
    }

    void TearDown() override
    {
        forgetAccount();
        platform::setMachineIdOverride (std::nullopt);
        FreshDataTreeTest::TearDown();
    }

    static void forgetAccount()
    {
        UsersInfoFile::getInstance().deleteCurrentUser();
        giUserAsDefault = 0;
        gsUserFirstName = {};
        gsUserLastName = {};
        gsUserLogin = {};
        gsUserPassword = {};
        giUserId = -1;
        gsRequestLogin.set ({});
        gsRequestPassword.set ({});
        gsRequestPwdR.set ({});
    }

    static UsersInfoFile& users() { return UsersInfoFile::getInstance(); }

    void writeLegacy (const juce::String& innerXml, const juce::String& contentKey = kMachineContentKey) const
    {
        mFolder.createDirectory();
        mFile.replaceWithText (legacyUsersFileText (usersDocument (innerXml), contentKey));
    }

    // The document in the file as the system reads it (either form).
    std::unique_ptr<juce::XmlElement> readBack() const
    {
        juce::MemoryBlock content, key;
        if (!mFile.loadFileAsData (content))
            return nullptr;
        const auto keyFile = mFolder.getChildFile (gsUsersKeyFileName);
        const bool haveKey = keyFile.loadFileAsData (key);
        return UsersInfoFile::readContent (content, haveKey ? &key : nullptr);
    }

    // The files beside the users file that an unreadable one was moved to.
    juce::Array<juce::File> movedAside() const
    {
        return mFolder.findChildFiles (juce::File::findFiles, false, juce::String (gsUsersFileName) + ".unreadable-*");
    }

    juce::File mFolder, mFile;
};
} // namespace usersfiletest
