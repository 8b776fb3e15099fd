// Arbitrary bytes as the local users file, in both forms: read as a file of
// an earlier version (on a machine of known identifier) and as a sealed file
// under a known key, and every document that reads walked as the account
// reading does (default user, each record with its favourites, passwords).
#include "UsersFileFuzzInput.h"

#include "core/Logging.h"
#include "platform/MachineId.h"
#include "ui/store/UsersInfoFile.h"

#include <cstddef>
#include <cstdint>

namespace
{
void readAsTheAccountDoes (const juce::XmlElement& document)
{
    if (const auto* defaultUser = document.getChildByName ("DefaultUser"))
    {
        UserForm user;
        UsersInfoFile::readUser (document, defaultUser->getStringAttribute ("Email"), user);
        readStoredPassword (defaultUser->getStringAttribute ("Password"));
    }
    if (const auto* users = document.getChildByName ("UsersForm"))
        for (const auto* record : users->getChildIterator())
        {
            UserForm user;
            UsersInfoFile::readUser (document, record->getStringAttribute ("Login"), user);
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool machineSet = []
    {
        platform::setMachineIdOverride (juce::String (usersfilefuzz::kMachineId));
        return true;
    }();
    static const juce::MemoryBlock key = usersfilefuzz::sealKey();
    juce::ignoreUnused (machineSet);

    const juce::MemoryBlock content (data, size);
    for (const auto* sealKey : {&key, static_cast<const juce::MemoryBlock*> (nullptr)})
        if (const auto document = UsersInfoFile::readContent (content, sealKey))
            readAsTheAccountDoes (*document);

    // The readers log what they refuse; keep the log from growing without end.
    gsLogText.clear();
    return 0;
}
