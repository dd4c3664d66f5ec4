// The COM and OLE Automation layer: GUIDs, HRESULTs, the standard interfaces in their slot
// order (IUnknown, IClassFactory, IDispatch, ITypeInfo, IEnumVARIANT, IEnumUnknown), BSTR, VARIANT,
// SAFEARRAY, CoLockObjectExternal, and the COM byte stream.
//
// On Windows everything but the two streams is the real COM of ole32 and oleaut32; elsewhere it
// is our own with the same names, widths, values and slot orders: a BSTR is a 4-byte byte
// length followed by 16-bit OLECHARs and a NUL, and the pointer points at the first character.
// Code above this layer cannot tell which it got, apart from the live counters at the end
// (comapi::LiveBstrCount and its kin), which only this layer keeps: on Windows they answer -1.
//
// The COM byte stream.  On Windows IStream is the real interface of <objidl.h>; elsewhere it is
// our own with the same names, widths and result codes, reduced to the two methods the stream
// formats call: Read and Write (buffer, byte count, address of the count moved, which may be
// null).  A transfer succeeds when the result is S_OK and the count moved equals the count asked.
//
// MemoryStream and FileStream implement the interface on both builds.  They are value-owning
// C++ objects of the caller (no reference counting is relied on: AddRef and Release only count).
#pragma once

#include "win32api.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#  include <objidl.h>
#  include <objbase.h>
#  include <oleauto.h>
#  define COMAPI_METHOD(type) type STDMETHODCALLTYPE
#else
#  include "comapi_types.h"

#  define COMAPI_METHOD(type) type
#  define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#  define STG_E_WRITEFAULT ((HRESULT)0x8003001DL)
#  define STG_E_READFAULT ((HRESULT)0x8003001EL)
#  define STG_E_ACCESSDENIED ((HRESULT)0x80030005L)
#  define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)

#  define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)

typedef union _LARGE_INTEGER {
    LONGLONG QuadPart;
} LARGE_INTEGER;
typedef union _ULARGE_INTEGER {
    ULONGLONG QuadPart;
} ULARGE_INTEGER;
enum STREAM_SEEK {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2
};
enum STATFLAG {
    STATFLAG_DEFAULT = 0,
    STATFLAG_NONAME = 1
};
// The leading fields of the COM stream's description, in their order: all that a reader asks.
struct STATSTG {
    OLECHAR* pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
};

// The sequential part of the COM stream, which the stream formats use, and the two methods that
// tell a reader how much is left: Seek (the position moved from the start, the position or the
// end, the new position answered) and Stat (the size in cbSize).  A stream that cannot tell
// answers E_NOTIMPL.
struct IStream {
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
    virtual HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) { return E_NOTIMPL; }
    virtual HRESULT Stat(STATSTG*, DWORD) { return E_NOTIMPL; }

protected:
    // Streams are owned as their concrete type, never destroyed through the interface.
    ~IStream() = default;
};
#endif

namespace comapi {

#if defined(_WIN32)
// The IUnknown and IStream methods the formats never call, answered as COM expects.
template <typename Self>
class StreamBase : public IStream {
public:
    COMAPI_METHOD(HRESULT) QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISequentialStream) ||
            IsEqualIID(riid, IID_IStream)) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    COMAPI_METHOD(ULONG) AddRef() override { return ++refs_; }
    COMAPI_METHOD(ULONG) Release() override { return refs_ > 1 ? --refs_ : 1; }
    COMAPI_METHOD(HRESULT) Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    COMAPI_METHOD(HRESULT) Commit(DWORD) override { return S_OK; }
    COMAPI_METHOD(HRESULT) Revert() override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    COMAPI_METHOD(HRESULT) Clone(IStream**) override { return E_NOTIMPL; }

protected:
    ~StreamBase() = default;

private:
    ULONG refs_ = 1;
};
#else
template <typename Self>
class StreamBase : public IStream {
protected:
    ~StreamBase() = default;
};
#endif

// A stream over bytes in memory.  Writes append at the position; reads move the position and
// deliver what is left (a short count at the end, with S_OK, as CreateStreamOnHGlobal does).
class MemoryStream final : public StreamBase<MemoryStream> {
public:
    MemoryStream() = default;
    MemoryStream(const void* bytes, std::size_t size)
        : bytes_(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size)
    {}

    COMAPI_METHOD(HRESULT) Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (read != nullptr)
            *read = 0;
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        const std::size_t left = bytes_.size() - position_;
        const std::size_t n = count < left ? count : left;
        if (n != 0)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (read != nullptr)
            *read = static_cast<ULONG>(n);
        return S_OK;
    }
    COMAPI_METHOD(HRESULT) Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        const unsigned char* b = static_cast<const unsigned char*>(buffer);
        const std::size_t end = position_ + count;
        if (end > bytes_.size())
            bytes_.resize(end);
        if (count != 0)
            std::memcpy(bytes_.data() + position_, b, count);
        position_ = end;
        if (written != nullptr)
            *written = count;
        return S_OK;
    }

    // Within the bytes only: a position beyond the end is refused.
    COMAPI_METHOD(HRESULT) Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        const long long base = origin == STREAM_SEEK_SET   ? 0
                               : origin == STREAM_SEEK_CUR ? static_cast<long long>(position_)
                               : origin == STREAM_SEEK_END ? static_cast<long long>(bytes_.size())
                                                           : -1;
        if (base < 0)
            return STG_E_INVALIDFUNCTION;
        const long long to = base + static_cast<long long>(move.QuadPart);
        if (to < 0 || static_cast<unsigned long long>(to) > bytes_.size())
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::size_t>(to);
        if (position != nullptr)
            position->QuadPart = position_;
        return S_OK;
    }
    COMAPI_METHOD(HRESULT) Stat(STATSTG* stat, DWORD) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    std::size_t position() const { return position_; }
    // Moves the position to `offset` (clamped to the size); reading a written stream starts with 0.
    void Rewind(std::size_t offset = 0) { position_ = offset < bytes_.size() ? offset : bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
    std::size_t position_ = 0;
};

// A stream over a file of the C runtime, opened by name ("rb" to read, "wb" to write) and
// closed with the object.  ok() is false when the file could not be opened; every transfer
// then fails with STG_E_ACCESSDENIED.  A short transfer gives S_FALSE on a read at the end of
// the file and STG_E_READFAULT / STG_E_WRITEFAULT on an error of the file.
class FileStream final : public StreamBase<FileStream> {
public:
    FileStream(const char* path, const char* mode) : file_(std::fopen(path, mode)) {}
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    bool ok() const { return file_ != nullptr; }

    COMAPI_METHOD(HRESULT) Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (read != nullptr)
            *read = 0;
        if (file_ == nullptr)
            return STG_E_ACCESSDENIED;
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        const std::size_t n = count == 0 ? 0 : std::fread(buffer, 1, count, file_);
        if (read != nullptr)
            *read = static_cast<ULONG>(n);
        if (n == count)
            return S_OK;
        return std::ferror(file_) ? STG_E_READFAULT : S_FALSE;
    }
    COMAPI_METHOD(HRESULT) Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (file_ == nullptr)
            return STG_E_ACCESSDENIED;
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        const std::size_t n = count == 0 ? 0 : std::fwrite(buffer, 1, count, file_);
        if (written != nullptr)
            *written = static_cast<ULONG>(n);
        return n == count ? S_OK : STG_E_WRITEFAULT;
    }
    COMAPI_METHOD(HRESULT) Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        if (file_ == nullptr)
            return STG_E_ACCESSDENIED;
        const int whence = origin == STREAM_SEEK_SET   ? SEEK_SET
                           : origin == STREAM_SEEK_CUR ? SEEK_CUR
                           : origin == STREAM_SEEK_END ? SEEK_END
                                                       : -1;
        if (whence < 0 || Move(move.QuadPart, whence) != 0)
            return STG_E_INVALIDFUNCTION;
        const long long at = Tell();
        if (at < 0)
            return STG_E_INVALIDFUNCTION;
        if (position != nullptr)
            position->QuadPart = static_cast<unsigned long long>(at);
        return S_OK;
    }
    // The size of the file, found at its end; the position stays.
    COMAPI_METHOD(HRESULT) Stat(STATSTG* stat, DWORD) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        if (file_ == nullptr)
            return STG_E_ACCESSDENIED;
        const long long at = Tell();
        if (at < 0 || Move(0, SEEK_END) != 0)
            return STG_E_INVALIDFUNCTION;
        const long long size = Tell();
        if (Move(at, SEEK_SET) != 0 || size < 0)
            return STG_E_INVALIDFUNCTION;
        std::memset(stat, 0, sizeof *stat);
        stat->cbSize.QuadPart = static_cast<unsigned long long>(size);
        return S_OK;
    }

private:
    // Positions of 64 bits on both targets (a long is 32 bits on Windows).
    int Move(long long offset, int whence)
    {
#if defined(_WIN32)
        return _fseeki64(file_, offset, whence);
#else
        return fseeko(file_, static_cast<off_t>(offset), whence);
#endif
    }
    long long Tell()
    {
#if defined(_WIN32)
        return _ftelli64(file_);
#else
        return static_cast<long long>(ftello(file_));
#endif
    }

    std::FILE* file_;
};

// The bytes `stream` still holds after its position, where it tells its position (Seek) and its
// size (Stat): true with *left set, false where it cannot tell.  Readers use it to refuse a
// count that the rest of the stream cannot hold before they allocate for it.
inline bool BytesLeft(IStream* stream, unsigned long long* left)
{
    LARGE_INTEGER none;
    none.QuadPart = 0;
    ULARGE_INTEGER at;
    at.QuadPart = 0;
    STATSTG stat;
    std::memset(&stat, 0, sizeof stat);
    if (stream == nullptr || stream->Seek(none, STREAM_SEEK_CUR, &at) != S_OK ||
        stream->Stat(&stat, STATFLAG_NONAME) != S_OK)
        return false;
    *left = stat.cbSize.QuadPart > at.QuadPart ? stat.cbSize.QuadPart - at.QuadPart : 0;
    return true;
}

}  // namespace comapi

namespace comapi {

// Live counters of this layer, for tests that check nothing leaks: BSTRs allocated and not yet
// freed, SAFEARRAYs created and not yet destroyed, and the strong external locks that
// CoLockObjectExternal holds on one object (all of them for a null object).  The real COM keeps
// no such counts: on Windows every counter answers -1, and a test skips the check.
#if defined(_WIN32)
inline long LiveBstrCount()
{
    return -1;
}
inline long LiveSafeArrayCount()
{
    return -1;
}
inline long ExternalLockCount(IUnknown*)
{
    return -1;
}
inline bool CountsLiveObjects()
{
    return false;
}
inline void FailBstrAllocation(long) {}
#else
COMAPI_EXPORT long LiveBstrCount();
COMAPI_EXPORT long LiveSafeArrayCount();
COMAPI_EXPORT long ExternalLockCount(IUnknown* object);
inline bool CountsLiveObjects()
{
    return true;
}
// Makes the k-th BSTR allocation from now fail (k from 1; 0 disarms).  Not on Windows.
COMAPI_EXPORT void FailBstrAllocation(long k);
#endif

}  // namespace comapi
