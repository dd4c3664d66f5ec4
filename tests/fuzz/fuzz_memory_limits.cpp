// Not a reader: the fuzz leg's proof that its memory limits still stop an input that costs far
// more than its size.  The input is a word and a size in megabytes: "block N" asks for one block
// of N MB (the single-allocation limit must report it), "resident N" fills N MB in blocks of 4 MB
// and holds them for three seconds (the resident-size limit, sampled once a second, must report
// it).  Anything else does nothing.  The leg runs this program with the settings it fuzzes with
// and fails unless both inputs are reported as out of memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile unsigned char g_seen = 0;

// The block is written so that its pages are really resident, and read so that the writes stay.
unsigned char Touch(void* block, std::size_t bytes)
{
    std::memset(block, 0x5A, bytes);
    return static_cast<volatile unsigned char*>(block)[bytes / 2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return 0;
    const std::string word = text.substr(0, blank);
    const long megabytes = std::strtol(text.c_str() + blank + 1, nullptr, 10);
    if (megabytes <= 0 || megabytes > 4096)
        return 0;
    const std::size_t mb = std::size_t{1} << 20;
    if (word == "block") {
        void* block = std::malloc(static_cast<std::size_t>(megabytes) * mb);
        if (block != nullptr)
            g_seen ^= Touch(block, static_cast<std::size_t>(megabytes) * mb);
        std::free(block);
    } else if (word == "resident") {
        std::vector<void*> blocks;
        for (long held = 0; held < megabytes; held += 4) {
            void* block = std::malloc(4 * mb);
            if (block == nullptr)
                break;
            g_seen ^= Touch(block, 4 * mb);
            blocks.push_back(block);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        for (void* block : blocks)
            std::free(block);
    }
    return 0;
}
