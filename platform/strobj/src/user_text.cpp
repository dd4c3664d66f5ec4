// GUserText: one heap block per text, allocated and freed here only, so that a text made by
// one module can be changed and destroyed by another.
#include "strobj.h"

#include <cstring>
#include <new>

namespace {

// All empty texts share this one block, so it must never be written to or freed. It lets m_text be
// non-null even when no memory can be had.
char16_t g_emptyText[1] = {0};

size_t lengthOf(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// A new block holding `length` characters of `text` and the NUL, or null.
char16_t* duplicate(const char16_t* text, size_t length)
{
    // Empty text needs no allocation, which leaves null to mean only that memory ran out.
    if (length == 0)
        return g_emptyText;
    char16_t* copy = new (std::nothrow) char16_t[length + 1];
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

void release(char16_t* text)
{
    if (text != g_emptyText)
        delete[] text;
}

char16_t lowerOf(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    // In these ranges the small letter lies 32 above the capital; for 0x0400 to 0x040F below it
    // lies 80 above, so 0x0401 becomes 0x0451.
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||  // Latin-1 capitals but the multiplication sign
        (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) ||  // Greek capitals
        (c >= 0x0410 && c <= 0x042F))                   // Cyrillic capitals
        return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 80);
    return c;
}

}  // namespace

GUserText::GUserText() : m_text(g_emptyText) {}

// Starting from the shared empty block gives a valid object even if the copy fails.
GUserText::GUserText(const GUserText& other) : m_text(g_emptyText)
{
    if (char16_t* copy = duplicate(other.m_text, lengthOf(other.m_text)))
        m_text = copy;
}

GUserText::GUserText(const char* narrow, int, int) : m_text(g_emptyText)
{
    if (!narrow)
        return;
    size_t length = std::strlen(narrow);
    if (length == 0)
        return;
    char16_t* wide = new (std::nothrow) char16_t[length + 1];
    if (!wide)
        return;
    // The cast stops sign extension where char is signed: byte 0xE9 must become 0x00E9, not
    // 0xFFE9.
    for (size_t i = 0; i < length; ++i)
        wide[i] = static_cast<unsigned char>(narrow[i]);
    wide[length] = 0;
    m_text = wide;
}

GUserText::~GUserText()
{
    release(m_text);
}

GUserText& GUserText::operator=(const GUserText& other)
{
    if (this != &other)
        *this = other.m_text;
    return *this;
}

GUserText& GUserText::operator=(const char16_t* text)
{
    if (!text)
        text = g_emptyText;
    if (text == m_text)
        return *this;
    // The copy is made before the old block is released, since text may point into the middle of
    // this object's own text. A failed allocation also leaves the old text in place.
    char16_t* copy = duplicate(text, lengthOf(text));
    if (!copy)
        return *this;
    release(m_text);
    m_text = copy;
    return *this;
}

bool GUserText::operator==(const GUserText& other) const
{
    const char16_t* a = m_text;
    const char16_t* b = other.m_text;
    // Testing *a is enough: if b ends first, its NUL differs from *a and stops the loop. The last
    // comparison then tells a prefix from an equal text.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

void GUserText::ToLower(int count)
{
    // The shared empty block is left unwritten. Other texts are changed in place, as every letter
    // maps to exactly one character.
    if (m_text == g_emptyText)
        return;
    for (int i = 0; m_text[i] && (count < 0 || i < count); ++i)
        m_text[i] = lowerOf(m_text[i]);
}

int GUserText::GetUnicodeCharAt(int index, char16_t* out) const
{
    if (index < 0 || !out)
        return 0;
    // Walking from the start avoids reading past the NUL for a large index; an index equal to the
    // length answers 0.
    for (int i = 0; i <= index; ++i)
        if (!m_text[i])
            return 0;
    *out = m_text[index];
    return 1;
}

int GUserText::LoadStringResource(HINSTANCE module, unsigned id)
{
    const char16_t* text = LoadResourceString(module, id);
    *this = text;
    // The answer comes from the lookup, so a string found but empty still gives 1.
    return text ? 1 : 0;
}
