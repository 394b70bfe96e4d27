// Error texts of blocks that fail side by side: each block keeps its own,
// in one model and in models run on separate threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host_testing.h"

namespace {

using host::Model;
using host::Param;

const std::string bekrin = blockLibrary("bekrin");

std::string missingFile(const std::string& name) { return "/nonexistent/" + name + ".rules"; }

TEST(BlockErrorText, EachBlockOfALibraryKeepsItsOwnText) {
  Model m;
  const int first = m.addBlock("first", bekrin, {Param::text(missingFile("first"))});
  const int second =
      m.addBlock("second", bekrin, {Param::text(missingFile("second-" + std::string(300, 's')))});
  ASSERT_TRUE(m.compile().ok());
  ASSERT_FALSE(m.call(first, SS_CALL_START).ok());
  const char* firstText = m.errorStatus(first);
  ASSERT_FALSE(m.call(second, SS_CALL_START).ok());
  ASSERT_NE(m.errorStatus(first), nullptr);
  EXPECT_EQ(m.errorStatus(first), firstText);
  EXPECT_EQ(std::string(m.errorStatus(first)), "File '" + missingFile("first") + "' does not exists");
}

// Four models on four threads, each failing over and over with a text of its
// own: the rule source with its missing file, the output-variable block with
// the parameter its thread gets wrong.
TEST(BlockErrorText, ModelsOnSeparateThreadsDoNotShareTheirTexts) {
  constexpr int kThreads = 4;
  constexpr int kRuns = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      // Paths of different lengths, so that each new text needs new storage.
      const std::string path = missingFile("thread" + std::to_string(t) + std::string(40 * t, 'p'));
      const std::string fileText = "File '" + path + "' does not exists";
      Model rules;
      const int source = rules.addBlock("rules", bekrin, {Param::text(path)});
      const bool secondWrong = t % 2 == 1;
      Model output;
      const int dulmat = output.addBlock("dulmat", blockLibrary("dulmat"),
                                         {secondWrong ? Param::real(0) : Param::logical(true),
                                          secondWrong ? Param::complex(1, 1) : Param::real(1)});
      if (!rules.compile().ok() || output.compile().ok()) {
        ++wrong;
        return;
      }
      const std::string mismatch = parameterMismatch(secondWrong ? '2' : '1');
      for (int run = 0; run < kRuns; ++run) {
        const host::Status started = rules.call(source, SS_CALL_START);
        if (started.ok() || started.error().text != fileText || rules.errorStatus(source) != fileText)
          ++wrong;
        const host::Status checked = output.call(dulmat, SS_CALL_CHECK_PARAMETERS);
        if (checked.ok() || checked.error().text != mismatch || output.errorStatus(dulmat) != mismatch)
          ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
