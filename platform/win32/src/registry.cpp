// The per-user registry of the Linux layer: one small text file per user.
//
// The file reads
//     draftcore-registry 1
//     [Software\Zandrel\DEBUG]
//     "LOG_NOMSGBOX" 4 00000000
// one "[key path]" line per key (the keys above a key have lines of their own) and, under it,
// one line per value: the quoted name, the type as a decimal number and the bytes in hex ("-"
// for none).  Names escape '%', '"', ']', control and non-ASCII bytes as %XX, so any name
// survives a round trip.  The file is read afresh by every call, so two processes see each
// other's changes, and rewritten whole through a temporary file and a rename.
#include "win32api.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps one user's tree of named, typed values in a text file and serves it through registry
// calls. Apart from RegCloseKey, a call turns its handle into a key path, loads the whole file
// into a Store and looks up or edits the key there. A call that changed something writes the whole
// Store back, holding a StoreLock from before Load until after Save; reading calls take no lock. A
// handle holds just a path and no pointer into a Store, so its key can vanish between calls.
// OpenHandles lists the live handles, and RegCloseKey frees them.
struct HKEY__ {
    std::string path;  // components joined by '\', as first created; "" is the root
};

namespace {

// Parse compares the first line with this text exactly, so changing it makes existing stores read
// as malformed.
const char kHeader[] = "draftcore-registry 1";

// Name and data are held raw; escaping and hex exist only in the file. The data may be empty, and
// no terminator is added to it.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string path;
    std::vector<Value> values;
};

// Lookup form of key paths and value names. Only A to Z are folded, independent of the locale;
// other bytes must match exactly.
std::string Folded(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Keys by their case-folded path, so the file comes out in a stable order.
struct Store {
    std::map<std::string, Key> keys;

    Key* Find(const std::string& path)
    {
        auto it = keys.find(Folded(path));
        return it == keys.end() ? nullptr : &it->second;
    }
    // Subkeys of "a" start with "a\", and in the sorted map such paths stand together from
    // lower_bound on, so testing the first entry is enough. A sibling like "ab" does not match
    // because the prefix ends in the backslash.
    bool HasSubkeys(const std::string& path) const
    {
        const std::string prefix = Folded(path) + '\\';
        auto it = keys.lower_bound(prefix);
        return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    }
    // Adds the key and the keys above it; true when the key itself is new.
    bool Create(const std::string& path)
    {
        bool created = false;
        // Each round takes a longer prefix: "A\B" gives "A", then "A\B", where find returns npos
        // and substr takes the whole path. The path must not be empty; callers check that first.
        for (std::size_t end = 0; end != std::string::npos;) {
            end = path.find('\\', end + 1);
            const std::string part = path.substr(0, end);
            auto [it, fresh] = keys.try_emplace(Folded(part));
            if (fresh)
                it->second.path = part;
            // Overwritten in each round, so the last one, for the full path, decides the result;
            // new parents alone do not count.
            created = fresh;
        }
        return created;
    }
};

// A null name and "" mean the same unnamed value. The pointer goes into key.values, so adding or
// erasing a value there invalidates it.
Value* FindValue(Key& key, const char* name)
{
    const std::string folded = Folded(name != nullptr ? name : "");
    for (Value& v : key.values)
        if (Folded(v.name) == folded)
            return &v;
    return nullptr;
}

// Missing and Malformed both leave an empty store that may be written anew, while Unreadable makes
// the calls fail, so that a store which could not be read is not overwritten. Save also needs
// Malformed to know that the old file must be set aside.
enum class Loaded {
    Ok,
    Missing,
    Malformed,
    Unreadable
};

// A HOME that is not an absolute path is passed over in favour of the password database. The
// result is empty when neither gives a directory.
std::string HomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr && pw.pw_dir != nullptr)
        return pw.pw_dir;
    return std::string();
}

// DRAFTCORE_REGISTRY names the file itself and is used as it stands; XDG_CONFIG_HOME is a base
// directory and counts only when absolute. An empty result means there is no place for the store,
// which Load reports as Unreadable.
std::string StorePath()
{
    const char* explicit_path = std::getenv("DRAFTCORE_REGISTRY");
    if (explicit_path != nullptr && explicit_path[0] != '\0')
        return explicit_path;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = HomeDirectory();
        if (home.empty())
            return std::string();
        base = home + "/.config";
    }
    return base + "/draftcore/registry";
}

// ---- text form ----

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || c == '%' || c == '"' || c == ']';
}

std::string Escaped(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (NeedsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses Escaped: "%41" becomes hi 4, lo 1, 4 * 16 + 1 = 65, the letter A. On false, out may
// hold the part decoded so far.
bool Unescaped(const std::string& s, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c != '%') {
            if (NeedsEscape(c))
                return false;
            out += static_cast<char>(c);
            continue;
        }
        // Both hex digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
        if (i + 2 >= s.size())
            return false;
        const int hi = HexDigit(s[i + 1]);
        const int lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ParseValueLine(const std::string& line, Value& v)
{
    if (line.size() < 2 || line[0] != '"')
        return false;
    // The next quote must be the closing one, since a quote within the name is written as %22.
    const std::size_t close = line.find('"', 1);
    if (close == std::string::npos || !Unescaped(line.substr(1, close - 1), v.name))
        return false;
    std::size_t i = close + 1;
    if (i >= line.size() || line[i] != ' ')
        return false;
    ++i;
    unsigned long long type = 0;
    const std::size_t typeStart = i;
    // Ten digits suffice for the largest DWORD, 4294967295, and cannot overflow the 64-bit type.
    // An eleventh digit stays unread and fails the test for a blank below.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - typeStart < 10)
        type = type * 10 + static_cast<unsigned>(line[i++] - '0');
    if (i == typeStart || type > 0xFFFFFFFFull || i >= line.size() || line[i] != ' ')
        return false;
    v.type = static_cast<DWORD>(type);
    const std::string hex = line.substr(i + 1);
    v.data.clear();
    if (hex == "-")
        return true;
    // Empty data must be written as "-", so a line that stops after the blank is refused, as is
    // half a byte.
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int hi = HexDigit(hex[k]);
        const int lo = HexDigit(hex[k + 1]);
        if (hi < 0 || lo < 0)
            return false;
        v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
    return true;
}

// One bad line refuses the whole text. The store may then be partly filled, and Load clears it.
bool Parse(const std::string& text, Store& store)
{
    std::size_t pos = 0;
    bool first = true;
    Key* current = nullptr;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kHeader)
                return false;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::string path;
            // The test of the last character comes first: for the lone line "[" it fails before
            // size() - 2 could wrap around.
            if (line.back() != ']' || !Unescaped(line.substr(1, line.size() - 2), path) || path.empty())
                return false;
            store.Create(path);
            // A repeated key line finds the existing key again, so its values are merged. Map
            // nodes do not move, so the pointer outlasts later insertions.
            current = store.Find(path);
            continue;
        }
        Value v;
        if (current == nullptr || !ParseValueLine(line, v))
            return false;
        // For a name that appears twice under a key, the later line wins and keeps the earlier
        // one's place.
        if (Value* old = FindValue(*current, v.name.c_str()))
            *old = v;
        else
            current->values.push_back(v);
    }
    // A text without any line never passed the header test, so an empty file counts as malformed,
    // not as an empty store.
    return !first;
}

// The output must stay readable by Parse. A key precedes its subkeys because a shorter path sorts
// before the longer ones it begins.
std::string Format(const Store& store)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = kHeader;
    out += '\n';
    for (const auto& entry : store.keys) {
        const Key& key = entry.second;
        out += '[' + Escaped(key.path) + "]\n";
        for (const Value& v : key.values) {
            out += '"' + Escaped(v.name) + "\" " + std::to_string(v.type) + ' ';
            if (v.data.empty())
                out += '-';
            for (BYTE b : v.data) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            out += '\n';
        }
    }
    return out;
}

// ---- the file ----

Loaded Load(const std::string& path, Store& store)
{
    store = Store();
    if (path.empty())
        return Loaded::Unreadable;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // Only a file that does not exist counts as Missing. Other failures, such as denied
    // permission, must not look like an empty store, or the next change would replace the real
    // one.
    if (f == nullptr)
        return errno == ENOENT ? Loaded::Missing : Loaded::Unreadable;
    std::string text;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // Must be asked before fclose, after which the stream is gone. fread returns 0 both at the end
    // and on an error, so this tells a full read from a broken one.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Loaded::Unreadable;
    if (!Parse(text, store)) {
        store = Store();
        return Loaded::Malformed;
    }
    return Loaded::Ok;
}

bool MakeParents(const std::string& path)
{
    // Starts at 1 to skip the root slash: "/a/b/registry" makes "/a" and "/a/b", and the last
    // component is left to the caller. New directories are open to the user alone.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the loop goes on from the count done; a call
    // interrupted by a signal is repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A store that did not parse is kept beside the new one as "<path>.bad" rather than lost.
bool Save(const std::string& path, const Store& store, Loaded before)
{
    if (path.empty() || !MakeParents(path))
        return false;
    // The temporary file lies beside the target, so that rename stays within one file system and
    // replaces the target in one step. The process id keeps the names of different processes
    // apart.
    const std::string temp = path + ".tmp." + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data is forced to disk before the rename, so that after a crash the store's name does
    // not lead to contents that were not yet written.
    const bool written = WriteAll(fd, Format(store)) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return false;
    }
    // Done only once the new text is complete on disk; a failed write above leaves the malformed
    // file where it was.
    if (before == Loaded::Malformed)
        ::rename(path.c_str(), (path + ".bad").c_str());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Changes are read, modified and written under an exclusive lock on "<path>.lock", so two
// processes changing the store at once cannot lose each other's change.  Readers need no lock:
// the rename makes every version of the file whole.
class StoreLock {
public:
    explicit StoreLock(const std::string& path)
    {
        // The lock has a file of its own because Save replaces the store's file: a lock on the old
        // one would not hold off a process that opens the new one. The directories are made here
        // since the lock file comes before the first Save.
        if (!path.empty() && MakeParents(path))
            fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~StoreLock()
    {
        // Closing the descriptor also releases the lock. A copy would close it twice, hence the
        // deleted copy operations.
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

// ---- handles ----

std::set<const HKEY__*>& OpenHandles()
{
    static std::set<const HKEY__*> handles;
    return handles;
}

bool IsRoot(HKEY h)
{
    return h == HKEY_CURRENT_USER;
}

// The path of an open handle, or false for one that is not open.
bool HandlePath(HKEY h, std::string& path)
{
    if (IsRoot(h)) {
        path.clear();
        return true;
    }
    // Looks up the pointer's value before following it, so a closed or made-up handle is refused
    // without reading its memory.
    if (OpenHandles().count(h) == 0)
        return false;
    path = h->path;
    return true;
}

// parent + '\' + sub, empty components dropped.
std::string Joined(const std::string& parent, const char* sub)
{
    std::string out = parent;
    if (sub == nullptr)
        return out;
    std::string part;
    for (const char* p = sub;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) {
                if (!out.empty())
                    out += '\\';
                out += part;
                part.clear();
            }
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return out;
}

// The caller owns the new handle until RegCloseKey.
LSTATUS NewHandle(const std::string& path, PHKEY result)
{
    HKEY h = new (std::nothrow) HKEY__;
    if (h == nullptr)
        return ERROR_OUTOFMEMORY;
    h->path = path;
    OpenHandles().insert(h);
    *result = h;
    return ERROR_SUCCESS;
}

// Loads the store for a call that reads it; a missing or malformed file reads as empty.
LSTATUS LoadForRead(Store& store)
{
    return Load(StorePath(), store) == Loaded::Unreadable ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// Wraps the body of the exported calls so that no exception crosses the C interface; running out
// of memory gets a code of its own.
template <class F>
LSTATUS Guarded(F f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES,
                               PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return Guarded([&]() -> LSTATUS {
        std::string parent;
        if (phkResult == nullptr)
            return ERROR_INVALID_PARAMETER;
        if (!HandlePath(hKey, parent))
            return ERROR_INVALID_HANDLE;
        const std::string path = Joined(parent, lpSubKey);
        // Asked once, so that the lock, the load and the save all mean the same file.
        const std::string file = StorePath();
        const StoreLock lock(file);
        Store store;
        const Loaded loaded = Load(file, store);
        if (loaded == Loaded::Unreadable)
            return ERROR_ACCESS_DENIED;
        // The parent's key may have been deleted since its handle was opened; without this test
        // Create would quietly bring it back.
        if (!path.empty() && !parent.empty() && store.Find(parent) == nullptr)
            return ERROR_KEY_DELETED;
        bool created = false;
        if (!path.empty()) {
            created = store.Create(path);
            // When the key exists already, nothing has changed and the file is not rewritten. An
            // empty path stands for the root, which has no entry and counts as existing.
            if (created && !Save(file, store, loaded))
                return ERROR_ACCESS_DENIED;
        }
        const LSTATUS rc = NewHandle(path, phkResult);
        if (rc == ERROR_SUCCESS && lpdwDisposition != nullptr)
            *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return rc;
    });
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    return Guarded([&]() -> LSTATUS {
        std::string parent;
        if (phkResult == nullptr)
            return ERROR_INVALID_PARAMETER;
        if (!HandlePath(hKey, parent))
            return ERROR_INVALID_HANDLE;
        const std::string path = Joined(parent, lpSubKey);
        Store store;
        if (LoadForRead(store) != ERROR_SUCCESS)
            return ERROR_ACCESS_DENIED;
        const Key* key = path.empty() ? nullptr : store.Find(path);
        if (!path.empty() && key == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // Takes the spelling stored at creation, not the caller's; the root has no entry and keeps
        // its empty path.
        return NewHandle(key != nullptr ? key->path : path, phkResult);
    });
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Guarded([&]() -> LSTATUS {
        std::string path;
        if (!HandlePath(hKey, path))
            return ERROR_INVALID_HANDLE;
        if (lpData != nullptr && lpcbData == nullptr)
            return ERROR_INVALID_PARAMETER;
        Store store;
        if (LoadForRead(store) != ERROR_SUCCESS)
            return ERROR_ACCESS_DENIED;
        Key* key = store.Find(path);
        // The root has no entry in the store, so a value asked for there is simply not found. For
        // another path, a missing entry means that the key was deleted after the handle was
        // opened.
        if (key == nullptr)
            return path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        const Value* v = FindValue(*key, lpValueName);
        if (v == nullptr)
            return ERROR_FILE_NOT_FOUND;
        if (lpType != nullptr)
            *lpType = v->type;
        const DWORD size = static_cast<DWORD>(v->data.size());
        // Without a buffer the call only reports type and size, so a caller can ask first and then
        // allocate.
        if (lpData == nullptr) {
            if (lpcbData != nullptr)
                *lpcbData = size;
            return ERROR_SUCCESS;
        }
        // With 4 bytes offered for 10 stored, nothing is copied, the count becomes 10 and the
        // caller can retry. The type has been written by then.
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (size > 0)
            std::memcpy(lpData, v->data.data(), size);
        *lpcbData = size;
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return Guarded([&]() -> LSTATUS {
        std::string path;
        if (!HandlePath(hKey, path))
            return ERROR_INVALID_HANDLE;
        if (lpData == nullptr && cbData != 0)
            return ERROR_INVALID_PARAMETER;
        const std::string file = StorePath();
        const StoreLock lock(file);
        Store store;
        const Loaded loaded = Load(file, store);
        if (loaded == Loaded::Unreadable)
            return ERROR_ACCESS_DENIED;
        if (path.empty())
            return ERROR_ACCESS_DENIED;  // values live under keys, not at the root
        Key* key = store.Find(path);
        if (key == nullptr)
            return ERROR_KEY_DELETED;
        Value v;
        v.name = lpValueName != nullptr ? lpValueName : "";
        v.type = dwType;
        if (cbData > 0)
            v.data.assign(lpData, lpData + cbData);
        if (Value* old = FindValue(*key, v.name.c_str())) {
            // Only type and data are replaced; the value keeps its place and the spelling of its
            // name from when it was first set.
            old->type = v.type;
            old->data = v.data;
        } else {
            key->values.push_back(v);
        }
        return Save(file, store, loaded) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    return Guarded([&]() -> LSTATUS {
        std::string path;
        if (!HandlePath(hKey, path))
            return ERROR_INVALID_HANDLE;
        const std::string file = StorePath();
        const StoreLock lock(file);
        Store store;
        const Loaded loaded = Load(file, store);
        if (loaded == Loaded::Unreadable)
            return ERROR_ACCESS_DENIED;
        Key* key = store.Find(path);
        if (key == nullptr)
            return path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        Value* v = FindValue(*key, lpValueName);
        if (v == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // FindValue returned a pointer into this vector, so its distance from data() is the index
        // to erase.
        key->values.erase(key->values.begin() + (v - key->values.data()));
        return Save(file, store, loaded) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    return Guarded([&]() -> LSTATUS {
        std::string parent;
        if (!HandlePath(hKey, parent))
            return ERROR_INVALID_HANDLE;
        const std::string path = Joined(parent, lpSubKey);
        // The root cannot be deleted. A null subkey on any other handle names that handle's own
        // key.
        if (path.empty())
            return ERROR_ACCESS_DENIED;
        const std::string file = StorePath();
        const StoreLock lock(file);
        Store store;
        const Loaded loaded = Load(file, store);
        if (loaded == Loaded::Unreadable)
            return ERROR_ACCESS_DENIED;
        if (store.Find(path) == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys may go, which keeps the rule that the keys above a key exist.
        // Its own values go with it.
        if (store.HasSubkeys(path))
            return ERROR_ACCESS_DENIED;
        // Open handles to the key stay valid and must still be closed; value calls through them
        // then answer ERROR_KEY_DELETED.
        store.keys.erase(Folded(path));
        return Save(file, store, loaded) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
}

LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    // The root is a constant and was not allocated, so closing it does nothing and it stays
    // usable.
    if (IsRoot(hKey))
        return ERROR_SUCCESS;
    auto& handles = OpenHandles();
    auto it = handles.find(hKey);
    if (it == handles.end())
        return ERROR_INVALID_HANDLE;
    // Taken out of the set before the memory is freed, so the set holds no dead pointer and
    // closing the same handle again finds no entry.
    handles.erase(it);
    delete hKey;
    return ERROR_SUCCESS;
}

}  // extern "C"
