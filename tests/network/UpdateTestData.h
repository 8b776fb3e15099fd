// The update script's replies and the files they name, written into the
// local store server's data folder: a plug-in update with its installer, and
// cabinet packages with the list that announces them.
#pragma once

#include "CabinetPackageWriter.h"
#include "support/CabinetFixtures.h"
#include "support/StoreServerFixture.h"

#include "cabinets/ImpulseBank.h"
#include "network/UpdateInfo.h"

#include <juce_cryptography/juce_cryptography.h>

namespace updatetest
{
// The bytes of an installable cabinet package of that name.
inline juce::MemoryBlock makePackage (const juce::String& name)
{
    const auto bank = std::vector<uint8_t> ((size_t)ImpulseBank::kBankBytes, 0);
    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Version", 2);
    root->setAttribute ("Size", 6);
    CabinetPackageWriter::addDataFile (
        *root, ImpulseBankWriter::makeDataFile (CabinetFixtures::makeHeader (name.toStdString()), bank));
    return CabinetPackageWriter::compressDocument (*root);
}

struct Package
{
    Package (const juce::String& packageName, const juce::MemoryBlock& content, int size = -1,
             const juce::String& checksum = {})
        : name (packageName), bytes (content), announcedSize (size), announcedChecksum (checksum)
    {
    }

    juce::String name;
    juce::MemoryBlock bytes;
    // What the list announces; by default the package's own.
    int announcedSize = -1;
    juce::String announcedChecksum;
};

inline juce::String checksumTextOf (const juce::MemoryBlock& bytes)
{
    int a = 0, b = 0;
    computePackageChecksum (bytes.getData(), bytes.getSize(), a, b);
    return juce::String::toHexString (a) + ";" + juce::String::toHexString (b);
}

// Serves each package under packages/ and lists them all in the cabinet reply.
inline void servePackages (storetest::LocalStoreServer& server, const std::vector<Package>& packages)
{
    juce::String reply = "<?xml version=\"1.0\"?><pellamar>";
    for (const auto& p : packages)
    {
        server.writeDataFile ("packages/" + p.name + ".pmcab", p.bytes);
        reply << "<pmcab><name>" << p.name << "</name><filesize>"
              << (p.announcedSize >= 0 ? p.announcedSize : (int)p.bytes.getSize()) << "</filesize><filechecksum>"
              << (p.announcedChecksum.isNotEmpty() ? p.announcedChecksum : checksumTextOf (p.bytes))
              << "</filechecksum></pmcab>";
    }
    server.writeDataFile ("update/cabinet-updates.xml", reply + "</pellamar>");
}

// Serves an installer under installers/ and a plug-in reply offering it as
// the given version, with the digest given (the installer's own by default).
inline juce::String serveInstaller (storetest::LocalStoreServer& server, const juce::String& fileName,
                                    const juce::MemoryBlock& content, const juce::String& version = "5.0.0",
                                    juce::String digest = {})
{
    server.writeDataFile ("installers/" + fileName, content);
    if (digest.isEmpty())
        digest = juce::MD5 (content).toHexString();
    const auto address = server.getBaseUrl() + "installers/" + juce::URL::addEscapeChars (fileName, false);
    server.writeDataFile ("update/plugin-updates.xml",
                          "<?xml version=\"1.0\"?><pellamar-updates><software-updates>"
                          "<update product=\"obl\" name=\"Vandrel Orbalune\" version=\"" +
                              version +
                              "\"><change-log>New cabinets.</change-log><downloads>"
                              "<download platform=\"Linux64\" runtime=\"vst\"><url>" +
                              address + "</url><md5>" + digest +
                              "</md5></download></downloads></update></software-updates></pellamar-updates>");
    return address;
}
} // namespace updatetest
