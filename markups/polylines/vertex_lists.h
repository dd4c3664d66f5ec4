// The vertex lists a polyline exchanges with its native graphic, each freed on every path: the
// list the graphic hands out (points and record), and a list the server builds (its points).
#pragma once

#include "automation/automation.h"
#include "automation/com_holder.h"

#include "spacekit.h"

#include <vector>

// A list handed out by the graphic; empty() when the graphic has none.
class NativeVertexList {
public:
    NativeVertexList() = default;
    ~NativeVertexList();
    NativeVertexList(const NativeVertexList&) = delete;
    NativeVertexList& operator=(const NativeVertexList&) = delete;

    // Slot 8: its failure is the result; S_FALSE or a null list leave this empty with S_OK.
    HRESULT Read(IAnnotationGraphic* graphic);
    bool empty() const { return list_ == nullptr; }
    std::uint32_t size() const { return list_ == nullptr ? 0 : list_->numPoints; }
    GLineString* get() const { return list_; }
    const tagGPosition& operator[](std::uint32_t i) const { return list_->pPoints[i]; }

private:
    GLineString* list_ = nullptr;
};

// A list the server builds for the graphic.
class BuiltVertexList {
public:
    BuiltVertexList() = default;
    ~BuiltVertexList();
    BuiltVertexList(const BuiltVertexList&) = delete;
    BuiltVertexList& operator=(const BuiltVertexList&) = delete;

    // Room for n vertices; E_FAIL when the list cannot be allocated.
    HRESULT Allocate(std::uint32_t n);
    tagGPosition& operator[](std::uint32_t i) { return list_.pPoints[i]; }
    const GLineString* get() const { return &list_; }

private:
    GLineString list_ = {nullptr, 0, 0, 0};
};

// Announces a change of the graphic, hands it the list and commits.
HRESULT WriteVertexList(IUnknown* object, IAnnotationGraphic* graphic, const GLineString* list);
