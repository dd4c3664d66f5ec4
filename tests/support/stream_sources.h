// The same bytes read as a memory stream and as a file stream, so that a reader's dealings with
// the stream's size are seen through both.
#pragma once

#include "comapi.h"
#include "splinecore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace draftcore_test {

// Calls use(stream) once with `bytes` in a memory stream and once in a file of the test's
// temporary folder named `name`, which is removed afterwards.
template <class Use>
void OverMemoryAndFile(const std::vector<unsigned char>& bytes, const char* name, Use use)
{
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    {
        SCOPED_TRACE("memory stream");
        comapi::MemoryStream memory(bytes.data(), bytes.size());
        use(static_cast<IStream*>(&memory));
    }
    {
        SCOPED_TRACE("file stream");
        comapi::FileStream file(path.c_str(), "rb");
        use(static_cast<IStream*>(&file));
    }
    std::remove(path.c_str());
}

// A stream that holds a count of nested records (members of a complex string, loops): `members`
// is what a read that succeeds gives, 0 for a count the stream cannot hold, which must be
// refused with `status` before the reader allocates anything (the first allocation is armed to
// fail and must still be pending).
struct CountCase {
    std::vector<unsigned char> bytes;
    unsigned long members;
    long status;
    const char* why;
};

// Reads the case from memory and from a file with read(stream, record, status), checks the
// record's `count` field and releases it with release(record, status), which must answer 0.
template <class Record, class Count, class Read, class Release>
void ExpectCountRead(const CountCase& c, Count Record::*count, Read read, Release release)
{
    SCOPED_TRACE(c.why);
    OverMemoryAndFile(c.bytes, "count_read_test.bin", [&](IStream* stream) {
        const bool refused = c.members == 0;
        BSHeapFailAt(refused ? 1 : 0);
        Record record{};
        long st = -1;
        read(stream, &record, &st);
        if (refused) {
            EXPECT_EQ(BSHeapFailPending(), 1) << "nothing allocated";
        }
        BSHeapFailAt(0);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(record.*count, c.members);
        long freed = -1;
        release(&record, &freed);
        EXPECT_EQ(freed, 0);
    });
}

}  // namespace draftcore_test
