/*
 * Checks which messages reach the log sink, in what form and under which activity. The sink is
 * process-wide, and setLogSink hands back the one it replaces so that it can be restored.
 */
#include "kelvane/platform/log.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using testing::ElementsAre;

TEST(Log, DropsOneFinalNewlineAndDebugMessagesUntilAsked) {
  const test::LogCapture log;
  logDebug("hidden");
  logDefault("line %d\n", 1);
  setDebugLogging(true);
  logDebug("shown\n\n");
  setDebugLogging(false);
  EXPECT_THAT(log.lines(), ElementsAre("line 1", "shown\n"));
}

TEST(Log, ActivitiesNestAndBelongToTheirThread) {
  std::vector<std::string> activities;
  const auto previous = setLogSink([&](const LogRecord& record) { activities.emplace_back(record.activity); });
  {
    const LogActivity outer("outer");
    {
      const LogActivity inner("inner");
      logError("first");
    }
    logError("second");
    // Outer is still open on the test's thread, yet the new thread starts without an activity.
    std::thread([] { logError("third"); }).join();
  }
  logError("fourth");
  setLogSink(previous);
  EXPECT_THAT(activities, ElementsAre("inner", "outer", "", ""));
}

TEST(Log, SinkMayReplaceItselfWhileItRuns) {
  const test::LogCapture log;
  LogSink capture;
  // The sink replaces itself in its first statement but still reads prefix in the second, so its
  // captures have to live until it returns.
  capture = setLogSink([&capture, prefix = std::string(64, '>')](const LogRecord& /*record*/) {
    setLogSink(capture);
    logDefault("%.1s passed on", prefix.c_str());
  });
  logDefault("original");
  EXPECT_THAT(log.lines(), ElementsAre("> passed on"));
}

TEST(Log, DefaultSinkWritesWholeLinesToTheStandardStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Only the line from logError carries the activity; the other two functions write the bare text.
  const LogActivity activity("Opening");
  logError("failed\n");
  logConsole("console");
  logStandardOutput("output");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kelvane: error: [Opening] failed\nconsole\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "output\n");
}

}  // namespace
}  // namespace kelvane
