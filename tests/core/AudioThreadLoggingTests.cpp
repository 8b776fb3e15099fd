// The parameter calls hosts make from their audio threads write no log
// lines there: the traces and the out-of-range note come from the message
// thread only.
#include "ProcessorFixture.h"

#include <thread>

namespace
{
using processortest::ProcessorTest;

using AudioThreadLogging = ProcessorTest;

TEST_F (AudioThreadLogging, ParameterCallsFromAnotherThreadWriteNoLog)
{
    auto& p = processor();
    const int savedLevel = giLogLevel.load();
    giLogLevel = 2;
    // The host's processing thread, then automation from a second audio
    // thread that never ran processBlock.
    std::thread ([this] { renderConstant (0.1f, 0.1f, 64); }).join();
    const testhelpers::LogMark mark;
    std::thread (
        [&p]
        {
            p.setParameter (5, 0.7f);
            EXPECT_EQ (p.getParameter (-1), 0.0f);
            EXPECT_EQ (p.getParameter (1403), 0.0f);
        })
        .join();
    const auto log = mark.since();
    giLogLevel = savedLevel;
    EXPECT_FALSE (log.contains ("~setParameter")) << log;
    EXPECT_FALSE (log.contains ("getParameter out of range")) << log;
    EXPECT_EQ (p.getParameter (5), 0.7f);
}
} // namespace
