// Helpers of the fuzz targets: the input as a read-only C stream, a growing in-memory stream
// to write into, and the check that stops the run on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A broken invariant is a finding: say which and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
  do {                                                                                                                 \
    if (!(condition)) {                                                                                                \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);                           \
      std::abort();                                                                                                    \
    }                                                                                                                  \
  } while (0)

namespace fuzz {

// With FUZZ_TRACE set in the environment, each reader's status is printed: a quick way to see
// that a seed is read whole (status 0) rather than refused.
inline void Trace(const char* reader, long status)
{
    static const bool on = std::getenv("FUZZ_TRACE") != nullptr;
    if (on)
        std::fprintf(stderr, "%s: status %ld\n", reader, status);
}

// The bytes as a stream opened for reading, as a reader meets a file.  The bytes are copied:
// libFuzzer's buffer is const and fmemopen wants a writable one.
class InputStream {
public:
    InputStream(const uint8_t* data, std::size_t size) : bytes_(data, data + size)
    {
        bytes_.push_back(0);  // room for the empty input; not part of the stream
        file_ = fmemopen(bytes_.data(), size, "rb");
        FUZZ_CHECK(file_ != nullptr);
    }
    ~InputStream() { std::fclose(file_); }
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    std::FILE* get() const { return file_; }

private:
    std::vector<uint8_t> bytes_;
    std::FILE* file_ = nullptr;
};

// A stream that collects what is written into it; text() closes it and answers the bytes.
class OutputStream {
public:
    OutputStream()
    {
        file_ = open_memstream(&buffer_, &size_);
        FUZZ_CHECK(file_ != nullptr);
    }
    ~OutputStream()
    {
        if (file_)
            std::fclose(file_);
        std::free(buffer_);
    }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    std::FILE* get() const { return file_; }
    std::string text()
    {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        return std::string(buffer_ ? buffer_ : "", size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_ = nullptr;
};

}  // namespace fuzz
