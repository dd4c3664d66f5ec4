// The stream readers of the planar records and value types (ZKGTypedCurveReadFromStream2d and
// its family) on any bytes, through the memory stream of the COM layer.
//
// Input: byte 0 picks the reader (its value mod 9, in the order of the switch at the end); the
// rest is the stream.
//
// Checked on every input: the status is one the format gives (0, 4, 5 or 6); what a refused
// read left in the record is released by the family's FreeMem (status 0), a whole one by the
// ownership rules, either way with the heap back at its count at the start; a value type read whole writes back as the very bytes it was read
// from; a record read whole is well-formed, writes (status 0), and its bytes read back into a
// record that writes the same bytes; the same read with any one of its allocations failing
// gives 6. That last check replays the read once per allocation, so it runs on the seeds
// (every input in the files and folders named on the command line at start) and on one
// input in 64 of the others, picked by a hash of the bytes so that an input always gets the
// same checks: the fuzzer then explores at full speed and still walks allocation failures.
#include "comapi.h"
#include "planar_records.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

constexpr uint64_t kSweepOneIn = 64;

uint64_t Hash(const uint8_t* data, std::size_t size)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

std::set<uint64_t>& Seeds()
{
    static std::set<uint64_t> seeds;
    return seeds;
}

void AddSeed(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Seeds().insert(Hash(bytes.data(), bytes.size()));
}

// Whether this input's reads are replayed with each allocation failing.
bool gSweep = false;

template <class R>
using StreamReader = void (*)(IStream*, R*, long*);
template <class R>
using StreamWriter = void (*)(IStream*, const R*, long*);

template <class R>
std::vector<unsigned char> Write(StreamWriter<R> write, const R& r)
{
    comapi::MemoryStream out;
    long status = -1;
    write(&out, &r, &status);
    FUZZ_CHECK(status == ZK_OK);
    return out.bytes();
}

// Value types own nothing: a whole read is the bytes themselves.
template <class R>
void ValueType(const uint8_t* data, std::size_t size, StreamReader<R> read, StreamWriter<R> write)
{
    comapi::MemoryStream in(data, size);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(&in, &r, &status);
    fuzz::Trace("value type reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_NO_SOLUTION);
    if (status != ZK_OK)
        return;
    const std::vector<unsigned char> bytes = Write(write, r);
    FUZZ_CHECK(bytes.size() == in.position());
    FUZZ_CHECK(std::memcmp(bytes.data(), data, bytes.size()) == 0);
}

template <class R>
void Record(const uint8_t* data, std::size_t size, StreamReader<R> read, StreamWriter<R> write)
{
    const long start = BSHeapOutstanding();
    comapi::MemoryStream in(data, size);
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    long status = -1;
    read(&in, &r, &status);
    fuzz::Trace("record reader", status);
    FUZZ_CHECK(status == ZK_OK || status == ZK_NO_SOLUTION || status == ZK_INVALID_ARG || status == ZK_NO_MEMORY);
    if (status == ZK_OK) {
        fuzz::Check(r);
        const std::vector<unsigned char> bytes = Write(write, r);
        comapi::MemoryStream again(bytes.data(), bytes.size());
        R back;
        std::memset(static_cast<void*>(&back), 0, sizeof back);
        read(&again, &back, &status);
        FUZZ_CHECK(status == ZK_OK);
        FUZZ_CHECK(again.position() == bytes.size());
        fuzz::Check(back);
        FUZZ_CHECK(Write(write, back) == bytes);
        fuzz::Free(back);
    }
    // Complete or not, the record is the caller's to release: by the ownership rules here
    // after a whole read, with the family's FreeMem after a refused one.
    if (status == ZK_OK)
        fuzz::Free(r);
    else
        fuzz::FreeWithFreeMem(r);
    FUZZ_CHECK(BSHeapOutstanding() == start);
    if (status != ZK_OK || !gSweep)
        return;

    // Every allocation of the read may fail: status 6, and what the read kept in the record
    // is released by the same rules.
    fuzz::WalkHeapFailures([&](auto reachedFailure) {
        comapi::MemoryStream retry(data, size);
        R partial;
        std::memset(static_cast<void*>(&partial), 0, sizeof partial);
        long st = -1;
        read(&retry, &partial, &st);
        FUZZ_CHECK(reachedFailure() ? st == ZK_NO_MEMORY : st == ZK_OK);
        fuzz::FreeWithFreeMem(partial);
        FUZZ_CHECK(BSHeapOutstanding() == start);
    });
}

}  // namespace

// The seeds: every file named on the command line, and every file in a folder named there,
// as they are when the run starts (the fuzzer adds its own finds to the folder later).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::error_code error;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-')
            continue;
        const std::filesystem::path path(arg);
        if (std::filesystem::is_regular_file(path, error)) {
            AddSeed(path);
        } else if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file(error))
                    AddSeed(entry.path());
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint64_t h = Hash(data, size);
    gSweep = h % kSweepOneIn == 0 || Seeds().count(h) != 0;
    const uint8_t* body = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 9) {
    case 0:
        ValueType<tagGPosition2d>(body, n, ZKGPositionReadFromStream2d, ZKGPositionWriteToStream2d);
        break;
    case 1:
        ValueType<tagGVector2d>(body, n, ZKGVectorReadFromStream2d, ZKGVectorWriteToStream2d);
        break;
    case 2:
        ValueType<tagGUnitVector2d>(body, n, ZKGUnitVectorReadFromStream2d, ZKGUnitVectorWriteToStream2d);
        break;
    case 3:
        ValueType<tagGMatrix2d>(body, n, ZKGMatrixReadFromStream2d, ZKGMatrixWriteToStream2d);
        break;
    case 4:
        ValueType<tagGBox2d>(body, n, ZKGBoxReadFromStream2d, ZKGBoxWriteToStream2d);
        break;
    case 5:
        ValueType<tagGTransf2d>(body, n, ZKGTransfReadFromStream2d, ZKGTransfWriteToStream2d);
        break;
    case 6:
        Record<GTypedCurve2d>(body, n, ZKGTypedCurveReadFromStream2d, ZKGTypedCurveWriteToStream2d);
        break;
    case 7:
        Record<GComplexString2d>(body, n, ZKGComplexStringReadFromStream2d, ZKGComplexStringWriteToStream2d);
        break;
    default:
        Record<GBoundaries2d>(body, n, ZKGBoundariesReadFromStream2d, ZKGBoundariesWriteToStream2d);
        break;
    }
    return 0;
}
