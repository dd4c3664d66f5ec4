// The driver shared by the fuzz targets of the spline library's text forms (curves and
// surfaces): records are read until the reader refuses; every accepted record must be well
// formed and print and read back bit for bit; a refused text leaves no record and no block
// behind; and the first record read again under a heap that fails at its k-th allocation gives
// a failure with nothing allocated.
//
// A form gives its record type, its three entries and its two checks:
//   struct Form {
//       using Record = ...;
//       static constexpr const char* kReader = "...";
//       static long Print(std::FILE*, const Record*);
//       static void Read(std::FILE*, Record**, long* rc);
//       static void Free(long* rc, Record*);
//       static void CheckWellFormed(const Record*);
//       static void CheckSame(const Record*, const Record*);
//   };
#pragma once

#include "fuzz_support.h"
#include "splinecore.h"

#include <cstdint>
#include <string>

namespace fuzz {

template <typename Form>
class SplineTextFuzz {
public:
    using Record = typename Form::Record;

    static int Run(const uint8_t* data, std::size_t size)
    {
        const long start = BSHeapOutstanding();
        bool firstRead = false;
        {
            InputStream in(data, size);
            for (int record = 0; record < kMaxRecords; ++record) {
                Record* r = reinterpret_cast<Record*>(&in);  // a value the reader must overwrite
                long rc = -1;
                Form::Read(in.get(), &r, &rc);
                Trace(Form::kReader, rc);
                if (rc != BSSUCC) {
                    FUZZ_CHECK(rc == BSBADFORMAT || rc == BSNOMEMORY);
                    FUZZ_CHECK(r == nullptr);
                    FUZZ_CHECK(BSHeapOutstanding() == start);
                    break;
                }
                if (record == 0)
                    firstRead = true;
                Form::CheckWellFormed(r);
                CheckRoundTrip(r);
                Release(r);
                FUZZ_CHECK(BSHeapOutstanding() == start);
            }
        }
        if (firstRead)
            CheckHeapFailures(data, size, start);
        FUZZ_CHECK(BSHeapOutstanding() == start);
        return 0;
    }

private:
    static const int kMaxRecords = 4;
    static const long kMaxFailureWalk = 8;

    // The printed record reads back as the same record, and the reader stops right after it.
    static void CheckRoundTrip(const Record* r)
    {
        OutputStream out;
        FUZZ_CHECK(Form::Print(out.get(), r) == 1);
        const std::string text = out.text();
        InputStream in(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Record* back = nullptr;
        long rc = -1;
        Form::Read(in.get(), &back, &rc);
        FUZZ_CHECK(rc == BSSUCC);
        Form::CheckWellFormed(back);
        Form::CheckSame(r, back);
        long ignored = 0;
        Form::Free(&ignored, back);
    }

    static void Release(Record* r)
    {
        long rc = -1;
        Form::Free(&rc, r);
        FUZZ_CHECK(rc == BSSUCC);
    }

    // Reads the first record again with the k-th allocation failing, for every k the read reaches.
    static void CheckHeapFailures(const uint8_t* data, std::size_t size, long start)
    {
        for (long k = 1; k <= kMaxFailureWalk; ++k) {
            InputStream in(data, size);
            Record* r = nullptr;
            long rc = -1;
            BSHeapFailAt(k);
            Form::Read(in.get(), &r, &rc);
            if (BSHeapFailPending()) {
                // The read needs fewer than k allocations: it reads as it did without the failure.
                BSHeapFailAt(0);
                FUZZ_CHECK(rc == BSSUCC);
                Release(r);
                FUZZ_CHECK(BSHeapOutstanding() == start);
                return;
            }
            FUZZ_CHECK(rc == BSNOMEMORY);
            FUZZ_CHECK(r == nullptr);
            FUZZ_CHECK(BSHeapOutstanding() == start);
        }
    }
};

}  // namespace fuzz
