// The per-user registry as the libraries use it.  The same cases run against our Linux store
// and against the real registry on Windows (under Wine in CI); the cases about the store file
// itself are Linux-only.
#include "win32api.h"
#include "registry_sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#  include <filesystem>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace {

// Exercises the registry calls as a client would: create a key, set a value, close, reopen, query
// and delete, checking return codes as well as data. The fixture owns a RegistrySandbox and clears
// the two test keys around each test, so the cases do not depend on their order. Two table-driven
// suites add value round trips and store files that do not parse. The Linux-only part reads and
// writes the store file directly, moves it through the environment, and lets several processes
// write to it at once.
const char kTestKey[] = "Software\\Zandrel\\DraftcoreRegistryTest";
const char kTestSubkey[] = "Software\\Zandrel\\DraftcoreRegistryTest\\Child";

// Every test starts without the test key and leaves none behind.
class Registry : public ::testing::Test {
protected:
    // The member is built before this body runs, so the deletions already act on the sandboxed
    // store. The sandbox guards only the value it is given, which no test uses; the test keys
    // themselves are cleared here.
    Registry() : sandbox_(kTestKey, "unused") { DeleteTestKeys(); }
    // The body runs before sandbox_ is destroyed, so the clean-up still reaches the sandboxed
    // store and, on Windows, still holds the mutex that keeps other test processes out.
    ~Registry() override { DeleteTestKeys(); }

    // The child goes first because a key with subkeys is not deleted. The results are ignored,
    // since usually one or both keys do not exist.
    static void DeleteTestKeys()
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestSubkey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    }

    // Creates the key; the disposition or 0 on failure.
    static DWORD Create(const char* path, HKEY* out)
    {
        // The class parameter is a pointer to non-const char, so a string literal cannot be passed
        // directly.
        char keyClass[] = "REG_DWORD";
        DWORD disposition = 0;
        const LSTATUS rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, keyClass, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, out, &disposition);
        // Both dispositions are non-zero (1 for a new key, 2 for an existing one), which leaves 0
        // free to mean failure. On success the caller owns the handle and has to close it.
        return rc == ERROR_SUCCESS ? disposition : 0;
    }

    RegistrySandbox sandbox_;
};

TEST_F(Registry, CreateTellsNewKeyThenExistingKey)
{
    HKEY key = nullptr;
    HKEY missing = nullptr;
    // Asked before anything is created: opening must report the missing key and not create it, or
    // the next line would see an existing key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Create(kTestKey, &key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ASSERT_EQ(Create(kTestKey, &key), static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

struct ValueCase {
    // An empty name addresses the key's unnamed default value.
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    const char* why;
};

// GoogleTest finds this overload by the argument's namespace, so it must stay beside the struct.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.why;
}

// Registry already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RegistryValue : public Registry, public ::testing::WithParamInterface<ValueCase> {};

// Set, close, reopen through another handle, read back: the same type and the same bytes.
TEST_P(RegistryValue, KeepsTypeAndBytesAcrossHandles)
{
    const ValueCase& c = GetParam();
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    // A case without bytes passes null with size 0, which must store an empty value and not fail.
    ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.bytes.empty() ? nullptr : c.bytes.data(),
                             static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer the query reports type and size and still succeeds, which is how a caller
    // learns how much to allocate.
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << "size only";
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.bytes.size());
    // Eight bytes more than needed, so the call has to lower size to the stored length: for the
    // four-byte DWORD it goes in as 12 and must come back as 4.
    std::vector<BYTE> data(c.bytes.size() + 8, 0xCD);
    size = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    // Stops the test on a wrong size, because the resize and the comparison below rely on it.
    ASSERT_EQ(size, c.bytes.size());
    data.resize(size);
    EXPECT_EQ(data, c.bytes);
    RegCloseKey(key);
}

const ValueCase kValueCases[] = {
    {"LOG_NOMSGBOX", REG_DWORD, {1, 0, 0, 0}, "a DWORD, little-endian"},
    {"Text", REG_SZ, {'a', 'b', 'c', 0}, "a string with its terminating zero"},
    {"Bytes", REG_BINARY, {0x00, 0xFF, '%', '"', ']', '\n', 0x7F, 0x80}, "bytes the store file must escape"},
    {"Empty", REG_BINARY, {}, "no bytes at all"},
    {"odd \"name\" 100% [x]", REG_DWORD, {7, 0, 0, 0}, "a name with quotes, percent and brackets"},
    {"", REG_SZ, {'d', 0}, "the unnamed default value"},
};

// The TEST_P body has no cases of its own; this line makes one test for each row of the table.
INSTANTIATE_TEST_SUITE_P(Table, RegistryValue, ::testing::ValuesIn(kValueCases));

TEST_F(Registry, NamesIgnoreCaseAndReplacingChangesTypeAndSize)
{
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    const BYTE dword[4] = {1, 0, 0, 0};
    const BYTE text[] = "much longer";
    ASSERT_EQ(RegSetValueExA(key, "Flag", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
    // The same value under another spelling: it must replace the four-byte DWORD with a 12-byte
    // string (11 letters and the zero), not stand beside it.
    ASSERT_EQ(RegSetValueExA(key, "FLAG", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(key, "flag", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, sizeof text);
    RegCloseKey(key);
    HKEY upper = nullptr;
    // Key paths ignore case as value names do.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\ZANDREL\\DRAFTCOREREGISTRYTEST", 0, KEY_READ, &upper),
              ERROR_SUCCESS);
    RegCloseKey(upper);
}

TEST_F(Registry, ShortBufferAsksForMoreAndMissingValueIsNotFound)
{
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    const BYTE text[] = "abcdefgh";
    ASSERT_EQ(RegSetValueExA(key, "Long", 0, REG_SZ, text, sizeof text), ERROR_SUCCESS);
    BYTE small[4] = {0, 0, 0, 0};
    DWORD size = sizeof small;
    // Nine bytes are stored and four are offered. The call fails but still sets size to 9, so a
    // caller can enlarge its buffer and ask again.
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text) << "the size needed";
    // size is both input and output: the last query left 9 in it, which would overstate the
    // four-byte buffer in the next one.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, nullptr, small, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "Long"), ERROR_SUCCESS);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Long", nullptr, nullptr, small, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, KeyWithSubkeysIsNotDeleted)
{
    HKEY key = nullptr;
    ASSERT_EQ(Create(kTestSubkey, &key), static_cast<DWORD>(REG_CREATED_NEW_KEY)) << "creates the parent too";
    RegCloseKey(key);
    // Only the failure is required, not a particular error code, as this case runs on both
    // platforms. The open that follows shows that the refused delete left the key in place.
    EXPECT_NE(RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kTestSubkey), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

#if !defined(_WIN32)

// ---- the Linux store file ----

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are, which the comparison with a malformed store needs.
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The stream closes when the function returns, so the text is on file before the next registry
    // call reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST_F(Registry, StoreIsTheNamedFileWrittenWholeWithNoTemporaryLeft)
{
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    // Bytes are written as hex in memory order, so these four become 78563412 in the file, after
    // the type number 4 of REG_DWORD.
    const BYTE dword[4] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(RegSetValueExA(key, "LOG_NOMSGBOX", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string text = ReadFile(sandbox_.StoreFile());
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test.
    EXPECT_EQ(text.rfind("draftcore-registry 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Software\\Zandrel\\DraftcoreRegistryTest]\n\"LOG_NOMSGBOX\" 4 78563412\n"), std::string::npos)
        << text;
    // Only the store and its lock file may remain; a temporary file from replacing the store would
    // show up here.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox_.Folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry" || name == "registry.lock") << "left behind: " << name;
    }
}

TEST_F(Registry, HandWrittenStoreIsRead)
{
    // Covers the reading side alone. %22 in a name stands for a quote, 3 is REG_BINARY, 00ff is
    // two bytes, and a lone - means a value with no bytes.
    WriteFile(sandbox_.StoreFile(), "draftcore-registry 1\n"
                                    "[Software]\n[Software\\Zandrel]\n"
                                    "[Software\\Zandrel\\DraftcoreRegistryTest]\n"
                                    "\"Name%22q\" 3 00ff\n"
                                    "\"Empty\" 1 -\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[8] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "Name\"q", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(data[0], 0x00);
    EXPECT_EQ(data[1], 0xFF);
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, "Empty", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    RegCloseKey(key);
}

struct MalformedCase {
    // A std::string because some rows hold raw bytes: the last one is six zeros, which a C string
    // would see as empty. Such rows are built with an explicit length, for example 21 header bytes
    // plus 6 for the key line makes 27.
    std::string text;
    const char* why;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.why;
}

class MalformedStore : public Registry, public ::testing::WithParamInterface<MalformedCase> {};

// A store that does not parse reads as empty; the next write starts a new one and keeps the
// old file beside it.
TEST_P(MalformedStore, ReadsAsEmptyAndIsSetAside)
{
    const MalformedCase& c = GetParam();
    WriteFile(sandbox_.StoreFile(), c.text);
    HKEY key = nullptr;
    // Reading comes first, so the bad file has to be reported as an empty store before any write
    // has replaced it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Create(kTestKey, &key), static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const BYTE dword[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(key, "LOG_NOMSGBOX", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // Looked at after both the create and the set, so the second write must not have disturbed the
    // copy made by the first.
    EXPECT_EQ(ReadFile(sandbox_.StoreFile() + ".bad"), c.text);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(RegQueryValueExA(key, "LOG_NOMSGBOX", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(data[0], 1);
    RegCloseKey(key);
}

// Apart from the rows about the header or the whole file, each starts with a valid header so that
// parsing gets as far as the fault it names: 0100000 has seven hex digits, and 99999999999 exceeds
// the 32 bits of a DWORD type.
const MalformedCase kMalformedCases[] = {
    {"", "an empty file"},
    {"not a registry\n", "a foreign header"},
    {"draftcore-registry 2\n[Software\\Zandrel\\DraftcoreRegistryTest]\n", "a later version"},
    {"draftcore-registry 1\n\"LOG_NOMSGBOX\" 4 01000000\n", "a value before any key"},
    {"draftcore-registry 1\n[Software\\Zandrel\\DraftcoreRegistryTest]\n\"v\" 4 0100000\n", "odd hex digits"},
    {"draftcore-registry 1\n[Software\\Zandrel\\DraftcoreRegistryTest]\n\"v\" 4 01zz\n", "bad hex digits"},
    {"draftcore-registry 1\n[Software\\Zandrel\\DraftcoreRegistryTest]\n\"v 4 01\n", "an unclosed name"},
    {"draftcore-registry 1\n[Software\\Zandrel\\DraftcoreRegistryTest]\n\"v\" 99999999999 01\n", "a type too wide"},
    {"draftcore-registry 1\n[Software\\Zandrel\\DraftcoreRegistryTest\n", "an unclosed key"},
    {"draftcore-registry 1\n[Soft%4]\n", "a cut escape"},
    {std::string("draftcore-registry 1\n[\x01\x02\xff]\n", 27), "raw control bytes"},
    {std::string("\0\0\0\0\0\0", 6), "zero bytes"},
};

INSTANTIATE_TEST_SUITE_P(Table, MalformedStore, ::testing::ValuesIn(kMalformedCases));

TEST_F(Registry, DefaultStoreLivesUnderTheUsersConfigFolder)
{
    const std::string xdg = sandbox_.Folder() + "/config";
    // The fixture has already made registry calls with the sandbox's path, so this works only if
    // the path is looked up again after the environment changes. The new folder lies inside the
    // sandbox's and is removed with it.
    unsetenv("DRAFTCORE_REGISTRY");
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);  // the sandbox puts both back
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(xdg + "/draftcore/registry"));
    // Also shows that the fixture's deletes of missing keys did not create a store file.
    EXPECT_FALSE(std::filesystem::exists(sandbox_.StoreFile()));
}

TEST_F(Registry, ClosedOrForeignHandlesAreRefused)
{
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    // key still holds its old value after the close; both a query and a second close must
    // recognise it as no longer open.
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    // The address of a local is a valid non-null pointer that was never given out as a handle, so
    // a null check alone would not refuse it.
    int local = 0;
    EXPECT_EQ(RegSetValueExA(reinterpret_cast<HKEY>(&local), "v", 0, REG_DWORD, nullptr, 0), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, UnwritableStoreChangesNothingAndSaysSo)
{
    // A folder where the store file should be: it can be neither read nor replaced.
    std::filesystem::create_directories(sandbox_.StoreFile());
    HKEY key = nullptr;
    char keyClass[] = "";
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    // The failed create must not have cleared the folder out of the way to make room for a file.
    EXPECT_TRUE(std::filesystem::is_directory(sandbox_.StoreFile()));
}

// Processes changing the store side by side keep every change: none writes back a store
// that misses another's value.
TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    // The key is made before the fork, so the children only open it and compete over values alone.
    HKEY key = nullptr;
    ASSERT_NE(Create(kTestKey, &key), 0u);
    RegCloseKey(key);
    const int kWriters = 4;
    const int kValuesEach = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit on every path. Returning, or a failing ASSERT, would run
        // the sandbox's destructor in the child and delete the folder the other processes are
        // still using. The codes 1 and 2 tell a failed open from a failed set.
        if (pid == 0) {
            HKEY mine = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_ALL_ACCESS, &mine) != ERROR_SUCCESS)
                _exit(1);
            for (int i = 0; i < kValuesEach; ++i) {
                // Writer and index make the name unique, so the 4 times 15 values never overwrite
                // each other and a missing one can only be a lost update.
                const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
                const BYTE bytes[4] = {static_cast<BYTE>(w), static_cast<BYTE>(i), 0, 0};
                if (RegSetValueExA(mine, name.c_str(), 0, REG_DWORD, bytes, 4) != ERROR_SUCCESS)
                    _exit(2);
            }
            RegCloseKey(mine);
            _exit(0);
        }
        children.push_back(pid);
    }
    // All children must have ended before the parent reads, or a value not yet written would look
    // lost.
    for (pid_t pid : children) {
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
            BYTE bytes[4] = {};
            DWORD size = 4;
            ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, bytes, &size), ERROR_SUCCESS) << name;
            EXPECT_EQ(bytes[0], w);
            EXPECT_EQ(bytes[1], i);
        }
    }
    RegCloseKey(key);
}

// A plain TEST, since no registry is involved. The expected text shows that the pieces are joined
// with nothing added between them and that null prints nothing.
TEST(DebugOutput, GoesToStandardError)
{
    testing::internal::CaptureStderr();
    OutputDebugStringA("first ");
    OutputDebugStringA("second\n");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first second\n");
}

#endif

}  // namespace
