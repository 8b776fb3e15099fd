// Writes the starting corpus of every fuzz target into <folder>/<target>/:
// cabinet packages as delivered, unpacked, with an external data file and as
// cabinet-information files, and descriptions of both versions with
// character references, host state chunks of every layout, and user impulse
// files (WAV, AIFF, both .vur kinds) and users files in both forms, all made
// from the formats.
#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"
#include "StateChunkWriter.h"
#include "core/SharedHelpers.h"
#include "fuzz/UsersFileFuzzInput.h"
#include "platform/MachineId.h"
#include "presets/Preset.h"
#include "support/PresetFixtures.h"
#include "ui/store/UsersFileCipher.h"
#include "ui/store/UsersInfoFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Encodes a 4 by 3 pixel image of one colour as PNG in memory and copies the bytes out, because
// the stream owns its buffer and goes away with the function. The fill covers the whole bounds, so
// the picture depends on the colour alone.
std::vector<uint8_t> smallPng (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    const auto* bytes = static_cast<const uint8_t*> (out.getData());
    return {bytes, bytes + out.getDataSize()};
}

// A stand-in data file: a length, a few header bytes and a short bank.
std::vector<uint8_t> smallDataFile()
{
    // 284 bytes in all: 4 for the length, 216 of header and 64 of bank. What is not set below
    // stays zero.
    std::vector<uint8_t> data (4 + 216 + 64, 0);
    // With the three zero bytes after it, this reads as a little-endian 32-bit 216, the size of
    // the header that follows. Change the header size here and in the bank's start together.
    data[0] = 216;
    data[4 + 1] = 216;
    // The bank starts at index 220, where 220 * 37 = 8140 leaves 204 in a byte; the next two are
    // 241 and 22. As 37 is odd, the 64 bytes all differ, so a shifted or repeated read shows.
    for (size_t i = 4 + 216; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 37);
    return data;
}

// Fills a root the caller has made. The two versions differ in the Version attribute alone, so any
// difference in how they are read comes from that number. Call it once for a root: attributes
// would be replaced, but the child elements would be added a second time.
void describe (juce::XmlElement& root, int version)
{
    root.setAttribute ("Date", "2014-05-24");
    root.setAttribute ("Hauteur", 420);
    root.setAttribute ("HauteurCm", 71);
    root.setAttribute ("OffsetY", -12);
    root.setAttribute ("CrdMicX", 120);
    root.setAttribute ("CrdMicY", 88);
    // Half of a coordinate pair: CrdMicY_b is absent here, and the complete preview package adds
    // it for itself. The corpus so holds descriptions with and without the second half.
    root.setAttribute ("CrdMicX_b", 0);
    root.setAttribute ("Version", version);
    root.setAttribute ("InfDate", "2019-1-7");
    root.setAttribute ("OnSale", 0);
    root.setAttribute ("Studio", "Seed Studio");
    root.setAttribute ("Size", 6);
    root.setAttribute ("Instrument", 1);
    root.setAttribute ("Open", 1);
    // The references are plain characters of the text here. Writing the document escapes each
    // ampersand, so &eacute; is stored as &amp;eacute; and an XML parser gives back the reference,
    // not the letter. Resolving it takes a second step in the reader. Named, decimal and
    // hexadecimal forms are present, and 1F600 lies beyond 16 bits.
    root.createNewChildElement ("CabDsc")->addTextElement ("A caf&eacute; &amp; &#233;&#x1F600; &lt;b&gt; &apos;");
    auto* mics = root.createNewChildElement ("Mics");
    mics->createNewChildElement ("mic")->setAttribute ("name", "Dyn 57");
    // A mic without a name, for the path where the attribute is missing.
    mics->createNewChildElement ("mic");
    auto* catgs = root.createNewChildElement ("CATGS");
    catgs->createNewChildElement ("c")->setAttribute ("name", "Vintage");
}

// Every seed ends here. The folder is made on demand with its parents, and an existing file of the
// same name is replaced, so a second run refreshes the corpus but leaves files of other names
// alone. JUCE deletes the target when given zero bytes, so empty content leaves no file.
void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

// Stores the document in the compressed form. The one description that must stay readable XML goes
// straight to write instead.
void writePackage (const juce::File& folder, const juce::String& name, const juce::XmlElement& root)
{
    write (folder, name, CabinetPackageWriter::compressDocument (root));
}

// For the makers that return vectors: the bytes are copied into a block and passed to the overload
// above, so both share its rules for folders, replacement and empty content.
void write (const juce::File& folder, const juce::String& name, const std::vector<uint8_t>& bytes)
{
    write (folder, name, juce::MemoryBlock (bytes.data(), bytes.size()));
}

// The XML trailer with the alignment mode and a few raw values.
std::string chunkTrailer()
{
    // Eight floats from 0 to 0.875 in steps of 0.125, 32 bytes in the machine's own byte order.
    // Each is exact in binary, so a reader gives back the same value without rounding; i = 3 gives
    // 0.375.
    juce::MemoryBlock words;
    for (int i = 0; i < 8; ++i)
    {
        const float value = 0.125f * (float)i;
        words.append (&value, sizeof value);
    }
    juce::XmlElement root ("extraStateInfo");
    // The same version constant that the chunk carrying this trailer is laid out with, so the two
    // agree.
    root.setAttribute ("version", statechunkwriter::kCurrentVersion);
    auto* globals = root.createNewChildElement ("global-parameters");
    globals->createNewChildElement ("user-ir-offset")->setAttribute ("value", 0);
    auto* host = globals->createNewChildElement ("vandrel-parameters");
    // The count has to match the floats in the text. JUCE's own Base64 form puts the byte count
    // and a dot first, so the text begins with "32." and a standard decoder would not read it.
    host->setAttribute ("parametersCount", 8);
    host->addTextElement (words.toBase64Encoding());
    auto* audio = globals->createNewChildElement ("audio-parameters");
    audio->setAttribute ("instancesCount", 1);
    audio->setAttribute ("parametersCount", 8);
    audio->addTextElement (words.toBase64Encoding());
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine());
    // Building the string from a C pointer stops at the terminator and leaves it out. The zero
    // byte is therefore added by hand, which makes it part of the trailer's size.
    return std::string (text.toRawUTF8()) + std::string (1, '\0');
}

// Chunks of every layout: this version's with links, paths, filters and the
// trailer, more channels than an instance has, Arcade mode, and the older
// layouts down to the one without channel blocks.
void writeStateChunks (const juce::File& folder)
{
    using statechunkwriter::kCurrentVersion;
    using statechunkwriter::plainLayout;
    // The fullest chunk: four channels of which the first three get a different kind of path each,
    // while the fourth keeps what plainLayout gives it.
    auto current = plainLayout (kCurrentVersion, 4, 0.5f);
    current.channels[0].pairLinked = true;
    current.channels[0].cabinetPath = "/nowhere/Vintage 4x12.obl";
    current.channels[1].cabinetPath = "/nowhere/impulses/Room.wav";
    // A path with a drive letter and backslashes beside the two with forward slashes. Code that
    // splits at forward slashes alone takes the whole text for one name.
    current.channels[2].cabinetPath = "D:\\IR\\Old\\Hall.aiff";
    current.presetName = "Clean.xml";
    current.searchText = "4x12";
    current.trailer = chunkTrailer();
    write (folder, "current", statechunkwriter::write (current).data);

    // The channel count is far above the four of the current chunk, so a reader has to bound its
    // loop by what it can hold and not by the number in the chunk.
    auto wide = plainLayout (kCurrentVersion, 22, 0.25f);
    write (folder, "twenty-two", statechunkwriter::write (wide).data);

    auto arcade = plainLayout (kCurrentVersion, 2, 0.5f);
    // This one value is what sets the seed apart from an ordinary two-channel chunk of the same
    // version.
    arcade.globals[2] = 1.0f;
    write (folder, "arcade", statechunkwriter::write (arcade).data);

    // From newest to oldest, since each older layout is read by a different path. The hexadecimal
    // number also names the file, so 0x30300 becomes "version-30300".
    for (int version : {0x30300, 0x30210, 0x30200, 0x30100, 0x30001, 0x20016})
    {
        auto old = plainLayout (version, 2, 0.375f);
        old.presetName = "Old.xml";
        write (folder, "version-" + juce::String::toHexString (version), statechunkwriter::write (old).data);
    }
}

// Renders a short decaying sine through the given JUCE format and returns the file's bytes. A
// format that refuses the rate, channels or bit depth gives an empty vector, and write then leaves
// no file for it.
std::vector<uint8_t> audioFile (juce::AudioFormat& format, int rate, int channels, int bits, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // The level falls by a factor of e every 40 samples and stays below 1, so integer formats do
    // not clip. The channel number shifts the phase: at i = 0 the first channel is 0 and the
    // second about 0.84, which makes swapped or merged channels visible.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (float)(std::exp (-i / 40.0) * std::sin (0.3 * i + c)));
    // A raw pointer because ownership depends on the outcome: a writer that is created takes the
    // stream and deletes it, while a failed creation leaves it here to be deleted by hand.
    auto* stream = new juce::MemoryOutputStream();
    juce::MemoryBlock block;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, rate, (unsigned)channels, bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
        writer->flush();
        // The copy has to be taken inside this block. The writer's end destroys the stream, and
        // the pointer would dangle after it.
        block = stream->getMemoryBlock();
    }
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return {bytes, bytes + block.getSize()};
}

// WAV and AIFF files of both rate families, mono and stereo, and both kinds
// of .vur file.
void writeImpulseFiles (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    write (folder, "mono-44k-16", audioFile (wav, 44100, 1, 16, 2000));
    write (folder, "stereo-96k-24", audioFile (wav, 96000, 2, 24, 1000));
    // JUCE writes 32-bit WAV as floating point, so this seed reaches a different sample format
    // from the integer ones.
    write (folder, "float-48k", audioFile (wav, 48000, 1, 32, 1800));
    write (folder, "aiff-48k-24", audioFile (aiff, 48000, 2, 24, 1900));
    // 300 samples at 88.2 kHz last about 3.4 ms, by far the shortest impulse of the set.
    write (folder, "aiff-88k-16", audioFile (aiff, 88200, 1, 16, 300));

    // A decaying cosine in doubles. It starts at exactly 1, its peak, so the impulse has no
    // silence in front.
    std::vector<double> samples (2048);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::exp (-(double)i / 60.0) * std::cos (0.2 * (double)i);
    write (folder, "single-vur", ImpulseBankWriter::makeSingleImpulseVur (samples));
    ImpulseBankWriter::SpectralKernel kernels[ImpulseBankWriter::kNumKernels];
    for (auto& kernel : kernels)
    {
        // Magnitudes and phases get the same length, one pair for each of the 1024 entries, and
        // every kernel is alike.
        kernel.magnitudes.assign (1024, 0.5);
        kernel.phases.assign (1024, 0.25);
    }
    write (folder, "spectral-vur", ImpulseBankWriter::makeSpectralVur (kernels));
}
} // namespace

// Preset files of every kind and a configuration document.
static void writePresets (const juce::File& folder)
{
    // Of the three instances, the one at index 1 gets a mode, a name and a path; the others keep
    // their defaults, so set and unset fields stand side by side.
    Preset preset;
    preset.product = 3;
    preset.formatVersion = 8;
    preset.instanceCount = 3;
    preset.pairLinks[0] = 1;
    preset.cabinetModes[1] = 1;
    preset.cabinetNames[1] = "Room";
    preset.impulsePaths[1] = "D:\\IR\\Room.wav";
    const auto xml = preset.toXml()->toString();
    // The byte count leaves out the terminating zero, so the file ends with the last character of
    // the XML, unlike the chunk trailer.
    write (folder, "xml-vdr", juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()));
    // GUISize spells its attribute "value" where the other elements have "Value", and XML names
    // are case-sensitive. ArcadeMode has no attribute at all, so its presence is all a reader can
    // go by.
    const juce::String config = "<Orbalune Version=\"4\"><PresetFolder Path=\"/tmp\"/><UpdateAlerts Value=\"1\"/>"
                                "<CreateTrace Value=\"2\"/><GUISize value=\"0.75\"/><ArcadeMode/></Orbalune>";
    write (folder, "config", juce::MemoryBlock (config.toRawUTF8(), config.getNumBytesAsUTF8()));

    // One instance serves the three binary kinds, so these seeds differ in their container and not
    // in the settings they hold. Kind 3 carries it twice.
    const presetfixtures::BinaryInstance cab{{{10, 1}, {11, 3}, {272, 1}, {301, 63}, {306, 1}}, "Cab", "C:/IR/"};
    write (folder, "binary-kind1", presetfixtures::binaryVdrKind1 (1, cab));
    write (folder, "binary-kind2", presetfixtures::binaryVdrKind2 (1, cab));
    write (folder, "binary-kind3", presetfixtures::binaryVdrKind3 (3, {0, 60, 60, 2, 1, 2, 0, 5}, {cab, cab}));
    write (folder, "pvm", presetfixtures::pvmFile (2, {{273, 3}, {282, 2}}, {{276, 1}}));
    write (folder, "preset", presetfixtures::presetFile ("Green", {{274, 40}}));
}

// Store preview packages: complete, with the data alone, and with pictures
// and a description but no data.
void writePreviewPackages (const juce::File& folder)
{
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 2);
        // Completes the pair that describe leaves half set.
        root->setAttribute ("CrdMicY_b", 40);
        CabinetPackageWriter::addDataFile (*root, smallDataFile());
        CabinetPackageWriter::addPicture (*root, "Image", smallPng (juce::Colours::brown));
        CabinetPackageWriter::addPicture (*root, "Image_t", smallPng (juce::Colours::black));
        CabinetPackageWriter::addPicture (*root, "Image_b", smallPng (juce::Colours::grey));
        writePackage (folder, "complete", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        CabinetPackageWriter::addDataFile (*root, smallDataFile());
        writePackage (folder, "data-only", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 1);
        // The first four bytes of the PNG signature and nothing else. It looks like a picture at
        // its start but cannot be decoded, so the reader has to cope with a failed image.
        CabinetPackageWriter::addPicture (*root, "Image_b", {0x89, 'P', 'N', 'G'});
        writePackage (folder, "no-data", *root);
    }
}

// Users files in both forms: one of an earlier version (the document's bytes
// combined with the fuzz machine's content key, as hexadecimal text) and one
// sealed under the fuzz key, with a default user, records and favourites.
void writeUsersFiles (const juce::File& folder)
{
    // Has to come before the key is taken below. The fuzz target sets the same identifier, and
    // with another one it would get a different key and see noise in place of XML.
    platform::setMachineIdOverride (juce::String (usersfilefuzz::kMachineId));
    // The default user's address equals the first record's login, so looking it up finds a record.
    // That record has a favourite with a path and one without; the second record lacks a last name
    // and a favourites list.
    const juce::String document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<UsersInfo>\n"
        "  <DefaultUser Email=\"ann@example.com\" Password=\"" +
        makeStoredPassword ("pass word") +
        "\"/>\n  <UsersForm>\n"
        "    <UserForm ID=\"0\" Login=\"ann@example.com\" FirstName=\"Ann\" LastName=\"Lee\">\n"
        "      <FavList>\n        <Fav name=\"Caldora\" type=\"0\"/>\n"
        "        <Fav name=\"room.wav\" type=\"2\" user_path=\"/impulses/room.wav\"/>\n"
        "      </FavList>\n    </UserForm>\n"
        "    <UserForm ID=\"1\" Login=\"bob@example.com\" FirstName=\"Bob\"/>\n"
        "  </UsersForm>\n</UsersInfo>\n";

    juce::MemoryBlock bytes (document.toRawUTF8(), document.getNumBytesAsUTF8());
    // XOR undoes itself: applying the same key again gives back the document, which is how the
    // earlier form can be read.
    xorWithKey (bytes, getMachineIdHash());
    // A group size of 0 keeps JUCE from putting spaces between the bytes, so each byte is exactly
    // two digits, 0x3C becoming "3c".
    const auto legacy = juce::String::toHexString (bytes.getData(), (int)bytes.getSize(), 0).toLowerCase();
    write (folder, "earlier", juce::MemoryBlock (legacy.toRawUTF8(), legacy.getNumBytesAsUTF8()));

    juce::MemoryBlock sealed;
    if (usersfile::seal (document, usersfilefuzz::sealKey(), sealed))
        write (folder, "sealed", sealed);
    // Takes the override away again, so that nothing after this runs under the fuzz machine's
    // identifier.
    platform::setMachineIdOverride (std::nullopt);
}

// Update script replies (a plug-in offer with two downloads, a cabinet list)
// and "Last-Modified" texts of the fixed form and of two others.
void writeUpdateReplies (const juce::File& scripts, const juce::File& dates)
{
    auto text = [] (const juce::File& folder, const juce::String& name, const juce::String& content)
    { write (folder, name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8())); };
    // Both downloads are for the same platform and the vst3 one comes first. The fuzz target asks
    // for "vst", so the reader has to pass over the first by its runtime. The second address has
    // an escaped space and a query, which matter when a file name is made from it, and its
    // checksum is in capitals.
    text (scripts, "plugin",
          "<?xml version=\"1.0\"?><pellamar-updates><software-updates>"
          "<update product=\"obl\" name=\"Vandrel Orbalune\" version=\"4.5.0\"><change-log>Notes</change-log>"
          "<downloads><download platform=\"Linux64\" runtime=\"vst3\"><url>https://127.0.0.1/a.bin</url>"
          "<md5>0123456789abcdef0123456789abcdef</md5></download>"
          "<download platform=\"Linux64\" runtime=\"vst\"><url>https://127.0.0.1/dl/Setup%201.run?x=1</url>"
          "<md5>0123456789ABCDEF0123456789ABCDEF</md5></download></downloads></update>"
          "</software-updates></pellamar-updates>");
    // One checksum field holds two values with a semicolon between them, the other a single digit.
    text (scripts, "cabinets",
          "<pellamar><pmcab><name>Big Box</name><filesize>1234</filesize><filechecksum>1f;a2</filechecksum></pmcab>"
          "<pmcab><name>Other</name><filesize>77</filesize><filechecksum>3</filechecksum></pmcab></pellamar>");
    text (dates, "fixed", "Sun, 06 Nov 1994 08:49:37 GMT");
    text (dates, "older-form", "Sunday, 06-Nov-94 08:49:37 GMT");
    // The day is padded with a blank to two places, so splitting this text at single blanks gives
    // an empty part.
    text (dates, "c-form", "Sun Nov  6 08:49:37 1994");
}

// Store catalogue replies, each behind the byte that chooses its reader:
// promotions, categories, a product list and a cabinet name.
void writeStoreReplies (const juce::File& folder)
{
    // The first byte is the number itself and not a digit character: kind 1 is the byte 1, not 49.
    // The reply's text follows without a terminator.
    auto reply = [&folder] (const juce::String& name, char kind, const juce::String& content)
    {
        juce::MemoryBlock bytes (&kind, 1);
        bytes.append (content.toRawUTF8(), content.getNumBytesAsUTF8());
        write (folder, name, bytes);
    };
    // The entries are in descending order of identifier and quantity, so a reader that relies on
    // sorted input is found out.
    reply ("discounts", 0,
           "<promotions><discount discountID=\"7\" discountName=\"Seven &amp; up\" discountQuantity=\"3\""
           " discountPercent=\"10\"/><discount discountID=\"2\" discountName=\"Two\" discountQuantity=\"2\""
           " discountPercent=\"5\"/></promotions>");
    reply ("free-cabinets", 0,
           "<p><free-cab index=\"4\" discountName=\"Free\" enabledAfter=\"5\" numberOfFreeCab=\"1\"/>"
           "<discount discountID=\"1\"/></p>");
    // The value 11 stands twice in the bought list and again in the other one. The second category
    // has two empty lists and no description.
    reply ("categories", 1,
           "<categories><category catID=\"1\" catName=\"Guitar\" catDescription=\"Cabs\">"
           "<cabsBought a=\"11\" b=\"11\"/><cabsNotBought x=\"20\" y=\"11\"/></category>"
           "<category catID=\"2\" catName=\"Empty\"><cabsBought/><cabsNotBought/></category></categories>");
    reply ("refused", 1, "false");
    // Besides a complete product there is one whose name points to a parent folder and whose date
    // has month and day zero, and one with no attributes.
    reply ("products", 2,
           "<?xml version=\"1.0\"?><response><taxRate value=\"19.6\"/><products>"
           "<product name=\"Vintage 4x12\" id=\"17\" onSale=\"1\" cabBought=\"0\" cabSize=\"4x12\""
           " cabRate=\"3.5\" rated=\"1\" cabPrice=\"10\" isDiscountable=\"1\" infDate=\"2020-03-04\"/>"
           "<product name=\"../up\" id=\"18\" cabBought=\"1\" infDate=\"0000-00-00\"/><product/>"
           "</products></response>");
    reply ("no-tax-rate", 2, "<r><products/></r>");
    reply ("name", 3, "Vintage 4x12");
    reply ("climbing-name", 3, "../../etc/passwd");
    // Month 13 and day 0 are both out of range, though the text has the shape of a date.
    reply ("date", 3, "2021-13-00");
}

int main (int argc, char** argv)
{
    // juce::File wants an absolute path, so a relative one is refused here, before any file is
    // written.
    if (argc != 2 || !juce::File::isAbsolutePath (argv[1]))
    {
        std::fprintf (stderr, "usage: vandrel_fuzz_seeds ABSOLUTE_FOLDER\n");
        return 2;
    }
    const juce::File out (argv[1]);
    const auto packages = out.getChildFile ("fuzz_cabinet_package");
    const auto descriptions = out.getChildFile ("fuzz_cabinet_description");

    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 2);
        CabinetPackageWriter::addDataFile (*root, smallDataFile());
        // Tags and colours are paired by index, so both arrays need the loop's four entries.
        // Image_c appears in no other seed.
        const char* tags[] = {"Image", "Image_t", "Image_b", "Image_c"};
        const juce::Colour colours[] = {juce::Colours::brown, juce::Colours::black, juce::Colours::grey,
                                        juce::Colours::white};
        for (int i = 0; i < 4; ++i)
            CabinetPackageWriter::addPicture (*root, tags[i], smallPng (colours[i]));
        writePackage (packages, "delivered", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 2);
        // Takes the place of the data file, which this document does not have. The same document
        // then serves as a package and as a description.
        root->createNewChildElement ("Oblmd5")->setAttribute ("time", "24 May 2014");
        writePackage (packages, "unpacked", *root);
        writePackage (descriptions, "version2", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        // No bytes and the flag set: the package says that its data lies outside. It has no
        // description either.
        CabinetPackageWriter::addDataFile (*root, {}, true);
        CabinetPackageWriter::addPicture (*root, "Image_t", smallPng (juce::Colours::red));
        writePackage (packages, "external", *root);
    }
    {
        auto root = CabinetPackageWriter::makeRoot();
        describe (*root, 1);
        writePackage (descriptions, "version1", *root);
        // The same document as version1 but as bare XML, so the description reader meets
        // compressed and uncompressed input with equal content.
        const auto text = root->toString();
        write (descriptions, "plain", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    writeStateChunks (out.getChildFile ("fuzz_state_chunk"));
    writeImpulseFiles (out.getChildFile ("fuzz_impulse_files"));
    writePresets (out.getChildFile ("fuzz_presets"));
    writePreviewPackages (out.getChildFile ("fuzz_preview_package"));
    writeUsersFiles (out.getChildFile ("fuzz_users_file"));
    writeUpdateReplies (out.getChildFile ("fuzz_update_script"), out.getChildFile ("fuzz_last_modified"));
    writeStoreReplies (out.getChildFile ("fuzz_store_replies"));
    return 0;
}
