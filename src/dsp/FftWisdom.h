// FFTW's remembered plans (its wisdom), kept in a file of the product data
// folder. The first process measures its plans and writes them; every later
// process reads them before its first plan, so it builds its transforms in
// milliseconds and computes bit for bit what the first one did.
//
// The file is a short header of ours, then FFTW's own text:
//
//   Vandrel FFT wisdom 1
//   fftw <FFTW's version text>
//   cpu <processor vendor, model and vector features>
//   bytes <length of the wisdom text>
//   check <64-bit FNV-1a of the wisdom text, 16 hex digits>
//   <empty line>
//   <wisdom text>
//
// FFTW's wisdom names no machine, so the header does: a file written under
// another FFTW or on another processor would give plans that are slow there
// or differ from the ones measured, and is ignored. So is a file whose text
// is cut short, damaged or refused by FFTW; each case writes one log line, and
// the file is replaced by the next save. A save writes a temporary file beside
// the target and renames it, so a reader never finds half a file.
//
// FFTW's planner is not thread-safe: the functions marked "planner locked" are
// called with FFT_Real_Lib::getPlannerMutex() held, the others take it
// themselves when they need it.
#pragma once

#include <juce_core/juce_core.h>

namespace FftWisdom
{
// What reading a wisdom file found.
enum class ReadResult
{
    loaded,  // header matched and FFTW took the wisdom
    missing, // no file (or no data folder yet): nothing to ignore
    damaged, // unreadable, cut short, check sum wrong or FFTW refused the text
    foreign  // written under another FFTW or on another processor
};

// The wisdom file of this process: "fftw-wisdom.dat" in the product data
// folder, or a default File while that folder is not known yet.
juce::File getWisdomFile();

// The processor identity written into and compared with the header.
juce::String getProcessorIdentity();

// The whole file for a wisdom text, header included, naming this process's
// FFTW and processor unless others are given.
juce::MemoryBlock makeFileContents (const juce::String& wisdomText, const juce::String& fftwVersion = {},
                                    const juce::String& processor = {});

// Checks file and imports its wisdom into FFTW. A file that is not loaded
// (other than missing) gets one log line. Planner locked.
ReadResult readFileLocked (const juce::File& file);

// All wisdom FFTW holds, as text. Planner locked.
juce::String exportLocked();

// Writes wisdomText to file through a temporary file and a rename. False
// (and one log line) when it could not be written; the old file then stays.
bool writeFile (const juce::File& file, const juce::String& wisdomText);

// Before a plan: reads this process's wisdom file once, the first time its
// path is known (again when the data folder moves). True when the file was
// damaged or foreign and should be replaced by the next save even if no new
// plan is made. Planner locked.
bool importBeforePlanningLocked();

// After a plan that FFTW had to measure (or after a file that must be
// replaced): saves the wisdom now, or at the end of the thread's open
// SaveBatch. Takes the planner lock for the export; never call it with the
// lock held, nor on the audio thread (it writes a file).
void notePlansMade();

// Gathers the saves of the transforms built on this thread while it lives
// into one save at its end (a set of sizes built together).
class SaveBatch
{
public:
    SaveBatch() noexcept;
    ~SaveBatch();

    SaveBatch (const SaveBatch&) = delete;
    SaveBatch& operator= (const SaveBatch&) = delete;
};

// Forgets every plan FFTW remembers and that the file was read, as a fresh
// process finds things: the next plan reads the file again.
void forgetForNewProcess();
} // namespace FftWisdom
