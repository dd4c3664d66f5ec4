/*
 * Keeps a short text inside the object and a longer one in a heap block; capacity_ alone tells
 * which of the two the union holds, so both must change together. Insertions and appends meet in
 * the pointer form of InsertAt, which asks Grow for room, shifts the tail and writes the NUL
 * again, and copies and substrings are built on Append. Grow may move the characters, so a pointer
 * from Data must be fetched after it. When no room can be had, the string is left empty and
 * CTextMemoryException is thrown.
 */
#include "text_string.h"

#include "text_heap.h"

#include <cstdlib>
#include <cstring>

namespace richtext {

namespace {

constexpr int64_t kFirstBlock = 16;
constexpr int64_t kBlock = 256;

// Shared by all strings: FailTextGrowth sets both counters and GrowthShouldFail counts them down.
int g_growthSkip = 0;
int g_growthFailures = 0;

// With skip 2 and count 1, two heap growths pass, the third fails and later ones pass again.
bool GrowthShouldFail()
{
    if (g_growthFailures <= 0)
        return false;
    if (g_growthSkip > 0) {
        --g_growthSkip;
        return false;
    }
    --g_growthFailures;
    return true;
}

int32_t LengthOf(const TextChar* text)
{
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

}  // namespace

void FailTextGrowth(int skip, int count)
{
    g_growthSkip = skip < 0 ? 0 : skip;
    g_growthFailures = count < 0 ? 0 : count;
}

void CTextString::Release()
{
    // This must come before the fields are cleared, since capacity_ decides whether there is a
    // block and gives its size.
    if (!IsInline())
        TextHeapFree(heap_, static_cast<std::size_t>(capacity_) * sizeof(TextChar));
    heap_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

// `need` includes the NUL and must stay below the capacity, so a need equal to it already grows
// the buffer.
void CTextString::Grow(int32_t need)
{
    if (need < capacity_)
        return;
    // With 8-byte pointers the inline place has 4 units: two characters and the NUL stay there,
    // while a need of 4 goes to the heap.
    if (capacity_ == 0 && need < kInlineCapacity) {
        capacity_ = kInlineCapacity;
        return;
    }
    // A short text (most paragraphs) stays cheap: below a block the capacity doubles from a
    // first block of kFirstBlock, always above the need (15 gives 16, 16 gives 32).  From a
    // need of 256 on, whole blocks of 256, one more than the need rounded down: 300 gives 512,
    // 256 gives 512, so that a long text does not double its footprint; but at least an eighth
    // more than the capacity, so that a paragraph of any length is filled in linear time.
    int64_t capacity = 0;
    if (need < kBlock) {
        capacity = kFirstBlock;
        while (capacity <= need)
            capacity *= 2;
    } else {
        capacity = (static_cast<int64_t>(need) / kBlock) * kBlock + kBlock;
        // At a capacity of 8192 and a need of 8192, whole blocks would give 8448, but the eighth
        // raises it to 9216.
        int64_t eighth = ((static_cast<int64_t>(capacity_) + capacity_ / 8) / kBlock) * kBlock;
        if (eighth > capacity)
            capacity = eighth;
    }
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(TextChar);
    void* grown = nullptr;
    // The limit keeps the size in bytes within 31 bits; a request above it fails without using up
    // a test failure.
    if (capacity <= INT32_MAX / 2 && !GrowthShouldFail()) {
        if (IsInline()) {
            grown = TextHeapAllocate(bytes);
            // The inline characters share their place with heap_, so they are copied out before
            // the new pointer is stored below.
            if (grown != nullptr && capacity_ != 0)
                std::memcpy(grown, inline_, sizeof(inline_));
        } else {
            grown = TextHeapReallocate(heap_, static_cast<std::size_t>(capacity_) * sizeof(TextChar), bytes);
        }
    }
    if (grown == nullptr) {
        // The old text is given up as well: whoever catches the exception finds an empty string.
        Release();
        throw CTextMemoryException();
    }
    heap_ = static_cast<TextChar*>(grown);
    capacity_ = static_cast<int32_t>(capacity);
}

CTextString::CTextString(const TextChar* text, int32_t minCapacity, int32_t maxLength)
{
    int32_t n = LengthOf(text);
    if (maxLength >= 0 && n > maxLength)
        n = maxLength;
    // The extra unit is for the NUL, so even a null text gets storage to write it to.
    Grow((minCapacity > n ? minCapacity : n) + 1);
    if (n > 0)
        std::memcpy(Data(), text, static_cast<std::size_t>(n) * sizeof(TextChar));
    Data()[n] = 0;
    length_ = n;
}

// Delegating to the default constructor means the destructor runs if Append throws.
CTextString::CTextString(const CTextString& other) : CTextString()
{
    Append(other.Buffer(), other.length_);
}

CTextString& CTextString::operator=(const CTextString& other)
{
    if (this != &other) {
        // Emptying keeps the storage for reuse; without the test above, self-assignment would lose
        // the text.
        Empty();
        Append(other.Buffer(), other.length_);
    }
    return *this;
}

CTextString::CTextString(CTextString&& other) noexcept : length_(other.length_), capacity_(other.capacity_)
{
    // Copying the union's bytes carries over either the inline characters or the heap pointer. The
    // source is then reset, so that its destructor does not free the block taken over.
    std::memcpy(inline_, other.inline_, sizeof(inline_));
    other.heap_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

CTextString& CTextString::operator=(CTextString&& other) noexcept
{
    if (this != &other) {
        Release();
        std::memcpy(inline_, other.inline_, sizeof(inline_));
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.heap_ = nullptr;
        other.length_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

CTextString::~CTextString()
{
    Release();
}

void CTextString::Append(const CTextString& other)
{
    if (&other == this) {
        // Growing could move the very characters being read, so a string added to itself goes
        // through a copy.
        CTextString copy(other);
        Append(copy.Buffer(), copy.length_);
        return;
    }
    Append(other.Buffer(), other.length_);
}

void CTextString::Append(const TextChar* text, int32_t count)
{
    InsertAt(length_, text, count);
}

int CTextString::InsertAt(int32_t offset, const CTextString& other)
{
    if (&other == this) {
        CTextString copy(other);
        return InsertAt(offset, copy.Buffer(), copy.length_);
    }
    return InsertAt(offset, other.Buffer(), other.length_);
}

// `text` must not point into this string's own buffer, which may be moved or shifted before it is
// read.
int CTextString::InsertAt(int32_t offset, const TextChar* text, int32_t count)
{
    if (offset < 0 || offset > length_ || count < 0)
        return 0;
    if (count == 0)
        return 1;
    if (static_cast<int64_t>(length_) + count + 1 > INT32_MAX)
        throw CTextMemoryException();
    Grow(length_ + count + 1);
    TextChar* buffer = Data();
    // The two ranges can overlap, hence memmove: inserting 2 characters at 1 in "abcd" moves "bcd"
    // from 1 to 3. The NUL is not moved but written anew.
    std::memmove(buffer + offset + count, buffer + offset,
                 static_cast<std::size_t>(length_ - offset) * sizeof(TextChar));
    if (count > 0)
        std::memcpy(buffer + offset, text, static_cast<std::size_t>(count) * sizeof(TextChar));
    length_ += count;
    buffer[length_] = 0;
    return 1;
}

int CTextString::DeleteAt(int32_t offset, int32_t count)
{
    if (offset < 0 || offset >= length_ || count < 0)
        return 0;
    // Comparing with the remaining length avoids the sum offset + count, which could overflow. The
    // capacity does not shrink.
    if (count > length_ - offset)
        count = length_ - offset;
    TextChar* buffer = Data();
    std::memmove(buffer + offset, buffer + offset + count,
                 static_cast<std::size_t>(length_ - offset - count) * sizeof(TextChar));
    length_ -= count;
    buffer[length_] = 0;
    return 1;
}

int32_t CTextString::Find(TextChar ch, int32_t from) const
{
    for (int32_t i = from < 0 ? 0 : from; i < length_; ++i)
        if (Data()[i] == ch)
            return i;
    return -1;
}

int32_t CTextString::FindLastUpTo(TextChar ch, int32_t offset) const
{
    for (int32_t i = offset < length_ ? offset : length_ - 1; i >= 0; --i)
        if (Data()[i] == ch)
            return i;
    return -1;
}

// A negative or too large `n` means up to the end, and a start past the end gives an empty string.
CTextString CTextString::Mid(int32_t start, int32_t n) const
{
    if (start < 0)
        start = 0;
    if (start > length_)
        start = length_;
    if (n < 0 || n > length_ - start)
        n = length_ - start;
    CTextString part;
    part.Append(Buffer() + start, n);
    return part;
}

CTextString CTextString::Left(int32_t n) const
{
    return Mid(0, n);
}

// Right(2) of "abcde" is Mid(3, 2); a negative or too large `n` gives the whole text.
CTextString CTextString::Right(int32_t n) const
{
    if (n < 0 || n > length_)
        n = length_;
    return Mid(length_ - n, n);
}

void CTextString::Empty()
{
    length_ = 0;
    if (capacity_ != 0)
        Data()[0] = 0;
}

bool CTextString::operator==(const CTextString& other) const
{
    // The lengths are compared first, so memcmp reads no further than either text.
    return length_ == other.length_ &&
           std::memcmp(Buffer(), other.Buffer(), static_cast<std::size_t>(length_) * sizeof(TextChar)) == 0;
}

}  // namespace richtext
