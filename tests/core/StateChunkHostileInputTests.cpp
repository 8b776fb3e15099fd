// A state trailer that declares a document type is refused before it is
// parsed: the XML parser expands the entities such a declaration defines,
// and one that refers to itself grows without end.
#include "ProcessorFixture.h"

#include "core/StateChunk.h"

#include <string>
#include <vector>

namespace
{
using processortest::ProcessorTest;

juce::MemoryBlock zeroEnded (const std::string& text)
{
    juce::MemoryBlock block (text.data(), text.size());
    block.append ("", 1);
    return block;
}

struct SavedValues
{
    explicit SavedValues (const VandrelProcess& p)
        : host (p.mfVandrelParam, p.mfVandrelParam + kNumHostParams),
          audio (&p.mfAudioParam[0][0], &p.mfAudioParam[0][0] + kMaxChannels * kNumDescriptors),
          alignMode (giUserImpulseAlignMode.load())
    {
    }
    bool operator== (const SavedValues& other) const
    {
        return host == other.host && audio == other.audio && alignMode == other.alignMode;
    }
    std::vector<float> host, audio;
    int alignMode;
};

using StateChunkHostileInput = ProcessorTest;

TEST_F (StateChunkHostileInput, ATrailerDeclaringADocumentTypeIsRefusedAndChangesNothing)
{
    // A trailer that would otherwise be read (alignment 2), with its entity
    // used; and a self-referring entity that must never reach the parser.
    const std::string readable = "<extraStateInfo version=\"263172\"><global-parameters>"
                                 "<user-ir-offset value=\"&two;\"/></global-parameters></extraStateInfo>";
    struct Case
    {
        const char* name;
        std::string text;
    } const cases[] = {
        {"self-referring entity", "<!DOCTYPE r [<!ENTITY a \"&?a;\">]><r>&a;</r>"},
        {"declared entity", "<!DOCTYPE extraStateInfo [<!ENTITY two \"2\">]>" + readable},
        {"lower case, after the XML declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!doctype extraStateInfo [<!ENTITY two \"2\">]>" + readable},
    };

    auto& p = processor();
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        giUserImpulseAlignMode = 1;
        const SavedValues before (p);
        const testhelpers::LogMark mark;
        StateChunk::readTrailer (p, zeroEnded (tc.text));
        EXPECT_TRUE (SavedValues (p) == before);
        EXPECT_TRUE (mark.since().contains ("declares a document type and is left out")) << mark.since();
    }
    giUserImpulseAlignMode = 1;
}
} // namespace
