// The main() of every GoogleTest program of ours. A run in which nothing failed but
// some test skipped ends with kSkippedExitCode, which CTest reports as "Skipped"
// (SKIP_RETURN_CODE): a skip never reads as a pass, and a failure always wins. A test
// skips only for a reason of tests/README.md's list, named in its message
// ("[skip: not-root] why"); one that skips naming none fails the run, and
// scripts/test.sh judges the reasons named against the machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
// tests/CMakeLists.txt gives CTest the same number as SKIP_RETURN_CODE.
constexpr int kSkippedExitCode = 77;
constexpr const char* kSkipMarker = "[skip: ";

// The skipped tests whose skip names no reason, each printed.
int SkipsNamingNoReason() {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  int count = 0;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& test = *suite.GetTestInfo(t);
      const testing::TestResult& result = *test.result();
      if (!result.Skipped()) continue;
      bool named = false;
      std::string message;
      for (int p = 0; p < result.total_part_count(); ++p) {
        const testing::TestPartResult& part = result.GetTestPartResult(p);
        if (!part.skipped()) continue;
        message = part.message();
        named = named || message.find(kSkipMarker) != std::string::npos;
      }
      if (named) continue;
      std::printf("FAILED: %s.%s skipped naming no reason of tests/README.md: %s\n", suite.name(),
                  test.name(), message.c_str());
      ++count;
    }
  }
  return count;
}
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (SkipsNamingNoReason() > 0) return 1;
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    return kSkippedExitCode;
  return result;
}
