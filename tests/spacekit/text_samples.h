// Shared by the tests of the spatial text forms: a temporary text stream and what a writer or
// a dump puts on it; the sample records are those of every spatial format's tests.
#pragma once

#include "sample_records.h"
#include "spatial_test_support.h"
#include "temp_stream.h"

#include <cstdio>
#include <string>

namespace spacekit_text_test {

using namespace spacekit_test;

// A temporary stream holding `text`, positioned at its start.
struct TextFile {
    explicit TextFile(const std::string& text = "") : f(draftcore_test::OpenTempStream())
    {
        if (!text.empty())
            std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    ~TextFile() { std::fclose(f); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::string All()
    {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        int c = 0;
        while ((c = std::getc(f)) != EOF)
            s += static_cast<char>(c);
        std::rewind(f);
        return s;
    }
    std::FILE* f;
};

// What a writer (file, record, flag, status) puts on a fresh stream.
template <typename R, typename W>
std::string Keyed(W writer, const R& record, int with, long* status)
{
    TextFile t;
    writer(t.f, &record, with, status);
    return t.All();
}
// What a dump (file, record, status) puts on a fresh stream.
template <typename R, typename W>
std::string Dumped(W dump, const R& record, long* status)
{
    TextFile t;
    dump(t.f, &record, status);
    return t.All();
}

}  // namespace spacekit_text_test
