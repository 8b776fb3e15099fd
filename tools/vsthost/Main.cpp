// vsthost: a small command-line VST 2 host for tests and CI.
//
// It drives a plug-in through the same lifecycle a real host uses (open, rate and
// block size, resume, processReplacing, suspend, close), answers the host
// callback from any thread, and has a few helpers for WAV files so that test
// scripts need nothing else. Run it without arguments for the usage text.

#include "EditorWindow.h"
#include "HostedPlugin.h"
#include "TestSignal.h"
#include "WavFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vsthost
{
namespace
{
    // The parser works from commandSpecs() and never reads this text, so a new or renamed option
    // has to be changed by hand in both places. The raw string opens on the same line as the word
    // "usage", which keeps a blank line from being printed first.
    const char* const kUsage =
        R"(usage: vsthost COMMAND ARGUMENTS [OPTIONS]

Plug-in commands (PLUGIN is the path of a VST 2 shared library):
  list PLUGIN [--rate R] [--block N]
      Effect name, vendor, product, unique id, version, channels, latency, then
      one line per parameter: index, name, display text, default value (tab-separated).
  render PLUGIN (--in IN.wav | --signal guitar|sine:FREQ|impulse|noise|silence) --out OUT.wav
         [--rate R] [--block N] [--seconds S] [--set INDEX=VALUE]... [--state FILE]
         [--set-at SECONDS:INDEX=VALUE]... [--bypass] [--odd-blocks] [--seed N]
         [--host-block N] [--no-block-size] [--shared-outputs]
         [--null-output C]... [--null-input C]...
      Processes audio into a float32 WAV and prints the latency and whether the
      plug-in announced a latency change (audioMasterIOChanged).
      The plug-in is told a block size of --block (none with --no-block-size)
      and gets blocks of up to --host-block frames (default --block); with
      --shared-outputs every output channel is one buffer, and --null-output /
      --null-input give channel C a null pointer. The WAV holds what the host
      finds in its output buffers: with shared outputs, the same samples in each
      channel; silence in a channel without a buffer.
      --set-at changes a parameter mid-stream, as a host's automation does: from
      the processing thread, just before the block that holds that time (blocks
      are not split at it); changes for one block go in command-line order, and
      each is reported as "setAt SECONDS INDEX VALUE frame F", F the first frame
      of the block it preceded.
  state PLUGIN --save FILE [--set INDEX=VALUE]... [--print]
  state PLUGIN --load FILE [--print]
      Saves or restores the plug-in's state chunk (a plug-in without one: its
      parameter values, in a text file); --print lists the parameters.
  cycle PLUGIN --times N [--concurrent K] [--rate R] [--block N]
      Loads and unloads the plug-in N times, K instances alive at once.
  abuse PLUGIN [--rate R] [--block N]
      Calls the plug-in the ways a careless host does: null pointers for the
      dispatcher opcodes that take one, nonsense block sizes, blocks far longer
      than the announced size into shared or missing buffers, negative frame
      counts, processing while suspended or never resumed, two instances at
      once. Prints one line per call and what it returned; exits 0 if the
      plug-in survived.
  editor PLUGIN [--seconds S] [--screenshot FILE.ppm] [--signal NAME] [--no-audio]
         [--reopen N] [--careless]
      Opens the plug-in's editor in an X window for S seconds (default 2), with
      effEditIdle every 20 ms and audio running on its own thread. The editor's
      size (editorRect, and sizeWindow when the plug-in asks for another) is
      printed; the screenshot is taken just before the editor closes for the
      last time. --reopen closes and opens it again N times in the same window
      (S seconds each); --careless adds the calls of a careless host: idle and
      close before any editor, every open twice, close and idle after close.

X window commands (on $DISPLAY):
  grab WINDOW --out FILE.ppm       another program's window (id decimal or 0x hex)
                                   with its child windows, as a binary PPM
  imageinfo FILE.ppm [--pixel X,Y]
      size, number of distinct colours, the share of pure black pixels, and the
      colour at X,Y (rrggbb)

File commands:
  wavinfo FILE.wav                 format, rate, channels, frames, peak and RMS
  bands FILE.wav
      The shares of the file's energy (all channels) below 60 Hz and above
      8 kHz, in dB relative to the whole, from one spectrum of the whole file.
  compare A.wav B.wav [--delay N] [--max-diff X] [--min-diff X] [--min-rel-diff DB]
          [--channel C]
      Largest absolute difference and RMS of each; B is compared N frames later
      than A. Exits 1 when the difference is above --max-diff or below --min-diff.
      relDiffDb is the RMS of the difference relative to the RMS of A over the
      compared frames, in dB; --min-rel-diff exits 1 when it is below DB (a
      difference 20 dB under the signal is about what a 1 dB change of level
      makes).
      With --channel, only channel C of each file (a mono file's only channel).
  steps FILE.wav [--from S] [--to S] [--channel C]
      The largest difference between neighbouring samples of any channel from
      --from to --to (seconds; default the whole file), where it is (frame and
      time of the later sample, channel) and the peak over the same frames.
  generate SIGNAL --out FILE.wav [--rate R] [--seconds S] [--channels C]
           [--format float32|pcm16|pcm24|pcm32]

Options for every plug-in command:
  --host-version N     answer audioMasterVersion with N (default 2400)
  --trace-callbacks    print every host callback to stderr as it arrives
  --print-callbacks    print a summary of the host callbacks at the end
  --keep-loaded        never unmap the plug-in library (RTLD_NODELETE), so that
                       leak reports under LeakSanitizer can name the plug-in's code
)";

    // Exit code when the command line was fine but the work failed: a plug-in that does not load,
    // an unreadable file, a comparison outside its limits. Scripts can tell it from kExitUsage,
    // which reports a mistake in the arguments themselves.
    constexpr int kExitFailure = 1;
    constexpr int kExitUsage = 2;

    // The exception that carries an early exit up to main, which prints sMessage to stderr and
    // returns iExitCode. Leaving by exception instead of std::exit lets destructors run on the
    // way, so a loaded HostedPlugin is still closed and unloaded. It does not derive from
    // std::exception, so a handler for that type would not see it.
    struct Failure
    {
        int iExitCode;
        std::string sMessage;
    };

    // The message is printed as given, so callers put "vsthost: " in front themselves, except
    // where the text comes ready-made from HostedPlugin. Being noreturn, it can end a branch
    // without a return value after it.
    [[noreturn]] void fail (const std::string& sMessage)
    {
        throw Failure{kExitFailure, sMessage};
    }

    // Unlike fail(), this adds the "vsthost: " prefix and the pointer to the help text itself, so
    // the callers pass the bare complaint.
    [[noreturn]] void usageError (const std::string& sMessage)
    {
        throw Failure{kExitUsage, "vsthost: " + sMessage + " (run vsthost without arguments for help)"};
    }

    // ---------------------------------------------------------------- command line

    struct CommandLine
    {
        // Filled by parseCommandLine from argv[1], and one of the names in commandSpecs() by the
        // time a command function sees it; main relies on that for its lookup.
        std::string sCommand;
        std::vector<std::string> positional;
        // Each option with a value maps to the list of values it was given, in command-line order.
        // For "--set 0=0.5 --set 1=0.2" the entry "set" holds "0=0.5" and "1=0.2". An entry is
        // created together with its first value, so a list that exists is not empty.
        std::map<std::string, std::vector<std::string>> values;
        std::set<std::string> flags;

        bool has (const std::string& sName) const { return values.count (sName) != 0 || flags.count (sName) != 0; }
        // The last value wins when an option is repeated: "--rate 44100 --rate 48000" gives
        // "48000". Check has() first, since at() throws std::out_of_range for an option that was
        // not given, and main does not catch that. Repeatable options such as --set read the whole
        // list from values instead.
        const std::string& value (const std::string& sName) const { return values.at (sName).back(); }
    };

    // What the parser accepts for one command. Names are stored without the leading dashes, the
    // way they are looked up later through has() and value().
    struct CommandSpec
    {
        const char* sName;
        int iPositional;
        std::vector<std::string> valueOptions;
        std::vector<std::string> flagOptions;
        // True adds the options shared by the plug-in commands (host-version, trace-callbacks,
        // print-callbacks, keep-loaded) during parsing, so they are not repeated in each entry of
        // the table.
        bool bPluginCommand;
    };

    // Built once on the first call and kept until the program ends, so parseCommandLine may hold a
    // pointer to an entry. A command added here also needs its function in the table in main,
    // because that lookup throws for a name it lacks.
    const std::vector<CommandSpec>& commandSpecs()
    {
        static const std::vector<CommandSpec> specs = {
            {"list", 1, {"rate", "block"}, {}, true},
            {"render",
             1,
             {"in", "signal", "out", "rate", "block", "seconds", "set", "set-at", "state", "seed", "host-block",
              "null-output", "null-input"},
             {"bypass", "odd-blocks", "no-block-size", "shared-outputs"},
             true},
            {"state", 1, {"save", "load", "set", "rate", "block"}, {"print"}, true},
            {"cycle", 1, {"times", "concurrent", "rate", "block"}, {}, true},
            {"abuse", 1, {"rate", "block"}, {}, true},
            {"editor",
             1,
             {"seconds", "rate", "block", "screenshot", "signal", "reopen"},
             {"no-audio", "careless"},
             true},
            {"wavinfo", 1, {}, {}, false},
            {"bands", 1, {}, {}, false},
            {"compare", 2, {"delay", "max-diff", "min-diff", "min-rel-diff", "channel"}, {}, false},
            {"steps", 1, {"from", "to", "channel"}, {}, false},
            {"generate", 1, {"out", "rate", "seconds", "channels", "format"}, {}, false},
            {"grab", 1, {"out"}, {}, false},
            {"imageinfo", 1, {"pixel"}, {}, false},
        };
        return specs;
    }

    // Sorts the arguments into positionals, flags and values and rejects whatever the command's
    // spec does not list, so a mistyped option ends the run instead of being ignored. It needs
    // argc of at least 2, which main checks before calling. The values stay text here; their
    // syntax and range are checked by the command that uses them.
    CommandLine parseCommandLine (int argc, char** argv)
    {
        CommandLine cl;
        cl.sCommand = argv[1];
        const CommandSpec* pSpec = nullptr;
        for (const auto& spec : commandSpecs())
            if (cl.sCommand == spec.sName)
                pSpec = &spec;
        if (pSpec == nullptr)
            usageError ("unknown command '" + cl.sCommand + "'");

        // Copies, because the shared plug-in options are appended below and the table itself is
        // const.
        std::vector<std::string> valueOptions = pSpec->valueOptions;
        std::vector<std::string> flagOptions = pSpec->flagOptions;
        if (pSpec->bPluginCommand)
        {
            valueOptions.push_back ("host-version");
            flagOptions.push_back ("trace-callbacks");
            flagOptions.push_back ("print-callbacks");
            flagOptions.push_back ("keep-loaded");
        }
        auto contains = [] (const std::vector<std::string>& list, const std::string& s)
        { return std::find (list.begin(), list.end(), s) != list.end(); };

        for (int i = 2; i < argc; ++i)
        {
            std::string sArg = argv[i];
            // An argument counts as an option only if it starts with two dashes and has something
            // after them. "-5" and a bare "--" are therefore positionals.
            if (sArg.rfind ("--", 0) != 0 || sArg.size() == 2)
            {
                cl.positional.push_back (sArg);
                continue;
            }
            // The rest of the argument is the name as it stands, so the form "--rate=48000" is
            // looked up as "rate=48000" and refused; the value has to be the next argument.
            std::string sName = sArg.substr (2);
            if (contains (flagOptions, sName))
                cl.flags.insert (sName);
            else if (contains (valueOptions, sName))
            {
                if (i + 1 >= argc)
                    usageError ("option --" + sName + " needs a value");
                // The next argument is taken whatever it looks like, which is what lets negative
                // numbers through: "--delay -10" stores "-10". It also means that an option name
                // typed right after "--out" becomes the file name.
                cl.values[sName].push_back (argv[++i]);
            }
            else
                usageError ("command '" + cl.sCommand + "' has no option --" + sName);
        }
        // Checked after the loop, because positionals and options may come in any order.
        if (static_cast<int> (cl.positional.size()) != pSpec->iPositional)
            usageError ("command '" + cl.sCommand + "' takes " + std::to_string (pSpec->iPositional) +
                        (pSpec->iPositional == 1 ? " argument" : " arguments") + ", got " +
                        std::to_string (cl.positional.size()));
        return cl;
    }

    // Accepts the text only if the whole of it is a decimal number within iMin to iMax, both
    // included; anything else ends the run with kExitUsage. sWhat names the option in the message.
    long parseInteger (const std::string& sText, const std::string& sWhat, long iMin, long iMax)
    {
        char* pEnd = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // make a good number look bad.
        errno = 0;
        long i = std::strtol (sText.c_str(), &pEnd, 10);
        // An empty text has to be tested on its own: strtol converts nothing there and leaves pEnd
        // at the terminating zero, just as after a complete number. For "12x" pEnd stops at the x,
        // and a number too large for long shows up in errno.
        if (sText.empty() || *pEnd != '\0' || errno != 0 || i < iMin || i > iMax)
            usageError ("bad value for " + sWhat + ": '" + sText + "' (an integer from " + std::to_string (iMin) +
                        " to " + std::to_string (iMax) + ")");
        return i;
    }

    // Like parseInteger, for real numbers with both limits included. Pass HUGE_VAL as dMax for no
    // upper limit; an infinite value is still refused.
    double parseReal (const std::string& sText, const std::string& sWhat, double dMin, double dMax)
    {
        char* pEnd = nullptr;
        double d = std::strtod (sText.c_str(), &pEnd);
        // strtod also reads "nan" and "inf". A NaN would slip through both range comparisons,
        // since each is false for it, so isfinite is what stops it. A text such as "1e999"
        // overflows to infinity and is refused in the same way.
        if (sText.empty() || *pEnd != '\0' || !std::isfinite (d) || d < dMin || d > dMax)
            usageError ("bad value for " + sWhat + ": '" + sText + "'");
        return d;
    }

    HostSettings hostSettings (const CommandLine& cl)
    {
        HostSettings settings;
        if (cl.has ("host-version"))
            settings.iHostVersion =
                static_cast<int> (parseInteger (cl.value ("host-version"), "--host-version", 0, 1000000000));
        settings.bTraceCallbacks = cl.has ("trace-callbacks");
        settings.bKeepLoaded = cl.has ("keep-loaded");
        return settings;
    }

    // The default is the caller's choice: 44100 Hz in most commands, the rate of the input file in
    // render.
    double sampleRateOption (const CommandLine& cl, double dDefault)
    {
        return cl.has ("rate") ? parseReal (cl.value ("rate"), "--rate", 1000.0, 1536000.0) : dDefault;
    }

    // The size announced to the plug-in, 512 frames unless --block says otherwise. The upper limit
    // of 65536 also keeps the multiples computed elsewhere (16 blocks in the abuse command) well
    // inside int.
    int blockSizeOption (const CommandLine& cl)
    {
        return cl.has ("block") ? static_cast<int> (parseInteger (cl.value ("block"), "--block", 1, 65536)) : 512;
    }

    // Rounds to the nearest frame instead of cutting off, so a product that lands a hair below a
    // whole number does not lose a frame: 0.0001 s at 48000 Hz is 4.8 frames and gives 5. dSeconds
    // must not be negative, because the result is unsigned.
    std::size_t framesFor (double dSeconds, double dSampleRate)
    {
        return static_cast<std::size_t> (std::llround (dSeconds * dSampleRate));
    }

    // Turns the null result of HostedPlugin::load into a Failure, so the pointer the commands get
    // is never null. The instance is loaded but not yet opened.
    std::unique_ptr<HostedPlugin> loadPlugin (const std::string& sPath, const HostSettings& settings)
    {
        std::string sError;
        auto plugin = HostedPlugin::load (sPath, settings, sError);
        if (!plugin)
            fail (sError);
        return plugin;
    }

    struct ParameterChange
    {
        int iIndex;
        float fValue;
    };

    // Reads the --set options against the plug-in's parameter count, so it has to run after
    // loading. The values are returned, not applied; the caller decides at which point of the
    // lifecycle to set them.
    std::vector<ParameterChange> parameterChanges (const CommandLine& cl, int iNumParams)
    {
        std::vector<ParameterChange> changes;
        if (!cl.has ("set"))
            return changes;
        // "3=0.25" splits at the first equals sign into index 3 and value 0.25. The order of the
        // command line is kept, so of two changes to one parameter the later one holds.
        for (const auto& sItem : cl.values.at ("set"))
        {
            auto uEquals = sItem.find ('=');
            if (uEquals == std::string::npos)
                usageError ("--set takes INDEX=VALUE, got '" + sItem + "'");
            long iIndex = parseInteger (sItem.substr (0, uEquals), "--set index", 0, 1000000);
            // The text is well formed here and merely does not suit this plug-in, so it ends with
            // kExitFailure and not with the usage code.
            if (iIndex >= iNumParams)
                fail ("vsthost: --set " + sItem + ": the plug-in has " + std::to_string (iNumParams) + " parameters");
            double dValue = parseReal (sItem.substr (uEquals + 1), "--set value (0 to 1)", 0.0, 1.0);
            changes.push_back ({static_cast<int> (iIndex), static_cast<float> (dValue)});
        }
        return changes;
    }

    // A parameter change at a frame of the render, with its time as given.
    struct TimedChange
    {
        // The time exactly as typed, repeated in the "setAt" line so that a script can match it
        // without caring about number formatting.
        std::string sText;
        std::size_t uFrame;
        ParameterChange change;
    };

    // Reads the --set-at options into changes sorted by frame, the order renderAudio depends on:
    // it walks the list once and never looks back. At 44100 Hz "0.5:3=0.25" becomes frame 22050,
    // parameter 3, value 0.25.
    std::vector<TimedChange> timedChanges (const CommandLine& cl, int iNumParams, double dSampleRate,
                                           std::size_t uFrames)
    {
        std::vector<TimedChange> changes;
        if (!cl.has ("set-at"))
            return changes;
        for (const auto& sItem : cl.values.at ("set-at"))
        {
            auto uColon = sItem.find (':');
            auto uEquals = sItem.find ('=');
            // Both separators must be there and in this order. Otherwise the length uEquals -
            // uColon - 1 used for the index below would wrap around, as these are unsigned
            // positions.
            if (uColon == std::string::npos || uEquals == std::string::npos || uEquals < uColon)
                usageError ("--set-at takes SECONDS:INDEX=VALUE, got '" + sItem + "'");
            double dSeconds = parseReal (sItem.substr (0, uColon), "--set-at time", 0.0, 3600.0);
            long iIndex = parseInteger (sItem.substr (uColon + 1, uEquals - uColon - 1), "--set-at index", 0, 1000000);
            if (iIndex >= iNumParams)
                fail ("vsthost: --set-at " + sItem + ": the plug-in has " + std::to_string (iNumParams) +
                      " parameters");
            double dValue = parseReal (sItem.substr (uEquals + 1), "--set-at value (0 to 1)", 0.0, 1.0);
            std::size_t uFrame = framesFor (dSeconds, dSampleRate);
            // A change that no block holds would silently never happen.
            if (uFrame >= uFrames)
                usageError ("--set-at " + sItem + ": the render ends before that time");
            changes.push_back (
                {sItem.substr (0, uColon), uFrame, {static_cast<int> (iIndex), static_cast<float> (dValue)}});
        }
        // Stable, so that changes for one frame keep their command-line order.
        std::stable_sort (changes.begin(), changes.end(),
                          [] (const TimedChange& a, const TimedChange& b) { return a.uFrame < b.uFrame; });
        return changes;
    }

    // Reads the whole file unchanged, in binary mode. An empty file gives an empty vector, not an
    // error.
    std::vector<char> readBytes (const std::string& sPath)
    {
        std::ifstream in (sPath, std::ios::binary);
        if (!in)
            fail ("vsthost: " + sPath + ": cannot open");
        std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        // Reaching the end of the file is the normal way out of the read, so only bad(), a real
        // input error, counts as failure here.
        if (in.bad())
            fail ("vsthost: " + sPath + ": read error");
        return bytes;
    }

    // Replaces an existing file.
    void writeBytes (const std::string& sPath, const std::vector<char>& bytes)
    {
        std::ofstream out (sPath, std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
        // Closed before the check, because buffered bytes may reach the disk only now and a full
        // disk would show up here. A failed open or write leaves the stream in its failed state,
        // so the one test below covers those steps as well.
        out.close();
        if (!out)
            fail ("vsthost: " + sPath + ": cannot write");
    }

    // Tabs and line breaks inside a name would break the one-line-per-parameter format.
    std::string oneLine (std::string s)
    {
        std::replace_if (
            s.begin(), s.end(), [] (char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
        return s;
    }

    // One line per parameter, with index, name, display text and value separated by tabs. It asks
    // the plug-in for each of them, so it has to be called between open() and close().
    std::vector<std::string> parameterLines (HostedPlugin& plugin)
    {
        std::vector<std::string> lines;
        int iNumParams = plugin.getEffect()->numParams;
        lines.reserve (static_cast<std::size_t> (iNumParams));
        for (int i = 0; i < iNumParams; ++i)
        {
            char sValue[32];
            std::snprintf (sValue, sizeof sValue, "%f", static_cast<double> (plugin.getParameter (i)));
            // Name and text come from the plug-in and pass through oneLine, so each line has
            // exactly three tabs whatever the plug-in returns.
            lines.push_back (std::to_string (i) + "\t" + oneLine (plugin.getParameterName (i)) + "\t" +
                             oneLine (plugin.getParameterText (i)) + "\t" + sValue);
        }
        return lines;
    }

    void printLines (const std::vector<std::string>& lines)
    {
        for (const auto& s : lines)
            std::printf ("%s\n", s.c_str());
    }

    // Counts the recorded callbacks per opcode and names the kinds of thread they came from. The
    // commands call it after close(), so that callbacks made while closing are counted too; it
    // needs only the host's own log, not the effect.
    void printCallbackSummary (const CommandLine& cl, const HostedPlugin& plugin)
    {
        if (!cl.has ("print-callbacks"))
            return;
        struct Summary
        {
            int iCount = 0;
            std::set<std::string> threads;
        };
        // Opcodes in the order of their first appearance. The map alone would print them sorted by
        // number and lose that.
        std::vector<int> order;
        std::map<int, Summary> summaries;
        for (const auto& record : plugin.getCallbackLog())
        {
            if (summaries.count (record.iOpcode) == 0)
                order.push_back (record.iOpcode);
            Summary& summary = summaries[record.iOpcode];
            ++summary.iCount;
            summary.threads.insert (record.thread == CallbackThread::main    ? "main"
                                    : record.thread == CallbackThread::audio ? "audio"
                                                                             : "other");
        }
        for (int iOpcode : order)
        {
            std::string sThreads;
            // The set keeps each thread kind once and in alphabetical order, so an opcode seen on
            // the main and the audio thread prints as "audio+main".
            for (const auto& s : summaries[iOpcode].threads)
                sThreads += (sThreads.empty() ? "" : "+") + s;
            std::printf ("callback %s count %d threads %s\n", HostedPlugin::opcodeName (iOpcode).c_str(),
                         summaries[iOpcode].iCount, sThreads.c_str());
        }
    }

    // ---------------------------------------------------------------- audio

    // Block sizes for a run: always the full size, or with --odd-blocks a
    // repeatable mix of random sizes up to it, single samples and full blocks.
    class BlockSizes
    {
    public:
        // iMaxBlock must be at least 1, because next() draws from 1 to iMaxBlock and renderAudio
        // moves on by what it returns. The seed has an effect only when bVary is true.
        BlockSizes (int iMaxBlock, bool bVary, unsigned uSeed) : miMaxBlock (iMaxBlock), mbVary (bVary), mRandom (uSeed)
        {
        }

        // The upper bound of what next() returns, used to size the buffers once before a run.
        int getMaxBlock() const { return miMaxBlock; }

        // With variation on, calls 3, 10, 17 and so on give a full block, calls 5, 16, 27 a single
        // sample, and the others a random size. Call 38 meets both conditions and gives a full
        // block, because that test comes first.
        int next()
        {
            if (!mbVary)
                return miMaxBlock;
            ++miCount;
            if (miCount % 7 == 3)
                return miMaxBlock;
            if (miCount % 11 == 5)
                return 1;
            // Random numbers are drawn only for the calls that reach this line. Changing the fixed
            // cases above therefore shifts the whole sequence that a given --seed produces.
            return std::uniform_int_distribution<int> (1, miMaxBlock) (mRandom);
        }

    private:
        int miMaxBlock;
        bool mbVary;
        std::mt19937 mRandom;
        int miCount = 0;
    };

    // How the host hands its channel buffers over: one buffer per channel, as
    // hosts should, or as some hosts do when channels are unused: one buffer
    // for every output channel, or null pointers for some channels.
    struct BufferLayout
    {
        bool bSharedOutputs = false;
        std::set<int> nullInputs;
        std::set<int> nullOutputs;

        // True for the ordinary layout of one buffer per channel. Render uses it to leave out the
        // "buffers" line of its report.
        bool isPlain() const { return !bSharedOutputs && nullInputs.empty() && nullOutputs.empty(); }
    };

    // One block's input and output channels for the plug-in; at least one of each,
    // so that the pointer arrays are valid for a plug-in without inputs.
    struct BlockBuffers
    {
        // Allocates iMaxBlock zeroed samples for each channel and builds the pointer arrays
        // according to the layout. The zeros matter: a channel the plug-in never writes reads as
        // silence and not as leftover memory. A channel given a null pointer still has its storage
        // in mInputs or mOutputs.
        BlockBuffers (const AEffect& effect, int iMaxBlock, const BufferLayout& layout = {})
            : mInputs (static_cast<std::size_t> (std::max (effect.numInputs, 1)),
                       std::vector<float> (static_cast<std::size_t> (iMaxBlock))),
              mOutputs (static_cast<std::size_t> (std::max (effect.numOutputs, 1)),
                        std::vector<float> (static_cast<std::size_t> (iMaxBlock)))
        {
            for (std::size_t c = 0; c < mInputs.size(); ++c)
                mInputPointers.push_back (layout.nullInputs.count (static_cast<int> (c)) != 0 ? nullptr
                                                                                              : mInputs[c].data());
            for (std::size_t c = 0; c < mOutputs.size(); ++c)
            {
                // With shared outputs each channel points at the first buffer, so the plug-in's
                // later channels overwrite its earlier ones. A null entry takes precedence over
                // sharing: with two outputs and channel 1 null, the array is the first buffer
                // followed by a null pointer.
                float* pChannel = layout.bSharedOutputs ? mOutputs[0].data() : mOutputs[c].data();
                mOutputPointers.push_back (layout.nullOutputs.count (static_cast<int> (c)) != 0 ? nullptr : pChannel);
            }
        }

        // What the host finds in output channel c after a block: its buffer, or
        // silence for a channel it gave no buffer.
        float outputSample (std::size_t c, std::size_t i) const
        {
            return mOutputPointers[c] != nullptr ? mOutputPointers[c][i] : 0.0f;
        }

        // The array itself is never null, even though entries in it may be. It points into this
        // object and lasts as long as it does.
        float** inputs() { return mInputPointers.data(); }
        float** outputs() { return mOutputPointers.data(); }

        std::vector<std::vector<float>> mInputs;
        std::vector<std::vector<float>> mOutputs;
        // Raw addresses into mInputs and mOutputs. Those vectors must not be resized after
        // construction, and a copy of this object would still point at the samples of the one it
        // was copied from.
        std::vector<float*> mInputPointers;
        std::vector<float*> mOutputPointers;
    };

    struct RenderResult
    {
        // Written by the audio thread in renderAudio and read by the caller after the join, so
        // these counters need no atomics.
        std::size_t uBlocks = 0;
        std::size_t uNonFinite = 0;
        // For each timed change, the first frame of the block it preceded.
        std::vector<std::size_t> appliedAt;
    };

    // Feeds the input channels through the plug-in on a thread of its own, as a
    // host's audio thread would, in blocks of up to sizes.getMaxBlock() frames
    // (which may be longer than the block size the plug-in was told), and
    // collects up to two output channels as the host finds them. Timed changes
    // (sorted by frame) are made on that thread before the block that holds them.
    RenderResult renderAudio (HostedPlugin& plugin, const std::vector<std::vector<float>>& inputs, WavFile& output,
                              BlockSizes& sizes, const BufferLayout& layout = {},
                              const std::vector<TimedChange>& timed = {})
    {
        RenderResult result;
        // Sized before the thread starts, so the thread can store by index. timedChanges refuses
        // times past the end, so each of its changes falls into some block and gets its real frame
        // here.
        result.appliedAt.assign (timed.size(), 0);
        std::thread audio (
            [&]
            {
                // An exception that left this lambda would end the process through std::terminate,
                // so fail() and usageError() have no place in it. The references it captures stay
                // valid because the function joins the thread before returning.
                HostedPlugin::markAudioThread();
                BlockBuffers buffers (*plugin.getEffect(), sizes.getMaxBlock(), layout);
                std::size_t uFrames = output.getNumFrames();

                std::size_t uPosition = 0;
                std::size_t uNextChange = 0;
                while (uPosition < uFrames)
                {
                    // The last block is cut to what is left: 1000 frames in blocks of 512 run as
                    // 512 and 488. A length of zero frames skips the loop and leaves the block
                    // count at 0.
                    auto uBlock = std::min (static_cast<std::size_t> (sizes.next()), uFrames - uPosition);
                    // Takes the changes that fall before the end of this block. With blocks of 512
                    // a change at frame 22050 waits until the block that starts at 22016, because
                    // the one before it ends at 22016; 22016 is then reported as the frame it was
                    // applied at.
                    for (; uNextChange < timed.size() && timed[uNextChange].uFrame < uPosition + uBlock; ++uNextChange)
                    {
                        plugin.setParameter (timed[uNextChange].change.iIndex, timed[uNextChange].change.fValue);
                        result.appliedAt[uNextChange] = uPosition;
                    }
                    // The copy goes to the storage behind the channels, so it works for a channel
                    // whose pointer is null as well; the plug-in just never sees those samples.
                    for (std::size_t c = 0; c < inputs.size(); ++c)
                        std::copy_n (inputs[c].begin() + static_cast<std::ptrdiff_t> (uPosition), uBlock,
                                     buffers.mInputs[c].begin());
                    plugin.processBlock (buffers.inputs(), buffers.outputs(), static_cast<int> (uBlock));
                    for (int c = 0; c < output.getNumChannels(); ++c)
                    {
                        auto& target = output.channel (c);
                        for (std::size_t i = 0; i < uBlock; ++i)
                        {
                            float f = buffers.outputSample (static_cast<std::size_t> (c), i);
                            // Non-finite samples are counted but still written to the output, so
                            // the file shows where they are.
                            if (!std::isfinite (f))
                                ++result.uNonFinite;
                            target[uPosition + i] = f;
                        }
                    }
                    uPosition += uBlock;
                    ++result.uBlocks;
                }
            });
        // Nothing may read result or output before this point, as the thread writes both without a
        // lock.
        audio.join();
        return result;
    }

    // Spreads a mono or multichannel source over the plug-in's inputs: a mono
    // plug-in gets the average of a stereo source, a mono source goes to the
    // first two inputs, inputs beyond the source's channels get silence.
    std::vector<std::vector<float>> mapInputs (const WavFile& source, int iPluginInputs, std::size_t uFrames)
    {
        std::vector<std::vector<float>> inputs (static_cast<std::size_t> (iPluginInputs),
                                                std::vector<float> (uFrames, 0.0f));
        int iSourceChannels = source.getNumChannels();
        std::size_t uAvailable = std::min (uFrames, source.getNumFrames());
        for (int c = 0; c < iPluginInputs; ++c)
        {
            auto& target = inputs[static_cast<std::size_t> (c)];
            // Averages the first two channels, so samples of 0.8 and 0.4 give 0.6, and the sum of
            // two full-scale channels stays at full scale. Further source channels are left out.
            if (iPluginInputs == 1 && iSourceChannels >= 2)
            {
                for (std::size_t i = 0; i < uAvailable; ++i)
                    target[i] = 0.5f * (source.channel (0)[i] + source.channel (1)[i]);
            }
            else if (c < iSourceChannels || (iSourceChannels == 1 && c < 2))
            {
                // A mono source has only channel 0 to read, also when the second input is being
                // filled.
                const auto& from = source.channel (iSourceChannels == 1 ? 0 : c);
                std::copy_n (from.begin(), uAvailable, target.begin());
            }
        }
        return inputs;
    }

    // A plug-in without a state chunk is saved the way hosts save such plug-ins:
    // as its parameter values, here in a small text file of our own.
    const std::string kParameterFileTag = "vsthost-parameters 1";

    // Looks for the tag at the start of the bytes. The size test comes first because std::equal
    // reads as many bytes as the tag has.
    bool isParameterFile (const std::vector<char>& bytes)
    {
        return bytes.size() >= kParameterFileTag.size() &&
               std::equal (kParameterFileTag.begin(), kParameterFileTag.end(), bytes.begin());
    }

    // Writes the tag line and then one line "INDEX VALUE" per parameter, the form
    // applyParameterFile reads back.
    std::vector<char> parameterFile (HostedPlugin& plugin)
    {
        std::string sText = kParameterFileTag + "\n";
        for (int i = 0; i < plugin.getEffect()->numParams; ++i)
        {
            char sLine[64];
            // Nine significant digits are enough to get the same float back after reading: 0.1f is
            // written as 0.100000001.
            std::snprintf (sLine, sizeof sLine, "%d %.9g\n", i, static_cast<double> (plugin.getParameter (i)));
            sText += sLine;
        }
        return std::vector<char> (sText.begin(), sText.end());
    }

    // Sets the parameters one line at a time, so the lines before a bad one have already been
    // applied when it fails. Parameters the file does not mention keep their values. sPath is used
    // for the message only.
    void applyParameterFile (HostedPlugin& plugin, const std::vector<char>& bytes, const std::string& sPath)
    {
        std::string sText (bytes.begin(), bytes.end());
        // The search for the first line break skips the tag line, which isParameterFile has
        // already checked.
        std::size_t uLineStart = sText.find ('\n');
        int iLine = 1;
        while (uLineStart != std::string::npos && uLineStart + 1 < sText.size())
        {
            std::size_t uLineEnd = sText.find ('\n', uLineStart + 1);
            std::string sLine = sText.substr (
                uLineStart + 1, uLineEnd == std::string::npos ? std::string::npos : uLineEnd - uLineStart - 1);
            // After a last line without a line break this becomes npos and ends the loop. After a
            // file that ends in one, the position is that of its last character and the size test
            // in the loop ends it.
            uLineStart = uLineEnd;
            ++iLine;
            if (sLine.empty())
                continue;
            int iIndex = -1;
            double dValue = 0.0;
            char cExtra = 0;
            // The third conversion is there to catch trailing text: "3 0.25 x" converts three
            // items and is refused, while blanks or a carriage return after the value still give
            // two. Writing the range test as a negation also refuses NaN, for which both
            // comparisons are false.
            if (std::sscanf (sLine.c_str(), "%d %lf %c", &iIndex, &dValue, &cExtra) != 2 || iIndex < 0 ||
                iIndex >= plugin.getEffect()->numParams || !(dValue >= 0.0 && dValue <= 1.0))
                fail ("vsthost: " + sPath + ":" + std::to_string (iLine) + ": bad parameter line '" + sLine + "'");
            plugin.setParameter (iIndex, static_cast<float> (dValue));
        }
    }

    // Restores a saved state: a chunk, or a parameter file for a plug-in without one.
    void restoreState (HostedPlugin& plugin, const std::vector<char>& bytes, const std::string& sPath)
    {
        std::string sError;
        if (isParameterFile (bytes))
            applyParameterFile (plugin, bytes, sPath);
        else if (!plugin.setChunk (bytes, sError))
            fail (sError);
    }

    // Collects the buffer options into a layout. Channel numbers are not checked against the
    // plug-in; one beyond its channel count matches no buffer and has no effect on the pointers.
    BufferLayout bufferLayout (const CommandLine& cl)
    {
        BufferLayout layout;
        layout.bSharedOutputs = cl.has ("shared-outputs");
        for (const char* sOption : {"null-output", "null-input"})
        {
            if (!cl.has (sOption))
                continue;
            auto& channels = std::string (sOption) == "null-output" ? layout.nullOutputs : layout.nullInputs;
            for (const auto& sChannel : cl.values.at (sOption))
                channels.insert (static_cast<int> (parseInteger (sChannel, std::string ("--") + sOption, 0, 63)));
        }
        return layout;
    }

    // ---------------------------------------------------------------- commands

    int commandList (const CommandLine& cl)
    {
        const std::string& sPath = cl.positional[0];
        double dRate = sampleRateOption (cl, 44100.0);
        int iBlock = blockSizeOption (cl);
        auto plugin = loadPlugin (sPath, hostSettings (cl));
        AEffect* pEffect = plugin->getEffect();
        plugin->open (dRate, iBlock);

        // Values read straight after opening are the plug-in's defaults.
        std::vector<std::string> params = parameterLines (*plugin);
        int iInitialDelay = pEffect->initialDelay;
        std::string sName = plugin->getEffectName();
        std::string sVendor = plugin->getVendor();
        std::string sProduct = plugin->getProduct();
        int iVendorVersion = plugin->getVendorVersion();
        auto category = plugin->dispatch (effGetPlugCategory);
        auto vstVersion = plugin->dispatch (effGetVstVersion);

        // A plug-in may settle its latency only when it is switched on, so initialDelay is read
        // again while it is running. The report shows both: "initialDelay" from before and
        // "latency" from after resuming.
        plugin->resume();
        int iLatency = pEffect->initialDelay;
        plugin->suspend();

        std::printf ("name %s\n", sName.c_str());
        std::printf ("vendor %s\n", sVendor.c_str());
        std::printf ("product %s\n", sProduct.c_str());
        // The fields of the effect are read directly here, so this has to stay ahead of close(): a
        // VST 2 plug-in normally frees its AEffect in effClose.
        std::printf ("uniqueId 0x%X\n", static_cast<unsigned> (pEffect->uniqueID));
        std::printf ("version %d\n", pEffect->version);
        std::printf ("vendorVersion %d\n", iVendorVersion);
        std::printf ("vstVersion %ld\n", static_cast<long> (vstVersion));
        std::printf ("category %ld\n", static_cast<long> (category));
        std::printf ("flags 0x%lX%s%s%s\n", static_cast<unsigned long> (pEffect->flags),
                     (pEffect->flags & effFlagsHasEditor) != 0 ? " editor" : "",
                     (pEffect->flags & effFlagsCanReplacing) != 0 ? " replacing" : "",
                     (pEffect->flags & effFlagsProgramChunks) != 0 ? " chunks" : "");
        std::printf ("numInputs %d\n", pEffect->numInputs);
        std::printf ("numOutputs %d\n", pEffect->numOutputs);
        std::printf ("numPrograms %d\n", pEffect->numPrograms);
        std::printf ("numParams %d\n", pEffect->numParams);
        std::printf ("initialDelay %d\n", iInitialDelay);
        std::printf ("latency %d\n", iLatency);
        printLines (params);
        plugin->close();
        printCallbackSummary (cl, *plugin);
        return 0;
    }

    // Checks the options and reads the input files before loading the plug-in, so mistakes there
    // cost nothing. Then it loads, opens, applies state and parameters, resumes, renders on a
    // separate thread, closes, and writes the WAV before printing the report.
    int commandRender (const CommandLine& cl)
    {
        const std::string& sPath = cl.positional[0];
        if (!cl.has ("out"))
            usageError ("render needs --out FILE");
        // Equal answers mean that both options were given or neither was.
        if (cl.has ("in") == cl.has ("signal"))
            usageError ("render needs exactly one of --in FILE and --signal NAME");

        WavFile source;
        std::string sError;
        if (cl.has ("in") && !source.read (cl.value ("in"), sError))
            fail ("vsthost: " + sError);
        double dRate = sampleRateOption (cl, cl.has ("in") ? source.getSampleRate() : 44100.0);
        // Nothing is resampled. A 44100 Hz file processed at 48000 Hz keeps its frames and so
        // sounds higher and shorter, hence the warning.
        if (cl.has ("in") && cl.has ("rate") && std::lround (dRate) != source.getSampleRate())
            std::fprintf (stderr, "vsthost: warning: %s is at %d Hz and is processed unchanged at %g Hz\n",
                          cl.value ("in").c_str(), source.getSampleRate(), dRate);
        int iBlock = blockSizeOption (cl);
        int iHostBlock = cl.has ("host-block")
                             ? static_cast<int> (parseInteger (cl.value ("host-block"), "--host-block", 1, 1 << 20))
                             : iBlock;
        BufferLayout layout = bufferLayout (cl);
        // -1 stands for "not given", which keeps --seconds 0 usable as a request for an empty
        // render.
        double dSeconds = cl.has ("seconds") ? parseReal (cl.value ("seconds"), "--seconds", 0.0, 3600.0) : -1.0;
        // The length comes from --seconds if given, else from the input file, else from the
        // default length of the test signals.
        std::size_t uFrames = dSeconds >= 0.0 ? framesFor (dSeconds, dRate)
                              : cl.has ("in") ? source.getNumFrames()
                                              : framesFor (TestSignal::kDefaultSeconds, dRate);
        if (cl.has ("signal"))
        {
            // Starts as one channel without frames; generate() then fills that channel with
            // uFrames samples. From here on a signal and a file are treated alike.
            source = WavFile (1, 0, static_cast<int> (std::lround (dRate)));
            if (!TestSignal::generate (cl.value ("signal"), dRate, uFrames, source.channel (0), sError))
                usageError (sError);
        }
        unsigned uSeed =
            cl.has ("seed") ? static_cast<unsigned> (parseInteger (cl.value ("seed"), "--seed", 0, 1L << 31)) : 1u;
        std::vector<char> state;
        if (cl.has ("state"))
            state = readBytes (cl.value ("state"));

        auto plugin = loadPlugin (sPath, hostSettings (cl));
        AEffect* pEffect = plugin->getEffect();
        if (pEffect->numOutputs < 1)
            fail ("vsthost: " + sPath + ": the plug-in has no outputs");
        // Both need the parameter count, so they have to wait until the plug-in is loaded. They
        // run before open(), so a bad index ends the command before the plug-in has been opened.
        auto changes = parameterChanges (cl, pEffect->numParams);
        auto timed = timedChanges (cl, pEffect->numParams, dRate, uFrames);

        plugin->open (dRate, iBlock, !cl.has ("no-block-size"));
        if (cl.has ("state"))
            restoreState (*plugin, state, cl.value ("state"));
        // Set after the saved state, so that --set overrides single values of it. The other way
        // round the state would wipe these changes out.
        for (const auto& change : changes)
            plugin->setParameter (change.iIndex, change.fValue);
        plugin->resume();
        if (cl.has ("bypass"))
            std::printf ("bypass %ld\n", static_cast<long> (plugin->dispatch (effSetBypass, 0, 1)));

        // The file has one or two channels, even for a plug-in with more outputs; renderAudio
        // still gives the plug-in a buffer for each of them.
        WavFile output (std::min (pEffect->numOutputs, 2), uFrames, static_cast<int> (std::lround (dRate)));
        BlockSizes sizes (iHostBlock, cl.has ("odd-blocks"), uSeed);
        RenderResult result =
            renderAudio (*plugin, mapInputs (source, pEffect->numInputs, uFrames), output, sizes, layout, timed);
        // Copied before close(), since the effect may be gone afterwards. It is read after the
        // render so that a latency changed in mid-stream is the one reported.
        int iLatency = pEffect->initialDelay;
        int iNumInputs = pEffect->numInputs;
        plugin->close();

        if (!output.write (cl.value ("out"), sError))
            fail ("vsthost: " + sError);
        std::printf ("rate %g\n", dRate);
        std::printf ("block %d%s%s\n", iBlock, cl.has ("no-block-size") ? " unannounced" : "",
                     cl.has ("odd-blocks") ? " odd" : "");
        if (iHostBlock != iBlock)
            std::printf ("hostBlock %d\n", iHostBlock);
        if (!layout.isPlain())
            std::printf ("buffers%s%s%s\n", layout.bSharedOutputs ? " sharedOutputs" : "",
                         layout.nullOutputs.empty() ? "" : " nullOutputs",
                         layout.nullInputs.empty() ? "" : " nullInputs");
        std::printf ("frames %zu\n", uFrames);
        std::printf ("blocks %zu\n", result.uBlocks);
        std::printf ("channels %d in %d out\n", iNumInputs, output.getNumChannels());
        std::printf ("latency %d\n", iLatency);
        // These counters belong to the host side, so they can still be read after the plug-in has
        // been closed.
        if (plugin->getIoChangedCount() > 0)
            std::printf ("ioChanged 1 delay %d\n", plugin->getIoChangedDelay());
        else
            std::printf ("ioChanged 0\n");
        std::printf ("nonFinite %zu\n", result.uNonFinite);
        // For "--set-at 0.5:3=0.25" at 44100 Hz and blocks of 512 this prints "setAt 0.5 3 0.25
        // frame 22016": the time as typed, then the block it really took effect at.
        for (std::size_t i = 0; i < timed.size(); ++i)
            std::printf ("setAt %s %d %.9g frame %zu\n", timed[i].sText.c_str(), timed[i].change.iIndex,
                         static_cast<double> (timed[i].change.fValue), result.appliedAt[i]);
        printCallbackSummary (cl, *plugin);
        return 0;
    }

    // Saving sets the parameters on the running plug-in and stores the outcome; loading hands the
    // file over and then resumes. Files are read before the plug-in is loaded, so a missing one is
    // reported at once.
    int commandState (const CommandLine& cl)
    {
        const std::string& sPath = cl.positional[0];
        if (cl.has ("save") == cl.has ("load"))
            usageError ("state needs exactly one of --save FILE and --load FILE");
        if (cl.has ("load") && cl.has ("set"))
            usageError ("--set goes with --save, not with --load");
        double dRate = sampleRateOption (cl, 44100.0);
        int iBlock = blockSizeOption (cl);
        std::vector<char> chunk;
        if (cl.has ("load"))
            chunk = readBytes (cl.value ("load"));

        auto plugin = loadPlugin (sPath, hostSettings (cl));
        auto changes = parameterChanges (cl, plugin->getEffect()->numParams);
        // This flag is how a VST 2 plug-in says that it implements effGetChunk and effSetChunk.
        // Without it the state is saved as plain parameter values.
        bool bHasChunk = (plugin->getEffect()->flags & effFlagsProgramChunks) != 0;
        std::string sError;
        plugin->open (dRate, iBlock);
        if (cl.has ("load"))
        {
            // A host restoring a project hands the state over before resuming.
            restoreState (*plugin, chunk, cl.value ("load"));
            plugin->resume();
            std::printf ("loaded %zu bytes from %s\n", chunk.size(), cl.value ("load").c_str());
        }
        else
        {
            plugin->resume();
            for (const auto& change : changes)
                plugin->setParameter (change.iIndex, change.fValue);
            if (bHasChunk)
            {
                if (!plugin->getChunk (chunk, sError))
                    fail (sError);
                writeBytes (cl.value ("save"), chunk);
                std::printf ("saved %zu bytes to %s\n", chunk.size(), cl.value ("save").c_str());
            }
            else
            {
                writeBytes (cl.value ("save"), parameterFile (*plugin));
                std::printf ("saved %d parameter values to %s (the plug-in keeps no state chunk)\n",
                             plugin->getEffect()->numParams, cl.value ("save").c_str());
            }
        }
        // Printed while the plug-in is still open, after loading or saving, so comparing the two
        // outputs shows whether a state survives the round trip.
        if (cl.has ("print"))
            printLines (parameterLines (*plugin));
        plugin->close();
        printCallbackSummary (cl, *plugin);
        return 0;
    }

    // Each instance goes through load, open, resume and four blocks of noise on a new audio
    // thread. The instances are never closed here by hand; dropping the unique_ptr does it through
    // the destructor, which is part of what this command exercises.
    int commandCycle (const CommandLine& cl)
    {
        const std::string& sPath = cl.positional[0];
        if (!cl.has ("times"))
            usageError ("cycle needs --times N");
        long iTimes = parseInteger (cl.value ("times"), "--times", 1, 100000);
        long iConcurrent = cl.has ("concurrent") ? parseInteger (cl.value ("concurrent"), "--concurrent", 1, 256) : 1;
        double dRate = sampleRateOption (cl, 44100.0);
        int iBlock = blockSizeOption (cl);
        HostSettings settings = hostSettings (cl);
        const int kBlocksEach = 4;

        std::vector<float> noise;
        std::string sError;
        // One source for the whole run, exactly kBlocksEach blocks long: with 512 frames per block
        // it has 2048, so renderAudio makes four calls.
        TestSignal::generate ("noise", dRate, static_cast<std::size_t> (iBlock * kBlocksEach), noise, sError);
        WavFile source (1, 0, static_cast<int> (std::lround (dRate)));
        source.channel (0) = noise;

        std::deque<std::unique_ptr<HostedPlugin>> alive;
        std::size_t uMaxAlive = 0;
        for (long i = 0; i < iTimes; ++i)
        {
            auto plugin = loadPlugin (sPath, settings);
            plugin->open (dRate, iBlock);
            plugin->resume();
            AEffect* pEffect = plugin->getEffect();
            // A plug-in without outputs still gets a file of one channel. BlockBuffers also has at
            // least one output buffer, so that channel has something to read.
            WavFile output (std::max (std::min (pEffect->numOutputs, 2), 1), noise.size(), source.getSampleRate());
            BlockSizes sizes (iBlock, false, 1);
            renderAudio (*plugin, mapInputs (source, pEffect->numInputs, noise.size()), output, sizes);
            alive.push_back (std::move (plugin));
            uMaxAlive = std::max (uMaxAlive, alive.size());
            // The oldest instance goes first, so lifetimes overlap instead of nesting. With
            // --concurrent 3 the queue grows to 3, drops to 2 and is filled again by the next
            // load; with 1 each instance is gone before the next one is loaded.
            if (static_cast<long> (alive.size()) >= iConcurrent)
                alive.pop_front();
        }
        // Closes what is left while the program is still running normally, so "cycled" is printed
        // only if that worked too.
        alive.clear();
        std::printf ("cycled %ld instances, %zu alive at most, %d blocks each\n", iTimes, uMaxAlive, kBlocksEach);
        return 0;
    }

    // ---------------------------------------------------------------- abuse

    // The interface header has no name for this opcode (a parameter's properties).
    constexpr int kEffGetParameterProperties = 56;

    struct NullPointerCall
    {
        int iOpcode;
        const char* sName;
        // Passed as the dispatcher's value argument. For effSetChunk it is the byte count, so that
        // entry claims 1024 bytes of data behind a null pointer.
        VstIntPtr value;
    };

    // Peak and non-finite count of what the host finds in its output buffers.
    struct BlockLevel
    {
        float fPeak = 0.0f;
        std::size_t uNonFinite = 0;
    };

    // Runs a fixed series of careless calls and prints a line after each. stdout is line-buffered
    // by main, so if the plug-in crashes, the last line shows the last call that came back and the
    // culprit is the one after it.
    class Abuser
    {
    public:
        explicit Abuser (const CommandLine& cl)
            : msPath (cl.positional[0]), mSettings (hostSettings (cl)), mdRate (sampleRateOption (cl, 44100.0)),
              miBlock (blockSizeOption (cl))
        {
            std::string sError;
            // 64 blocks of noise, more than the longest block used here (16 times miBlock).
            // fillInputs wraps around at the end.
            TestSignal::generate ("noise", mdRate, static_cast<std::size_t> (miBlock) * 64, mNoise, sError);
        }

        // The order matters, because the steps hand the instance on in a certain state. The null
        // calls and the block size test start from an open but suspended plug-in, processBadBlocks
        // needs it running, and processWhileSuspended suspends and resumes it on its own. The last
        // two steps load fresh instances while this one is closed but still loaded.
        int run()
        {
            auto plugin = loadPlugin (msPath, mSettings);
            plugin->open (mdRate, miBlock);
            callWithNullPointers (*plugin);
            checkWellFormedCallsStillWork (*plugin);
            setNonsenseBlockSizes (*plugin);
            plugin->resume();
            processBadBlocks (*plugin);
            processWhileSuspended (*plugin);
            plugin->close();
            processWithoutResume();
            processTwoInstancesAtOnce();
            std::printf ("abuse survived\n");
            return 0;
        }

    private:
        // Dispatcher calls that pass a null pointer where the opcode expects a
        // string, a structure or a place to store a pointer.
        void callWithNullPointers (HostedPlugin& plugin)
        {
            // effGetSpeakerArrangement with a valid input pointer but no output one.
            static VstSpeakerArrangement* pInputArrangement = nullptr;
            const NullPointerCall calls[] = {
                {effSetProgramName, "effSetProgramName", 0},
                {effGetProgramName, "effGetProgramName", 0},
                {effGetParamLabel, "effGetParamLabel", 0},
                {effGetParamDisplay, "effGetParamDisplay", 0},
                {effGetParamName, "effGetParamName", 0},
                {effEditGetRect, "effEditGetRect", 0},
                {effEditOpen, "effEditOpen", 0},
                {effGetChunk, "effGetChunk", 0},
                {effSetChunk, "effSetChunk", 1024},
                {effProcessEvents, "effProcessEvents", 0},
                {effString2Parameter, "effString2Parameter", 0},
                {effGetProgramNameIndexed, "effGetProgramNameIndexed", 0},
                {effGetInputProperties, "effGetInputProperties", 0},
                {effGetOutputProperties, "effGetOutputProperties", 0},
                {effGetEffectName, "effGetEffectName", 0},
                {effGetVendorString, "effGetVendorString", 0},
                {effGetProductString, "effGetProductString", 0},
                {effCanDo, "effCanDo", 0},
                {kEffGetParameterProperties, "effGetParameterProperties", 0},
                {effGetSpeakerArrangement, "effGetSpeakerArrangement", 0},
                {effGetSpeakerArrangement, "effGetSpeakerArrangement(output)",
                 reinterpret_cast<VstIntPtr> (&pInputArrangement)},
            };
            // Compared exactly further down. That is meant: a parameter nobody touched returns the
            // very same float.
            const float fBefore = plugin.getParameter (0);
            for (const auto& call : calls)
            {
                VstIntPtr result = plugin.dispatch (call.iOpcode, 0, call.value, nullptr);
                std::printf ("null %s -> %ld\n", call.sName, static_cast<long> (result));
            }
            // A null text must not set the parameter from an empty string.
            const float fAfter = plugin.getParameter (0);
            std::printf ("parameter 0 %s (%g, %g)\n", fAfter == fBefore ? "unchanged" : "changed",
                         static_cast<double> (fBefore), static_cast<double> (fAfter));
        }

        // Asks for a capability, the chunk and the name with valid buffers after the null calls,
        // to show that the plug-in still answers. A failed chunk is printed as 0 bytes and does
        // not end the run.
        void checkWellFormedCallsStillWork (HostedPlugin& plugin)
        {
            char sBypass[] = "bypass";
            std::printf ("canDo bypass -> %ld\n", static_cast<long> (plugin.dispatch (effCanDo, 0, 0, sBypass)));
            std::vector<char> chunk;
            std::string sError;
            std::printf ("chunk %zu bytes\n", plugin.getChunk (chunk, sError) ? chunk.size() : 0);
            std::printf ("name %s\n", plugin.getEffectName().c_str());
        }

        // Block sizes no host should announce; the plug-in ends up processing
        // with whatever it kept, then is told the real size again.
        void setNonsenseBlockSizes (HostedPlugin& plugin)
        {
            // Zero, a negative number and 1073741824, announced while the plug-in is suspended,
            // which is when a host may change the size. The last and largest one is in force when
            // it is resumed below.
            for (VstIntPtr size : {VstIntPtr{0}, VstIntPtr{-5}, VstIntPtr{1} << 30})
                std::printf ("blockSize %ld -> %ld\n", static_cast<long> (size),
                             static_cast<long> (plugin.dispatch (effSetBlockSize, 0, size)));
            plugin.resume();
            std::printf ("after nonsense sizes: %s\n",
                         describe (process (plugin, miBlock * 8, sharedOutputs())).c_str());
            plugin.suspend();
            // Leaves the plug-in suspended and with the real size, as run() expects when it
            // resumes it for the next step.
            plugin.dispatch (effSetBlockSize, 0, miBlock);
        }

        // Needs a running plug-in. With a block size of 512 it gets 4096 frames at a time, first
        // with shared or missing channel buffers, then with whole pointer arrays missing.
        void processBadBlocks (HostedPlugin& plugin)
        {
            const int iLong = miBlock * 8;
            std::printf ("overlong sharedOutputs: %s\n", describe (process (plugin, iLong, sharedOutputs())).c_str());
            std::printf ("overlong nullOutput 0: %s\n", describe (process (plugin, iLong, nullOutput (0))).c_str());
            std::printf ("overlong nullOutput 1: %s\n", describe (process (plugin, iLong, nullOutput (1))).c_str());
            std::printf ("overlong nullInput 0: %s\n", describe (process (plugin, iLong, nullInput (0))).c_str());
            std::printf ("zero frames sharedOutputs: %s\n", describe (process (plugin, 0, sharedOutputs())).c_str());

            AEffect* pEffect = plugin.getEffect();
            // From here on the effect's own function is called instead of processBlock, since that
            // takes the frames through the host's wrapper. One set of buffers serves the three
            // calls.
            BlockBuffers buffers (*pEffect, iLong);
            fillInputs (buffers, iLong);
            pEffect->processReplacing (pEffect, buffers.inputs(), nullptr, iLong);
            std::printf ("no output array: survived\n");
            pEffect->processReplacing (pEffect, nullptr, buffers.outputs(), iLong);
            // The buffers started out as zeros and the call before had no output array, so this
            // level is what the plug-in wrote without any input.
            std::printf ("no input array: %s\n", describe (level (buffers, iLong)).c_str());
            pEffect->processReplacing (pEffect, buffers.inputs(), buffers.outputs(), -1);
            std::printf ("negative frames: survived\n");

            if (pEffect->processDoubleReplacing != nullptr)
            {
                // The channels of each direction share one buffer here, with a silent input.
                // Single and double precision are separate functions in the effect, so the float
                // calls above say nothing about this one.
                std::vector<double> input (static_cast<std::size_t> (iLong)), output (static_cast<std::size_t> (iLong));
                std::vector<double*> inputs (static_cast<std::size_t> (pEffect->numInputs), input.data());
                std::vector<double*> outputs (static_cast<std::size_t> (pEffect->numOutputs), output.data());
                pEffect->processDoubleReplacing (pEffect, inputs.data(), outputs.data(), iLong);
                std::printf ("double overlong sharedOutputs: survived\n");
            }

            // Announced while running: the plug-in keeps processing in the size it prepared for.
            plugin.dispatch (effSetBlockSize, 0, miBlock * 4);
            std::printf ("resized while running, overlong sharedOutputs: %s\n",
                         describe (process (plugin, miBlock * 16, sharedOutputs())).c_str());
        }

        // Expects a running plug-in and leaves it running.
        void processWhileSuspended (HostedPlugin& plugin)
        {
            plugin.suspend();
            std::printf ("suspended %s\n", describe (process (plugin, miBlock, {})).c_str());
            plugin.resume();
            // Overwritten in each round, so only the eighth block is reported. At 512 frames that
            // is after 3584 frames, enough for an output delayed by latency to have arrived.
            BlockLevel resumed;
            for (int i = 0; i < 8; ++i)
                resumed = process (plugin, miBlock, {});
            std::printf ("resumed again %s\n", describe (resumed).c_str());
        }

        // An instance processed without effMainsChanged, then suspended.
        void processWithoutResume()
        {
            auto plugin = loadPlugin (msPath, mSettings);
            plugin->open (mdRate, miBlock);
            std::printf ("never resumed %s\n", describe (process (*plugin, miBlock * 4, sharedOutputs())).c_str());
            // The opcode is sent directly: the plug-in is told to switch off although it was never
            // switched on.
            plugin->dispatch (effMainsChanged, 0, 0);
            std::printf ("never resumed, then suspended %s\n", describe (process (*plugin, miBlock, {})).c_str());
            plugin->close();
        }

        // Two instances told different block sizes, processed in turn with
        // blocks longer than either size.
        void processTwoInstancesAtOnce()
        {
            auto first = loadPlugin (msPath, mSettings);
            auto second = loadPlugin (msPath, mSettings);
            // With 512 frames the first instance is told 128 and gets 1536, the second is told 512
            // and gets 2560. The different sizes would bring out a buffer or a size that the
            // instances share through static data. std::max keeps the announced size at 1 for very
            // small blocks.
            first->open (mdRate, std::max (miBlock / 4, 1));
            second->open (mdRate, miBlock);
            first->resume();
            second->resume();
            BlockLevel firstLevel, secondLevel;
            for (int i = 0; i < 6; ++i)
            {
                firstLevel = process (*first, miBlock * 3, sharedOutputs());
                secondLevel = process (*second, miBlock * 5, nullOutput (1));
            }
            std::printf ("two instances %s, %s\n", describe (firstLevel).c_str(), describe (secondLevel).c_str());
            first->close();
            second->close();
        }

        static BufferLayout sharedOutputs()
        {
            BufferLayout layout;
            layout.bSharedOutputs = true;
            return layout;
        }

        static BufferLayout nullOutput (int iChannel)
        {
            BufferLayout layout;
            layout.nullOutputs.insert (iChannel);
            return layout;
        }

        static BufferLayout nullInput (int iChannel)
        {
            BufferLayout layout;
            layout.nullInputs.insert (iChannel);
            return layout;
        }

        // Gives each input the same stretch of noise and moves on, so that successive blocks
        // continue the signal instead of repeating its start. iFrames must not be negative, as the
        // cast would turn it into a huge count, nor exceed the buffers' length.
        void fillInputs (BlockBuffers& buffers, int iFrames)
        {
            for (auto& channel : buffers.mInputs)
                for (std::size_t i = 0; i < static_cast<std::size_t> (iFrames); ++i)
                    channel[i] = mNoise[(muPosition + i) % mNoise.size()];
            muPosition += static_cast<std::size_t> (iFrames);
        }

        // Covers each output channel the plug-in has. A channel without a buffer counts as
        // silence, and a shared buffer is read once per channel: 3 bad samples in one shared by
        // two channels are counted as 6.
        static BlockLevel level (const BlockBuffers& buffers, int iFrames)
        {
            BlockLevel result;
            for (std::size_t c = 0; c < buffers.mOutputPointers.size(); ++c)
                for (std::size_t i = 0; i < static_cast<std::size_t> (iFrames); ++i)
                {
                    float f = buffers.outputSample (c, i);
                    // Kept out of the peak, which would otherwise become infinite and hide the
                    // level of the good samples.
                    if (!std::isfinite (f))
                        ++result.uNonFinite;
                    else
                        result.fPeak = std::max (result.fPeak, std::fabs (f));
                }
            return result;
        }

        // Runs one block in fresh, zeroed buffers, so nothing from an earlier call can show up in
        // the level.
        BlockLevel process (HostedPlugin& plugin, int iFrames, const BufferLayout& layout)
        {
            // At least one frame is allocated, so that a call with zero frames still passes real
            // channel pointers.
            BlockBuffers buffers (*plugin.getEffect(), std::max (iFrames, 1), layout);
            fillInputs (buffers, iFrames);
            plugin.processBlock (buffers.inputs(), buffers.outputs(), iFrames);
            return level (buffers, iFrames);
        }

        static std::string describe (const BlockLevel& level)
        {
            char sText[64];
            std::snprintf (sText, sizeof sText, "peak %.6g nonFinite %zu", static_cast<double> (level.fPeak),
                           level.uNonFinite);
            return sText;
        }

        std::string msPath;
        HostSettings mSettings;
        double mdRate;
        int miBlock;
        std::vector<float> mNoise;
        // Where the next block starts in mNoise. It just keeps growing; fillInputs takes the
        // remainder when reading. It is shared by all the instances an Abuser processes.
        std::size_t muPosition = 0;
    };

    int commandAbuse (const CommandLine& cl)
    {
        Abuser abuser (cl);
        return abuser.run();
    }

    // Keeps the plug-in's editor on this thread, with idle calls and window events, while a second
    // thread processes audio. The sessions of --reopen share one window and one running plug-in.
    int commandEditor (const CommandLine& cl)
    {
        const std::string& sPath = cl.positional[0];
        double dSeconds = cl.has ("seconds") ? parseReal (cl.value ("seconds"), "--seconds", 0.0, 3600.0) : 2.0;
        double dRate = sampleRateOption (cl, 44100.0);
        int iBlock = blockSizeOption (cl);
        std::string sSignal = cl.has ("signal") ? cl.value ("signal") : "silence";
        std::string sError;
        std::vector<float> signal;
        // Generated before the window and the plug-in exist, so a wrong signal name is reported
        // without opening anything. The audio thread plays it in a loop.
        if (!TestSignal::generate (sSignal, dRate, framesFor (TestSignal::kDefaultSeconds, dRate), signal, sError))
            usageError (sError);

        EditorWindow::initThreads();
        // Declared before the plug-in, so it is destroyed after it: a plug-in that goes away
        // because of an error still finds the window there.
        EditorWindow window;
        if (!window.connect (sError))
            fail ("vsthost: " + sError);
        auto plugin = loadPlugin (sPath, hostSettings (cl));
        AEffect* pEffect = plugin->getEffect();
        if ((pEffect->flags & effFlagsHasEditor) == 0)
            fail ("vsthost: " + sPath + ": the plug-in has no editor (effFlagsHasEditor is not set)");
        plugin->open (dRate, iBlock);
        plugin->resume();

        // Audio keeps running while the editor is open, at about real-time pace.
        std::atomic<bool> bStopAudio{false};
        std::thread audio;
        if (!cl.has ("no-audio"))
        {
            audio = std::thread (
                [&]
                {
                    HostedPlugin::markAudioThread();
                    // Allocated once outside the loop; the audio loop reuses the same buffers for
                    // each block.
                    BlockBuffers buffers (*pEffect, iBlock);
                    auto period = std::chrono::duration<double> (iBlock / dRate);
                    auto next = std::chrono::steady_clock::now();
                    std::size_t uPosition = 0;
                    while (!bStopAudio.load())
                    {
                        for (auto& b : buffers.mInputs)
                            for (int i = 0; i < iBlock; ++i)
                                b[static_cast<std::size_t> (i)] =
                                    signal[(uPosition + static_cast<std::size_t> (i)) % signal.size()];
                        plugin->processBlock (buffers.inputs(), buffers.outputs(), iBlock);
                        uPosition = (uPosition + static_cast<std::size_t> (iBlock)) % signal.size();
                        // Each wake-up time is counted from the one before and not from now, so
                        // small delays do not add up. A block of 512 frames at 44100 Hz is due
                        // about every 11.6 ms. After a late block the sleep is shortened or
                        // skipped until the schedule is met again.
                        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                        std::this_thread::sleep_until (next);
                    }
                });
        }

        const bool bCareless = cl.has ("careless");
        const long iReopen = cl.has ("reopen") ? parseInteger (cl.value ("reopen"), "--reopen", 0, 100) : 0;
        if (bCareless)
        {
            // Editor calls before there is an editor.
            plugin->dispatch (effEditIdle);
            plugin->dispatch (effEditClose);
        }

        // effEditGetRect stores a pointer to a rectangle the plug-in owns, hence the address of a
        // pointer. It is null at first, so a plug-in that does not answer is recognised and gets a
        // window of 640x480.
        ERect* pRect = nullptr;
        plugin->dispatch (effEditGetRect, 0, 0, &pRect);
        int iWidth = pRect != nullptr ? pRect->right - pRect->left : 0;
        int iHeight = pRect != nullptr ? pRect->bottom - pRect->top : 0;
        std::printf ("editorRect %dx%d\n", iWidth, iHeight);

        // A failure is remembered, not thrown: the audio thread is running, and destroying a
        // std::thread that has not been joined ends the process. The error is reported below,
        // after the join.
        bool bWindowOk = window.create (iWidth > 0 ? iWidth : 640, iHeight > 0 ? iHeight : 480,
                                        "vsthost: " + plugin->getEffectName(), sError);
        int iIdleCalls = 0;
        bool bOpened = false;
        // Runs iReopen + 1 times, or not at all without a window. With --reopen 2 the editor is
        // opened three times.
        for (long iSession = 0; bWindowOk && iSession <= iReopen; ++iSession)
        {
            const bool bLast = iSession == iReopen;
            // On X11 the pointer argument of effEditOpen carries the window id itself, not the
            // address of one.
            plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window.getWindowId()));
            if (bCareless)
                plugin->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window.getWindowId()));
            bOpened = true;
            // The editor gets a second of idle calls after the last size it asked
            // for (up to 5 s beyond S), so that the screenshot shows it redrawn at that size.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (dSeconds);
            const auto latest = deadline + std::chrono::seconds (5);
            auto settled = std::chrono::steady_clock::now();
            for (;;)
            {
                const auto now = std::chrono::steady_clock::now();
                // Ends the session once both the requested time and the settling time are over.
                // With 2 seconds and a resize after 1.8 it runs until 2.8; an editor that keeps
                // asking for new sizes is cut off at 7.
                if ((now >= deadline && now >= settled) || now >= latest || !window.processEvents())
                    break;
                plugin->dispatch (effEditIdle);
                ++iIdleCalls;
                int iNewWidth = 0, iNewHeight = 0;
                // Handled here on the window's thread, since the plug-in may have asked from
                // another one. A request is handed out once, so the window is resized once for it.
                if (plugin->takeRequestedEditorSize (iNewWidth, iNewHeight))
                {
                    window.resize (iNewWidth, iNewHeight);
                    std::printf ("sizeWindow %dx%d\n", iNewWidth, iNewHeight);
                    settled = std::chrono::steady_clock::now() + std::chrono::seconds (1);
                }
                // Sets the pace of effEditIdle. A session of 2 seconds makes about 100 idle calls
                // at most, fewer if the editor takes its time.
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
            // Cleared first, so that a plug-in that leaves it alone this time does not show the
            // pointer from the earlier query. The size is asked for again because the editor may
            // have changed it while open.
            pRect = nullptr;
            plugin->dispatch (effEditGetRect, 0, 0, &pRect);
            if (pRect != nullptr)
                std::printf ("editorRectOpen %dx%d\n", pRect->right - pRect->left, pRect->bottom - pRect->top);
            // A failed screenshot is a warning on stderr and does not change the exit code; the
            // editor test itself goes on.
            if (bLast && cl.has ("screenshot") && !window.saveScreenshot (cl.value ("screenshot"), sError))
                std::fprintf (stderr, "vsthost: screenshot: %s\n", sError.c_str());
            plugin->dispatch (effEditClose);
            if (bCareless)
            {
                // Editor calls after the editor went.
                plugin->dispatch (effEditClose);
                plugin->dispatch (effEditIdle);
            }
        }

        // The audio thread has to be stopped and joined before close(), as it calls into the
        // plug-in and uses the effect. With --no-audio there is no thread, which joinable()
        // covers.
        bStopAudio.store (true);
        if (audio.joinable())
            audio.join();
        plugin->close();
        // sError still holds the reason from window.create, because the loop that could have
        // overwritten it was skipped.
        if (!bWindowOk)
            fail ("vsthost: " + sError);
        std::printf ("editor %s, %d idle calls\n", bOpened ? "opened and closed" : "not opened", iIdleCalls);
        printCallbackSummary (cl, *plugin);
        return 0;
    }

    int commandGrab (const CommandLine& cl)
    {
        const std::string& sId = cl.positional[0];
        char* pEnd = nullptr;
        errno = 0;
        // Base 0 makes strtoul read the 0x prefix, so ids can be pasted from tools that print them
        // in hexadecimal. Zero is refused, since X uses it for "no window".
        unsigned long uWindow = std::strtoul (sId.c_str(), &pEnd, 0);
        if (sId.empty() || *pEnd != '\0' || errno != 0 || uWindow == 0)
            usageError ("bad window id '" + sId + "' (decimal, or hexadecimal with 0x)");
        if (!cl.has ("out"))
            usageError ("grab needs --out FILE.ppm");
        std::string sError;
        if (!EditorWindow::saveWindowImage (uWindow, cl.value ("out"), sError))
            fail ("vsthost: window " + sId + ": " + sError);
        return 0;
    }

    // A binary PPM as the screenshots write it.
    struct Picture
    {
        int iWidth = 0;
        int iHeight = 0;
        // Three bytes per pixel, red, green and blue, row by row from the top without padding.
        std::vector<unsigned char> rgb;
    };

    // Reads the binary form with a maximum of 255, that is, one byte per channel. A header with
    // comment lines is refused, because "#" does not convert to a number.
    Picture readPpm (const std::string& sPath)
    {
        std::ifstream in (sPath, std::ios::binary);
        if (!in)
            fail ("vsthost: " + sPath + ": cannot open");
        std::string sMagic;
        int iMax = 0;
        Picture picture;
        in >> sMagic >> picture.iWidth >> picture.iHeight >> iMax;
        if (!in || sMagic != "P6" || iMax != 255 || picture.iWidth <= 0 || picture.iHeight <= 0 ||
            picture.iWidth > 65536 || picture.iHeight > 65536)
            fail ("vsthost: " + sPath + ": not a binary PPM with 8-bit channels");
        // The extraction of the maximum stops right behind its digits. Without this the separator
        // would become the first red value and shift all the colours by one byte.
        in.get(); // the one white space after the header
        picture.rgb.resize (static_cast<std::size_t> (picture.iWidth) * static_cast<std::size_t> (picture.iHeight) * 3);
        in.read (reinterpret_cast<char*> (picture.rgb.data()), static_cast<std::streamsize> (picture.rgb.size()));
        // Asks for the exact size, so a short file is an error, while bytes after the picture are
        // ignored.
        if (in.gcount() != static_cast<std::streamsize> (picture.rgb.size()))
            fail ("vsthost: " + sPath + ": the picture is cut short");
        return picture;
    }

    int commandImageInfo (const CommandLine& cl)
    {
        const Picture picture = readPpm (cl.positional[0]);
        std::set<unsigned> colours;
        std::size_t uBlack = 0;
        for (std::size_t i = 0; i < picture.rgb.size(); i += 3)
        {
            // Packs the three bytes into one number, so 12, 34 and 56 (hexadecimal) become
            // 0x123456, and pure black is the one colour that gives 0.
            unsigned uColour = (unsigned)picture.rgb[i] << 16 | (unsigned)picture.rgb[i + 1] << 8 | picture.rgb[i + 2];
            uBlack += uColour == 0 ? 1 : 0;
            // Limits the memory the set can take. A count of 1000000 in the output therefore means
            // at least that many.
            if (colours.size() < 1000000)
                colours.insert (uColour);
        }
        const std::size_t uPixels = picture.rgb.size() / 3;
        std::printf ("size %dx%d\n", picture.iWidth, picture.iHeight);
        std::printf ("colours %zu\n", colours.size());
        std::printf ("black %.4f\n", static_cast<double> (uBlack) / static_cast<double> (uPixels));
        if (cl.has ("pixel"))
        {
            const std::string& sAt = cl.value ("pixel");
            const auto uComma = sAt.find (',');
            if (uComma == std::string::npos)
                usageError ("--pixel takes X,Y, got '" + sAt + "'");
            // The limits come from the picture, so a point outside it is a usage error and the
            // index below stays within rgb.
            const long x = parseInteger (sAt.substr (0, uComma), "--pixel x", 0, picture.iWidth - 1);
            const long y = parseInteger (sAt.substr (uComma + 1), "--pixel y", 0, picture.iHeight - 1);
            // Rows come first, then three bytes per pixel: at a width of 640 the pixel 2,1 starts
            // at byte (640 + 2) * 3 = 1926.
            const std::size_t uAt = (static_cast<std::size_t> (y) * static_cast<std::size_t> (picture.iWidth) +
                                     static_cast<std::size_t> (x)) *
                                    3;
            std::printf ("pixel %ld,%ld %02x%02x%02x\n", x, y, picture.rgb[uAt], picture.rgb[uAt + 1],
                         picture.rgb[uAt + 2]);
        }
        return 0;
    }

    // Prints what the WAV reader found in the file, first for the whole and then per channel.
    // Non-finite samples are counted separately, so a broken render can be recognised by that line
    // alone.
    int commandWavInfo (const CommandLine& cl)
    {
        WavFile wav;
        std::string sError;
        if (!wav.read (cl.positional[0], sError))
            fail ("vsthost: " + sError);
        std::size_t uNonFinite = 0;
        for (int c = 0; c < wav.getNumChannels(); ++c)
            for (float f : wav.channel (c))
                if (!std::isfinite (f))
                    ++uNonFinite;
        std::printf ("format %s\n", wav.getSourceFormat().c_str());
        std::printf ("rate %d\n", wav.getSampleRate());
        std::printf ("channels %d\n", wav.getNumChannels());
        std::printf ("frames %zu\n", wav.getNumFrames());
        std::printf ("seconds %.6f\n", static_cast<double> (wav.getNumFrames()) / wav.getSampleRate());
        std::printf ("peak %.9g\n", wav.peak());
        std::printf ("rms %.9g\n", wav.rms());
        std::printf ("nonFinite %zu\n", uNonFinite);
        for (int c = 0; c < wav.getNumChannels(); ++c)
            std::printf ("channel %d peak %.9g rms %.9g\n", c, wav.channelPeak (c), wav.channelRms (c));
        return 0;
    }

    // In-place radix-2 transform of a power-of-two number of points.
    void transform (std::vector<std::complex<double>>& x)
    {
        const std::size_t n = x.size();
        // j counts in bit-reversed order next to i. For 8 points it runs 4, 2, 6, 1, 5, 3, 7 while
        // i runs from 1 to 7. The test i < j swaps each pair once, here 1 with 4 and 3 with 6;
        // without it the second visit would undo the swap.
        for (std::size_t i = 1, j = 0; i < n; ++i)
        {
            std::size_t bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (x[i], x[j]);
        }
        for (std::size_t length = 2; length <= n; length <<= 1)
        {
            // The step from one point of the block to the next on the unit circle. The negative
            // sign makes this the forward transform.
            const double angle = -2.0 * M_PI / static_cast<double> (length);
            const std::complex<double> step (std::cos (angle), std::sin (angle));
            for (std::size_t start = 0; start < n; start += length)
            {
                std::complex<double> w (1.0, 0.0);
                for (std::size_t k = 0; k < length / 2; ++k, w *= step)
                {
                    // Both values are copied before either is written, because the results go back
                    // into the same two places.
                    const auto even = x[start + k];
                    const auto odd = x[start + k + length / 2] * w;
                    x[start + k] = even + odd;
                    x[start + k + length / 2] = even - odd;
                }
            }
        }
    }

    // Sums the power of the spectrum per frequency range over all channels and prints the two
    // shares in dB. A share of a tenth of the energy gives -10 dB.
    int commandBands (const CommandLine& cl)
    {
        WavFile wav;
        std::string sError;
        if (!wav.read (cl.positional[0], sError))
            fail ("vsthost: " + sError);
        if (wav.getNumFrames() == 0)
            fail ("vsthost: the file has no frames");

        // The next power of two, as transform() requires; the samples past the end of the file
        // stay zero. One second at 44100 Hz is padded to 65536 points, which makes a bin about
        // 0.673 Hz wide.
        std::size_t n = 1;
        while (n < wav.getNumFrames())
            n <<= 1;
        const double dBinHz = static_cast<double> (wav.getSampleRate()) / static_cast<double> (n);
        double dTotal = 0.0, dLow = 0.0, dHigh = 0.0;
        for (int c = 0; c < wav.getNumChannels(); ++c)
        {
            std::vector<std::complex<double>> x (n);
            const auto& samples = wav.channel (c);
            // A single NaN or infinity would spread into each bin of the transform and spoil both
            // results, so such samples count as silence.
            for (std::size_t i = 0; i < samples.size(); ++i)
                x[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
            transform (x);
            // The input is real, so the bins above n / 2 mirror those below and are left out. In
            // the example of 65536 points at 44100 Hz, bins 0 to 89 lie below 60 Hz and bins from
            // 11889 on lie above 8 kHz.
            for (std::size_t k = 0; k <= n / 2; ++k)
            {
                const double dPower = std::norm (x[k]);
                const double dHz = static_cast<double> (k) * dBinHz;
                dTotal += dPower;
                if (dHz < 60.0)
                    dLow += dPower;
                if (dHz >= 8000.0)
                    dHigh += dPower;
            }
        }
        // Without any energy the shares would be a division of zero by zero.
        if (!(dTotal > 0.0))
            fail ("vsthost: the file is silent");
        // The floor keeps log10 away from zero: a range without any energy is printed as -300 dB
        // instead of minus infinity.
        auto shareDb = [dTotal] (double d) { return 10.0 * std::log10 (std::max (d, 1e-30 * dTotal) / dTotal); };
        std::printf ("below60Hz %.2f\n", shareDb (dLow));
        std::printf ("above8kHz %.2f\n", shareDb (dHigh));
        return 0;
    }

    // Measures first, prints the results and only then applies the limits, so a script sees the
    // figures even when the command ends with an error.
    int commandCompare (const CommandLine& cl)
    {
        WavFile a, b;
        std::string sError;
        if (!a.read (cl.positional[0], sError) || !b.read (cl.positional[1], sError))
            fail ("vsthost: " + sError);
        long iDelay = cl.has ("delay") ? parseInteger (cl.value ("delay"), "--delay", -100000000, 100000000) : 0;
        if (a.getSampleRate() != b.getSampleRate())
            std::fprintf (stderr, "vsthost: warning: the files' rates differ (%d and %d Hz)\n", a.getSampleRate(),
                          b.getSampleRate());

        // Frame i of A meets frame i + delay of B; a mono file meets every channel of the other.
        auto iFramesA = static_cast<long> (a.getNumFrames());
        auto iFramesB = static_cast<long> (b.getNumFrames());
        // Keeps both indices inside their files. With 100 frames each and a delay of 10, frames 0
        // to 89 of A meet 10 to 99 of B; with -10, frames 10 to 99 of A meet 0 to 89 of B. If
        // there is no overlap, the end lies at or before the start and the loops do nothing.
        long iFirst = std::max (0L, -iDelay);
        long iEnd = std::min (iFramesA, iFramesB - iDelay);
        int iChannels = std::max (a.getNumChannels(), b.getNumChannels());
        int iFirstChannel = 0;
        if (cl.has ("channel"))
        {
            iFirstChannel = static_cast<int> (parseInteger (cl.value ("channel"), "--channel", 0, iChannels - 1));
            // Narrows the loop to one channel. Further down, the number of channels compared is
            // therefore iChannels - iFirstChannel, not iChannels.
            iChannels = iFirstChannel + 1;
        }
        double dMaxDiff = 0.0, dSumSquares = 0.0, dSumSquaresA = 0.0;
        long iCompared = std::max (0L, iEnd - iFirst);
        for (int c = iFirstChannel; c < iChannels; ++c)
        {
            // A channel number past a file's last channel falls back to that last one, which is
            // how a mono file is compared with both sides of a stereo file.
            const auto& ca = a.channel (std::min (c, a.getNumChannels() - 1));
            const auto& cb = b.channel (std::min (c, b.getNumChannels() - 1));
            for (long i = iFirst; i < iEnd; ++i)
            {
                double d =
                    static_cast<double> (ca[static_cast<std::size_t> (i)]) - cb[static_cast<std::size_t> (i + iDelay)];
                // A NaN would be lost in std::max and the files would look alike, so it counts as
                // the largest possible difference. Two equal infinities also end up here, as their
                // difference is NaN.
                if (!std::isfinite (d))
                    d = HUGE_VAL;
                dMaxDiff = std::max (dMaxDiff, std::fabs (d));
                dSumSquares += d * d;
                double dA = ca[static_cast<std::size_t> (i)];
                dSumSquaresA += std::isfinite (dA) ? dA * dA : HUGE_VAL;
            }
        }
        // The mean is taken over frames times channels, so a stereo comparison is on the same
        // scale as a mono one. Without common frames the result is 0 and not a division by zero.
        double dRmsDiff = iCompared > 0
                              ? std::sqrt (dSumSquares / static_cast<double> (iCompared * (iChannels - iFirstChannel)))
                              : 0.0;
        std::printf ("frames %ld %ld\n", iFramesA, iFramesB);
        std::printf ("compared %ld\n", iCompared);
        std::printf ("maxAbsDiff %.9g\n", dMaxDiff);
        std::printf ("rmsDiff %.9g\n", dRmsDiff);
        // Relative to a silent A any difference is infinitely loud, and no difference at all is silent.
        double dRelDiffDb = dSumSquares == 0.0    ? -HUGE_VAL
                            : dSumSquaresA == 0.0 ? HUGE_VAL
                                                  : 10.0 * std::log10 (dSumSquares / dSumSquaresA);
        std::printf ("relDiffDb %.3f\n", dRelDiffDb);
        // These four describe the files as a whole. They follow neither the delay nor --channel,
        // unlike dSumSquaresA above.
        std::printf ("rmsA %.9g\n", a.rms());
        std::printf ("rmsB %.9g\n", b.rms());
        std::printf ("peakA %.9g\n", a.peak());
        std::printf ("peakB %.9g\n", b.peak());
        if (cl.has ("max-diff"))
        {
            // No upper limit, but the value must still be finite, as parseReal insists on that.
            double dLimit = parseReal (cl.value ("max-diff"), "--max-diff", 0.0, HUGE_VAL);
            if (dMaxDiff > dLimit)
                fail ("vsthost: the files differ by " + std::to_string (dMaxDiff) + ", more than --max-diff " +
                      cl.value ("max-diff"));
        }
        if (cl.has ("min-diff"))
        {
            double dLimit = parseReal (cl.value ("min-diff"), "--min-diff", 0.0, HUGE_VAL);
            if (dMaxDiff < dLimit)
                fail ("vsthost: the files differ by only " + std::to_string (dMaxDiff) + ", less than --min-diff " +
                      cl.value ("min-diff"));
        }
        if (cl.has ("min-rel-diff"))
        {
            double dLimit = parseReal (cl.value ("min-rel-diff"), "--min-rel-diff", -1000.0, 1000.0);
            // Written as a negation so that NaN fails as well. It arises when A and the difference
            // both contain non-finite samples, as infinity divided by infinity.
            if (!(dRelDiffDb >= dLimit))
                fail ("vsthost: the difference is only " + std::to_string (dRelDiffDb) +
                      " dB relative to A, less than --min-rel-diff " + cl.value ("min-rel-diff"));
        }
        // Checked last, so that the figures are printed first. Without this, two files that do not
        // overlap would show a difference of 0 and pass --max-diff.
        if (iCompared == 0)
            fail ("vsthost: the files have no frames in common");
        return 0;
    }

    // Finds clicks: a jump between neighbouring samples that is large against the rest of the
    // signal. The peak over the same range is printed with it, so a script can relate the one to
    // the other.
    int commandSteps (const CommandLine& cl)
    {
        WavFile wav;
        std::string sError;
        if (!wav.read (cl.positional[0], sError))
            fail ("vsthost: " + sError);
        const double dRate = wav.getSampleRate();
        const std::size_t uFrames = wav.getNumFrames();
        // Turns a time option into a frame number, cut to the length of the file, so a --to beyond
        // the end simply means the end.
        auto frameOption = [&] (const char* sName, std::size_t uDefault)
        {
            if (!cl.has (sName))
                return uDefault;
            double dSeconds = parseReal (cl.value (sName), std::string ("--") + sName, 0.0, 1e6);
            return std::min (framesFor (dSeconds, dRate), uFrames);
        };
        const std::size_t uFrom = frameOption ("from", 0);
        const std::size_t uTo = frameOption ("to", uFrames);
        // A step needs two frames. Adding to uFrom instead of subtracting from uTo avoids an
        // unsigned wrap-around when --to lies before --from.
        if (uTo < uFrom + 2)
            fail ("vsthost: " + cl.positional[0] + ": fewer than two frames from --from to --to");
        int iFirstChannel = 0, iEndChannel = wav.getNumChannels();
        if (cl.has ("channel"))
        {
            iFirstChannel = static_cast<int> (parseInteger (cl.value ("channel"), "--channel", 0, iEndChannel - 1));
            iEndChannel = iFirstChannel + 1;
        }

        // A step into or out of a non-finite sample is the largest there is.
        double dMaxStep = 0.0, dPeak = 0.0;
        // The values reported if no step is greater than zero: the first frame that can hold a
        // step, on the first channel looked at.
        std::size_t uWhere = uFrom + 1;
        int iWhereChannel = iFirstChannel;
        for (int c = iFirstChannel; c < iEndChannel; ++c)
        {
            const auto& samples = wav.channel (c);
            for (std::size_t i = uFrom; i < uTo; ++i)
            {
                double dSample = samples[i];
                dPeak = std::max (dPeak, std::isfinite (dSample) ? std::fabs (dSample) : HUGE_VAL);
                // The first frame counts for the peak but has no step of its own, because the
                // sample before it lies outside the range.
                if (i == uFrom)
                    continue;
                double dStep = std::fabs (dSample - samples[i - 1]);
                if (!std::isfinite (dStep))
                    dStep = HUGE_VAL;
                // A strict comparison, so the first of several equal steps is reported, in the
                // order of channels and then frames.
                if (dStep > dMaxStep)
                {
                    dMaxStep = dStep;
                    uWhere = i;
                    iWhereChannel = c;
                }
            }
        }
        std::printf ("from %zu\n", uFrom);
        std::printf ("to %zu\n", uTo);
        std::printf ("maxStep %.9g\n", dMaxStep);
        std::printf ("frame %zu\n", uWhere);
        std::printf ("seconds %.6f\n", static_cast<double> (uWhere) / dRate);
        std::printf ("channel %d\n", iWhereChannel);
        std::printf ("peak %.9g\n", dPeak);
        return 0;
    }

    int commandGenerate (const CommandLine& cl)
    {
        if (!cl.has ("out"))
            usageError ("generate needs --out FILE");
        double dRate = sampleRateOption (cl, 44100.0);
        double dSeconds = cl.has ("seconds") ? parseReal (cl.value ("seconds"), "--seconds", 0.0, 3600.0)
                                             : TestSignal::kDefaultSeconds;
        int iChannels =
            cl.has ("channels") ? static_cast<int> (parseInteger (cl.value ("channels"), "--channels", 1, 64)) : 1;
        // The sample format applies to this command only; render writes with the default of
        // WavFile::write.
        WavFile::Encoding encoding = WavFile::Encoding::float32;
        if (cl.has ("format"))
        {
            const std::string& s = cl.value ("format");
            if (s == "pcm16")
                encoding = WavFile::Encoding::pcm16;
            else if (s == "pcm24")
                encoding = WavFile::Encoding::pcm24;
            else if (s == "pcm32")
                encoding = WavFile::Encoding::pcm32;
            else if (s != "float32")
                usageError ("bad --format '" + s + "' (float32, pcm16, pcm24, pcm32)");
        }
        std::vector<float> signal;
        std::string sError;
        if (!TestSignal::generate (cl.positional[0], dRate, framesFor (dSeconds, dRate), signal, sError))
            usageError (sError);
        // One frame count for all channels, taken from the generated signal, which is then copied
        // into each of them.
        WavFile wav (iChannels, signal.size(), static_cast<int> (std::lround (dRate)));
        for (int c = 0; c < iChannels; ++c)
            wav.channel (c) = signal;
        if (!wav.write (cl.value ("out"), sError, encoding))
            fail ("vsthost: " + sError);
        std::printf ("frames %zu\n", signal.size());
        return 0;
    }
} // namespace
} // namespace vsthost

// Shows the help or runs one command. Asking for help prints to stdout and returns 0; calling
// without arguments is a mistake, so the same text goes to stderr with the usage code.
int main (int argc, char** argv)
{
    using namespace vsthost;
    if (argc < 2 || std::string (argv[1]) == "--help" || std::string (argv[1]) == "-h")
    {
        std::fputs (kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? kExitUsage : 0;
    }
    // Results go to scripts through a pipe; keep them in order with the plug-in's own output.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    try
    {
        CommandLine cl = parseCommandLine (argc, argv);
        const std::map<std::string, int (*) (const CommandLine&)> commands = {
            {"list", commandList},           {"render", commandRender},   {"state", commandState},
            {"cycle", commandCycle},         {"editor", commandEditor},   {"wavinfo", commandWavInfo},
            {"abuse", commandAbuse},         {"compare", commandCompare}, {"generate", commandGenerate},
            {"bands", commandBands},         {"steps", commandSteps},     {"grab", commandGrab},
            {"imageinfo", commandImageInfo},
        };
        // at() throws for a missing name, and that exception is not a Failure. It does not happen
        // as long as this table has an entry for each name in commandSpecs(), since the parser has
        // refused the others by now.
        return commands.at (cl.sCommand) (cl);
    }
    catch (const Failure& failure)
    {
        // By the time this runs, the command's local objects are gone, so the plug-in has been
        // closed and anything it printed on the way out comes before this message.
        std::fprintf (stderr, "%s\n", failure.sMessage.c_str());
        return failure.iExitCode;
    }
}
