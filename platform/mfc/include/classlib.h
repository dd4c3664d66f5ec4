// The class library: the least of it that the libraries use.
//
//  - CObject, the root of the library's object classes, with its five virtual operations in
//    their slot order (run-time class, destructor, serialisation, validity check, dump); only
//    the destructor does anything.
//  - CTypedPtrArray, an ordered array of pointers: append at the end, element access, count,
//    set size (0 empties it).  It never owns what it points to.
//  - COleControlModule, the module object of a library.  A library defines one static module
//    object and one CLASSLIB_MODULE_LIFE line beside it: the module's InitInstance then runs
//    when the library is loaded and its ExitInstance when it is unloaded.  Tests reach a
//    library's module by name (AfxFindModule) and may run the two again.
#pragma once

#include "localekit.h"

#include <cstddef>
#include <vector>

#if defined(_WIN32)
#  if defined(PLATFORM_MFC_BUILDING)
#    define CLASSLIB_API __declspec(dllexport)
#  else
#    define CLASSLIB_API __declspec(dllimport)
#  endif
#else
#  define CLASSLIB_API __attribute__((visibility("default")))
#endif

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
};
class CArchive;
class CDumpContext;

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    virtual ~CObject() = default;
    virtual void Serialize(CArchive&) {}
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// An ordered array of T* (T a pointer type's pointee).  Add may throw std::bad_alloc.
template <class T>
class CTypedPtrArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    // The element at an index inside 0 .. GetSize() - 1.
    T* GetAt(int index) const { return items_[static_cast<size_t>(index)]; }
    T* operator[](int index) const { return GetAt(index); }
    // Appends at the end; answers the new element's index.
    int Add(T* item)
    {
        items_.push_back(item);
        return GetSize() - 1;
    }
    // Grows with null pointers or cuts the end; SetSize(0) empties the array.
    void SetSize(int size) { items_.resize(size < 0 ? 0 : static_cast<size_t>(size)); }

private:
    std::vector<T*> items_;
};

class CLASSLIB_API COleControlModule {
public:
    // `name` names the module for AfxFindModule; it must outlive the module object.
    explicit COleControlModule(const char* name);
    virtual ~COleControlModule();

    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;

    // The base start answers 1 (0 when AfxFailNextInitInstance asked it to); a library's
    // override runs it first.
    virtual BOOL InitInstance();
    // The base stop answers 0.
    virtual int ExitInstance();

    const char* m_pszAppName;
    // The library's module handle, set before the first InitInstance.
    HINSTANCE m_hInstance;
};

extern "C" {
// The module object of the library `name`, or null.
CLASSLIB_API COleControlModule* AfxFindModule(const char* name);
// For tests: the next base InitInstance answers 0.
CLASSLIB_API void AfxFailNextInitInstance(void);
// Run by CLASSLIB_MODULE_LIFE when the library is loaded: stores the module handle of the
// library that holds `module` and runs InitInstance, answering its result.
CLASSLIB_API BOOL AfxModuleAttach(COleControlModule* module);
// Run when the library is unloaded: ExitInstance, answering its result.
CLASSLIB_API int AfxModuleDetach(COleControlModule* module);
}

// Ties the start and stop of `moduleObject` (a static COleControlModule of this library) to
// the loading and unloading of the library.  Use once, at namespace scope, after the object's
// definition in the same source file (objects of one file are made in order and destroyed in
// reverse).
#define CLASSLIB_MODULE_LIFE(moduleObject)                                                                             \
  namespace {                                                                                                          \
  struct ClasslibModuleLife {                                                                                          \
    ClasslibModuleLife() { AfxModuleAttach(&(moduleObject)); }                                                         \
    ~ClasslibModuleLife() { AfxModuleDetach(&(moduleObject)); }                                                        \
    ClasslibModuleLife(const ClasslibModuleLife&) = delete;                                                            \
    ClasslibModuleLife& operator=(const ClasslibModuleLife&) = delete;                                                 \
  } classlibModuleLife;                                                                                                \
  }
