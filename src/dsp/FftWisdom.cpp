/*
 * Keeps FFTW's measured plans in a checked text file, so that later processes need not measure
 * them again. Planning code calls importBeforePlanningLocked under the planner lock, makes its
 * plans, releases the lock and then calls notePlansMade, which saves at once or leaves the save to
 * the outermost SaveBatch of the thread. A save merges a file not read yet, exports under the
 * planner lock and writes after releasing it. The header ties the wisdom to one FFTW version and
 * one processor, and a file that fails a check is logged and later replaced.
 */
#include "dsp/FftWisdom.h"

#include "platform/FileReplacement.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include <fftw3.h>

#include "core/Logging.h"
#include "core/ProcessFolders.h"
#include "dsp/FFT_Real_Lib.h"

namespace FftWisdom
{
namespace
{
    // Writer and reader share these texts, and the spaces ending the keys are part of them.
    // Changing one makes existing files count as damaged.
    constexpr std::string_view kMagicLine = "Vandrel FFT wisdom 1";
    constexpr std::string_view kFftwKey = "fftw ";
    constexpr std::string_view kCpuKey = "cpu ";
    constexpr std::string_view kBytesKey = "bytes ";
    constexpr std::string_view kCheckKey = "check ";

    // Far above any real wisdom (a few kilobytes); a bigger file is not ours.
    constexpr juce::int64 kMaxFileBytes = 4 * 1024 * 1024;

    // The path whose file this process has read (planner locked).
    juce::String gsImportedPath;

    // Writers of this process one at a time; other processes only ever see a
    // whole file thanks to the rename. Taken before the planner lock.
    std::mutex gWriteMutex;

    // The open SaveBatch scopes of this thread and whether one of them has a
    // save to make.
    thread_local int tiBatchDepth = 0;
    thread_local bool tbBatchPending = false;

    // Takes the running hash, so several pieces can be chained into one sum. The cast to an
    // unsigned byte keeps characters above 127 from being sign-extended into the upper bits.
    std::uint64_t fnv1a (std::uint64_t hash, std::string_view bytes) noexcept
    {
        for (const char c : bytes)
        {
            hash ^= (std::uint8_t)c;
            hash *= 0x100000001b3ull;
        }
        return hash;
    }

    // The standard 64-bit FNV starting value; an altered one would invalidate the check sums
    // already on disk.
    constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;

    std::string fftwLine()
    {
        return std::string (kFftwKey) + fftwf_version;
    }

    std::string cpuLine()
    {
        return std::string (kCpuKey) + getProcessorIdentity().toStdString();
    }

    // The check sum covers the three describing lines (newlines included) and
    // the wisdom text, so a damaged header is told from a foreign one.
    std::uint64_t checkSum (std::string_view fftw, std::string_view cpu, std::string_view bytes,
                            std::string_view wisdom) noexcept
    {
        std::uint64_t hash = kFnvOffset;
        for (const auto line : {fftw, cpu, bytes})
        {
            hash = fnv1a (hash, line);
            hash = fnv1a (hash, "\n");
        }
        return fnv1a (hash, wisdom);
    }

    // Fills from the last digit backwards and keeps leading zeros, so 255 becomes fourteen zeros
    // and "ff". The digits are lower case because parseUnsigned accepts no others.
    std::string hex16 (std::uint64_t value)
    {
        static const char* const digits = "0123456789abcdef";
        std::string text (16, '0');
        for (int i = 15; i >= 0; --i, value >>= 4)
            text[(size_t)i] = digits[value & 0xf];
        return text;
    }

    // Accepts bare digits only: no sign, space or upper-case hex. The callers' maxDigits also
    // rules out overflow, as 16 hex digits fill exactly 64 bits. "1f" in base 16 gives 1 * 16 + 15
    // = 31. After a false return value may hold a partial number.
    bool parseUnsigned (std::string_view text, std::uint64_t& value, int base, size_t maxDigits) noexcept
    {
        if (text.empty() || text.size() > maxDigits)
            return false;
        value = 0;
        for (const char c : text)
        {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            if (digit < 0 || digit >= base)
                return false;
            value = value * (std::uint64_t)base + (std::uint64_t)digit;
        }
        return true;
    }

    bool startsWith (std::string_view text, std::string_view prefix) noexcept
    {
        // substr clamps the length, so a text shorter than the prefix compares unequal instead of
        // being read past its end.
        return text.substr (0, prefix.size()) == prefix;
    }

    // Hands back the result it was given, so that each rejection in readFileLocked is a single
    // return with its reason logged.
    ReadResult ignored (const juce::File& file, ReadResult result, const char* reason)
    {
        writeLogAlways (gsLogText, "FFT wisdom file '%s' ignored: %s; it will be replaced",
                        file.getFullPathName().toRawUTF8(), reason);
        return result;
    }

    // FFTW's export callback, called once per character; text is the std::string that exportLocked
    // passes along.
    void appendChar (char c, void* text)
    {
        static_cast<std::string*> (text)->push_back (c);
    }

    // The caller holds gWriteMutex. A failure is logged and returned, and the wisdom in memory
    // stays as it was.
    bool writeFileWriterLocked (const juce::File& file, const juce::String& wisdomText)
    {
        const auto contents = makeFileContents (wisdomText);
        const auto folder = file.getParentDirectory();
        if (!folder.isDirectory() && !folder.createDirectory())
        {
            writeLogAlways (gsLogText, "FFT wisdom not saved: folder '%s' could not be created",
                            folder.getFullPathName().toRawUTF8());
            return false;
        }

        // A temporary sibling, renamed over the target once complete.
        if (platform::replaceFileContent (file, contents.getData(), contents.getSize()) !=
            platform::ReplaceResult::written)
        {
            writeLogAlways (gsLogText, "FFT wisdom not saved: '%s' could not be written",
                            file.getFullPathName().toRawUTF8());
            return false;
        }
        writeLog (gsLogText, 1, "FFT wisdom saved to '%s'", file.getFullPathName().toRawUTF8());
        return true;
    }

    // Must be called without the planner lock, which it takes itself; std::mutex is not recursive.
    // That lock is released before the disk write, so planning on other threads does not wait for
    // the file.
    void saveNow()
    {
        // The writer lock spans export and write, so that saves reach the file
        // in the order of their exports and a later plan is never overwritten
        // by an older export.
        const std::lock_guard<std::mutex> writer (gWriteMutex);
        juce::File file;
        juce::String text;
        {
            const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
            // A file not read yet (the data folder has just become known or
            // moved) is merged first rather than overwritten.
            importBeforePlanningLocked();
            // Without a usable data folder nothing is written, and the plans are remembered only
            // in this process.
            file = getWisdomFile();
            if (file == juce::File())
                return;
            text = exportLocked();
        }
        writeFileWriterLocked (file, text);
    }
} // namespace

juce::File getWisdomFile()
{
    const auto folder = gsProductDataFolder.get();
    // A relative path counts as no folder, and callers recognise the empty File returned here.
    if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
        return {};
    return juce::File (folder).getChildFile (gsFftWisdomFileName);
}

juce::String getProcessorIdentity()
{
    // Built once, on the first call. The instruction sets are part of the text, so the same
    // processor model with a different set reported counts as another processor.
    static const juce::String identity = []
    {
        using juce::SystemStats;
        juce::String text = SystemStats::getCpuVendor().trim() + " | " + SystemStats::getCpuModel().trim() + " |";
        const std::pair<bool, const char*> features[] = {
            {SystemStats::hasSSE(), "sse"},         {SystemStats::hasSSE2(), "sse2"},
            {SystemStats::hasSSE3(), "sse3"},       {SystemStats::hasSSSE3(), "ssse3"},
            {SystemStats::hasSSE41(), "sse4.1"},    {SystemStats::hasSSE42(), "sse4.2"},
            {SystemStats::hasAVX(), "avx"},         {SystemStats::hasAVX2(), "avx2"},
            {SystemStats::hasFMA3(), "fma3"},       {SystemStats::hasFMA4(), "fma4"},
            {SystemStats::hasAVX512F(), "avx512f"}, {SystemStats::hasNeon(), "neon"}};
        for (const auto& [present, name] : features)
            if (present)
                text << " " << name;
        // The identity becomes one header line, and a line break inside it would shift the lines
        // that readFileLocked expects after it.
        return text.removeCharacters ("\r\n");
    }();
    return identity;
}

// An empty fftwVersion or processor stands for this process's own value; other values produce a
// header that readFileLocked treats as foreign unless they match.
juce::MemoryBlock makeFileContents (const juce::String& wisdomText, const juce::String& fftwVersion,
                                    const juce::String& processor)
{
    const std::string wisdom = wisdomText.toStdString();
    const std::string fftw = fftwVersion.isEmpty() ? fftwLine() : std::string (kFftwKey) + fftwVersion.toStdString();
    const std::string cpu = processor.isEmpty() ? cpuLine() : std::string (kCpuKey) + processor.toStdString();
    // Counts the bytes of the UTF-8 text, not its characters, because the reader compares it with
    // the bytes left after the header.
    const std::string bytes = std::string (kBytesKey) + std::to_string (wisdom.size());
    std::string file;
    file.reserve (wisdom.size() + 256);
    file.append (kMagicLine).append ("\n");
    file.append (fftw).append ("\n");
    file.append (cpu).append ("\n");
    file.append (bytes).append ("\n");
    file.append (kCheckKey).append (hex16 (checkSum (fftw, cpu, bytes, wisdom))).append ("\n");
    // The empty sixth line ends the header; all that follows is wisdom.
    file.append ("\n");
    file.append (wisdom);
    return juce::MemoryBlock (file.data(), file.size());
}

// The caller holds the planner lock, since a successful import changes FFTW's planner state. FFTW
// sees the text only after every check here has passed.
ReadResult readFileLocked (const juce::File& file)
{
    if (!file.existsAsFile())
        return ReadResult::missing;
    // Tested before loading, so an oversized file is not brought into memory.
    if (file.getSize() > kMaxFileBytes)
        return ignored (file, ReadResult::damaged, "far too large");

    juce::MemoryBlock data;
    if (!file.loadFileAsData (data))
        return ignored (file, ReadResult::damaged, "it could not be read");

    // The lines and the wisdom below are views into data, which therefore has to stay alive and
    // unchanged until the end.
    const std::string_view all (static_cast<const char*> (data.getData()), data.getSize());
    std::string_view lines[6];
    size_t position = 0;
    for (auto& line : lines)
    {
        const size_t end = all.find ('\n', position);
        if (end == std::string_view::npos)
            return ignored (file, ReadResult::damaged, "its header is cut short");
        line = all.substr (position, end - position);
        position = end + 1;
    }
    if (lines[0] != kMagicLine)
        return ignored (file, ReadResult::damaged, "it is not a wisdom file of this plug-in");

    std::uint64_t length = 0, check = 0;
    // The prefix tests must precede the substr calls, which throw when a line is shorter than its
    // key. Eight decimal digits are enough for the length, as the 4 MiB limit, 4194304, has seven.
    if (!startsWith (lines[1], kFftwKey) || !startsWith (lines[2], kCpuKey) || !startsWith (lines[3], kBytesKey) ||
        !startsWith (lines[4], kCheckKey) || !lines[5].empty() ||
        !parseUnsigned (lines[3].substr (kBytesKey.size()), length, 10, 8) ||
        !parseUnsigned (lines[4].substr (kCheckKey.size()), check, 16, 16))
        return ignored (file, ReadResult::damaged, "its header is damaged");

    const std::string_view wisdom = all.substr (position);
    if (wisdom.size() < length)
        return ignored (file, ReadResult::damaged, "it is cut short");
    if (wisdom.size() > length)
        return ignored (file, ReadResult::damaged, "it is longer than its header says");
    if (checkSum (lines[1], lines[2], lines[3], wisdom) != check)
        return ignored (file, ReadResult::damaged, "its check sum does not match");
    // Foreign is decided only after the check sum has matched, so a flipped byte in these lines is
    // reported as damage.
    if (lines[1] != fftwLine())
        return ignored (file, ReadResult::foreign, "it was written by another FFTW");
    if (lines[2] != cpuLine())
        return ignored (file, ReadResult::foreign, "it was written on another processor");
    // c_str() would end at an embedded zero byte, and FFTW would see only the part before it.
    if (wisdom.find ('\0') != std::string_view::npos)
        return ignored (file, ReadResult::damaged, "FFTW refused its wisdom");

    // The view has no terminating zero of its own, so FFTW gets a copy that has one.
    const std::string text (wisdom);
    if (fftwf_import_wisdom_from_string (text.c_str()) == 0)
        return ignored (file, ReadResult::damaged, "FFTW refused its wisdom");

    writeLog (gsLogText, 1, "FFT wisdom read from '%s'", file.getFullPathName().toRawUTF8());
    return ReadResult::loaded;
}

// The caller holds the planner lock, so no plan is added while FFTW walks its wisdom.
juce::String exportLocked()
{
    std::string text;
    fftwf_export_wisdom (&appendChar, &text);
    return juce::String (text);
}

// Takes the writer lock alone, because the caller supplies the text and FFTW is not touched.
bool writeFile (const juce::File& file, const juce::String& wisdomText)
{
    const std::lock_guard<std::mutex> writer (gWriteMutex);
    return writeFileWriterLocked (file, wisdomText);
}

bool importBeforePlanningLocked()
{
    const auto file = getWisdomFile();
    if (file == juce::File() || file.getFullPathName() == gsImportedPath)
        return false;
    // Recorded before reading, so a missing or rejected file is not tried again at the next plan.
    // A changed data folder gives a different path and causes a new read.
    gsImportedPath = file.getFullPathName();
    const auto result = readFileLocked (file);
    // True asks the caller for a save even if no size had to be measured, which replaces the bad
    // file. A missing file gives false and is first written once there are plans to note.
    return result == ReadResult::damaged || result == ReadResult::foreign;
}

// Call it after releasing the planner lock, as saveNow locks it again. A batch open on another
// thread does not delay the save, because the depth is per thread.
void notePlansMade()
{
    if (tiBatchDepth > 0)
    {
        tbBatchPending = true;
        return;
    }
    saveNow();
}

SaveBatch::SaveBatch() noexcept
{
    ++tiBatchDepth;
}

// Has to run on the thread that built the object, whose counters it changes. With two nested
// batches the inner one takes the depth from 2 to 1 and saves nothing; the outer one reaches 0 and
// writes once, however many plans were noted.
SaveBatch::~SaveBatch()
{
    if (--tiBatchDepth == 0 && tbBatchPending)
    {
        tbBatchPending = false;
        saveNow();
    }
}

// Clears both FFTW's remembered wisdom and the imported path, so the next planning call reads the
// file again. The file itself and plans already made are left alone.
void forgetForNewProcess()
{
    const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
    fftwf_forget_wisdom();
    gsImportedPath = {};
}
} // namespace FftWisdom
