// The assertion report: what it prints, what it leaves in the registry, and (Linux, where a
// test can be its own debugger) when it stops in an attached debugger.
#include "vectorbase.h"

#include "win32api.h"
#include "../platform/registry_sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <csignal>
#  include <sys/ptrace.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace {

const char kKey[] = "Software\\Zandrel\\DEBUG";
const char kValue[] = "LOG_NOMSGBOX";

// What Read found. The flag present stays false when either the key or the value is missing, which
// tells a missing value from one stored with no bytes.
struct Stored {
    bool present = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// The helpers set up and inspect the registry around a report. GoogleTest builds a new fixture
// object for each test, so the sandbox member is constructed before the test body and destroyed
// after it.
class AssertionReport : public ::testing::Test {
protected:
    AssertionReport() : sandbox_(kKey, kValue) {}

    static bool KeyExists()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // Passing REG_NONE creates the key and leaves the value unwritten, which is how a test gets a
    // key without a setting. An existing key is opened, not replaced.
    static void Store(DWORD type, const std::vector<BYTE>& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        if (type != REG_NONE) {
            EXPECT_EQ(RegSetValueExA(key, kValue, 0, type, bytes.empty() ? nullptr : bytes.data(),
                                     static_cast<DWORD>(bytes.size())),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }

    static Stored Read()
    {
        Stored s;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return s;
        DWORD size = 0;
        // The first query passes no buffer and only learns the type and size; the second fetches
        // the bytes into a buffer of that size.
        if (RegQueryValueExA(key, kValue, nullptr, &s.type, nullptr, &size) == ERROR_SUCCESS) {
            s.bytes.resize(size);
            s.present = RegQueryValueExA(key, kValue, nullptr, &s.type, s.bytes.empty() ? nullptr : s.bytes.data(),
                                         &size) == ERROR_SUCCESS;
            // Trims the buffer to the size the second query reported, so comparisons see just the
            // stored bytes.
            s.bytes.resize(size);
        }
        RegCloseKey(key);
        return s;
    }

    // Returns only what went to standard output. Text sent to standard error is not part of the
    // result, so a test can capture that stream around this call.
    static std::string Report(const char* message)
    {
        testing::internal::CaptureStdout();
        Gassert_debug(message);
        return testing::internal::GetCapturedStdout();
    }

    RegistrySandbox sandbox_;
};

struct MessageCase {
    const char* message;
    const char* printed;
    const char* why;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the reason text for a
// parameter instead of a dump of its bytes.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.why;
}

class ReportMessage : public AssertionReport, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ReportMessage, PrintsOneLineAndReturnsWithoutADebugger)
{
    const MessageCase& c = GetParam();
    // These are the bytes of a little-endian 1, the setting that asks for the report only.
    Store(REG_DWORD, {1, 0, 0, 0});
    EXPECT_EQ(Report(c.message), c.printed);
}

const MessageCase kMessageCases[] = {
    {"index < count", "Gassert - index < count\n", "the message after the prefix"},
    {"100% %s %n", "Gassert - 100% %s %n\n", "percent signs are text, not a format"},
    {"", "Gassert - \n", "an empty message"},
    {nullptr, "Gassert - (null)\n", "a null message is named, not followed"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReportMessage, ::testing::ValuesIn(kMessageCases));

TEST_F(AssertionReport, FirstReportCreatesTheKeyWithZero)
{
    // The rest proves creation only if the key is absent to begin with.
    ASSERT_FALSE(KeyExists());
    EXPECT_EQ(Report("first"), "Gassert - first\n");
    const Stored s = Read();
    ASSERT_TRUE(s.present);
    EXPECT_EQ(s.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(s.bytes, (std::vector<BYTE>{0, 0, 0, 0}));
}

TEST_F(AssertionReport, MissingValueUnderAnExistingKeyIsWrittenAsZero)
{
    Store(REG_NONE, {});
    ASSERT_TRUE(KeyExists());
    ASSERT_FALSE(Read().present);
    Report("again");
    const Stored s = Read();
    ASSERT_TRUE(s.present);
    EXPECT_EQ(s.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(s.bytes, (std::vector<BYTE>{0, 0, 0, 0}));
}

// One stored setting and the effect expected of it. The field breaks is used only by the traced
// test; the test that the setting is left alone runs on the same rows and ignores it.
struct SettingCase {
    DWORD type;
    std::vector<BYTE> bytes;
    bool breaks;  // with a debugger attached
    const char* why;
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.why;
}

// The first four bytes are taken as a little-endian number, short data being filled with zeros,
// and only zero stops. So {0, 0, 0, 1} is 16777216 and {0, 1} is 256, both non-zero, while the
// five bytes {0, 0, 0, 0, 1} give 0.
const SettingCase kSettingCases[] = {
    {REG_DWORD, {0, 0, 0, 0}, true, "0 asks for the debugger"},
    {REG_DWORD, {1, 0, 0, 0}, false, "1 asks for the report only"},
    {REG_DWORD, {0, 0, 0, 1}, false, "any non-zero DWORD"},
    {REG_SZ, {'a', 'b', 'c', 0}, false, "a string of four bytes is its four bytes"},
    {REG_SZ, {'1', '2', '3', '4', '5', '6', '7', 0}, false, "a longer string is its first four bytes"},
    {REG_BINARY, {0, 0, 0, 0, 1}, true, "only the first four bytes count"},
    {REG_BINARY, {0, 1}, false, "two bytes, the missing ones zero"},
};

class ReportSetting : public AssertionReport, public ::testing::WithParamInterface<SettingCase> {};

// The report reads the setting; it never rewrites one that it could read, whatever its type.
TEST_P(ReportSetting, StoredSettingIsLeftAsItWas)
{
    const SettingCase& c = GetParam();
    Store(c.type, c.bytes);
    EXPECT_EQ(Report("kept"), "Gassert - kept\n");
    const Stored s = Read();
    ASSERT_TRUE(s.present);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.bytes, c.bytes);
}

#if !defined(_WIN32)

// How the traced child ended: exit code 0, a stop on SIGTRAP, anything unexpected, or a system
// that refused the fork or the trace.
enum class Outcome {
    Returned,
    Stopped,
    Other,
    CannotTrace
};

// Runs the report in a child that asks to be traced by this process, which is then "the
// attached debugger": a breakpoint trap stops the child, a report that only prints lets it
// exit.
Outcome ReportUnderDebugger(const char* message)
{
    // Text still buffered at the fork would be copied into the child and could be written twice,
    // once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return Outcome::CannotTrace;
    if (pid == 0) {
        // Makes the parent the tracer. Exit code 3 is kept for a refusal here, so that the parent
        // can tell it from a failed report.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(4);
        Gassert_debug(message);
        // Ends the child at once, without the exit handlers and buffer flushes inherited from the
        // test program.
        _exit(0);
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid)
        return Outcome::Other;
    if (WIFEXITED(st))
        return WEXITSTATUS(st) == 0 ? Outcome::Returned : WEXITSTATUS(st) == 3 ? Outcome::CannotTrace : Outcome::Other;
    // A traced child stops on a signal before it is delivered, and waitpid reports that stop
    // without WUNTRACED. The child is then killed and waited for again, so that no stopped process
    // or zombie is left behind.
    if (WIFSTOPPED(st)) {
        const int sig = WSTOPSIG(st);
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        // A crash such as a segmentation fault also shows up as a stop, so only SIGTRAP counts as
        // the breakpoint.
        return sig == SIGTRAP ? Outcome::Stopped : Outcome::Other;
    }
    return Outcome::Other;
}

TEST_P(ReportSetting, StopsInAnAttachedDebuggerOnlyWhenTheSettingIsZero)
{
    const SettingCase& c = GetParam();
    Store(c.type, c.bytes);
    const Outcome outcome = ReportUnderDebugger("traced");
    // Some systems, restricted containers for example, forbid tracing; that says nothing about the
    // report, so the test is skipped.
    if (outcome == Outcome::CannotTrace)
        GTEST_SKIP() << "this machine does not let a process be traced";
    EXPECT_EQ(outcome, c.breaks ? Outcome::Stopped : Outcome::Returned);
}

TEST_F(AssertionReport, FirstReportUnderADebuggerStops)
{
    // With no key the report stores zero, and that same zero makes this first report stop.
    ASSERT_FALSE(KeyExists());
    const Outcome outcome = ReportUnderDebugger("first");
    if (outcome == Outcome::CannotTrace)
        GTEST_SKIP() << "this machine does not let a process be traced";
    EXPECT_EQ(outcome, Outcome::Stopped);
    // The child wrote the setting and was killed at the breakpoint, so finding it from the parent
    // shows that it was stored outside the child's memory by then.
    EXPECT_TRUE(Read().present) << "the key and value were written before the stop";
}

TEST_F(AssertionReport, MessageGoesToTheDebuggerOutput)
{
    Store(REG_DWORD, {1, 0, 0, 0});
    testing::internal::CaptureStderr();
    Report("to the debugger");
    // The debugger text is the bare message and a newline, without the "Gassert - " prefix that
    // standard output gets.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the debugger\n");
}

#endif

// Placed after the conditional block so that the seven settings run through every ReportSetting
// test that was compiled: both where tracing is built in, only the first on Windows.
INSTANTIATE_TEST_SUITE_P(Table, ReportSetting, ::testing::ValuesIn(kSettingCases));

}  // namespace
