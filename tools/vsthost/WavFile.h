// A small WAV reader and writer for the test host and the tests.
//
// Reads 8, 16, 24 and 32-bit PCM and 32 and 64-bit float files (plain or
// WAVE_FORMAT_EXTENSIBLE); writes 32-bit float by default and 16, 24 or 32-bit
// PCM on request, so tests can produce inputs of every kind the reader takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vsthost
{
class WavFile
{
public:
    enum class Encoding
    {
        float32,
        pcm16,
        pcm24,
        pcm32
    };

    WavFile() = default;
    WavFile (int iNumChannels, std::size_t uNumFrames, int iSampleRate);

    // Reads a whole file. On failure returns false and describes why in sError;
    // the object is left empty.
    bool read (const std::string& sPath, std::string& sError);

    // Writes all channels; every channel must have the same length. Samples
    // outside -1..1 are clipped for the PCM encodings only.
    bool write (const std::string& sPath, std::string& sError, Encoding encoding = Encoding::float32) const;

    int getNumChannels() const { return static_cast<int> (mChannels.size()); }
    std::size_t getNumFrames() const { return mChannels.empty() ? 0 : mChannels[0].size(); }
    int getSampleRate() const { return miSampleRate; }
    void setSampleRate (int iSampleRate) { miSampleRate = iSampleRate; }

    // How the file that was read stored its samples, e.g. "pcm24" or "float32".
    const std::string& getSourceFormat() const { return msSourceFormat; }

    std::vector<float>& channel (int iChannel) { return mChannels[static_cast<std::size_t> (iChannel)]; }
    const std::vector<float>& channel (int iChannel) const { return mChannels[static_cast<std::size_t> (iChannel)]; }

    // Largest absolute sample and root-mean-square level over all channels.
    double peak() const;
    double rms() const;
    double channelPeak (int iChannel) const;
    double channelRms (int iChannel) const;

private:
    std::vector<std::vector<float>> mChannels;
    int miSampleRate = 44100;
    std::string msSourceFormat;
};
} // namespace vsthost
