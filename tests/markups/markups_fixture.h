// A host session with the server's module attached, checked for leaks when it ends: no host
// object, automation object, server lock or BSTR may outlive the test.
#pragma once

#include "automation/automation.h"
#include "automation/com_holder.h"
#include "dimensions/dimension_creation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline HMODULE TestModuleHandle()
{
    static char anchor;
    return reinterpret_cast<HMODULE>(&anchor);
}

// Makes every journalled call of a creation (`add`) fail in turn: the creation answers a
// failure, leaves the out pointer alone, and leaves neither an object in the document (a
// native already added is taken out again) nor a live automation or host object behind.
template <typename Add>
inline void ExpectEveryCreatorStepFailsCleanly(Add add)
{
    {
        // A first creation makes the default style, so later ones walk the same steps.
        ComHolder<IDispatch> first;
        ASSERT_EQ(add(first.put()), S_OK);
    }
    host::ClearJournal();
    const long before = host::CallsJournalled();
    {
        ComHolder<IDispatch> counted;
        ASSERT_EQ(add(counted.put()), S_OK);
    }
    const long steps = host::CallsJournalled() - before;
    ASSERT_GT(steps, 5);
    const std::size_t objects = host::DocumentObjectCount();
    const long liveHost = host::LiveHostObjects();
    const long liveObjects = GetObjectCount();
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE(k);
        host::ClearFailures();
        host::FailNthCall(k, E_ACCESSDENIED);
        IDispatch* out = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(1));
        const HRESULT hr = add(&out);
        const bool fired = host::Fired() != 0;
        host::ClearFailures();
        ASSERT_TRUE(fired) << "every counted step is met again";
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(out, reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(1))) << "out pointer untouched";
        EXPECT_EQ(host::DocumentObjectCount(), objects) << "no orphan in the document";
        EXPECT_EQ(host::LiveHostObjects(), liveHost) << host::LiveHostObjectReport();
        EXPECT_EQ(GetObjectCount(), liveObjects);
    }
}

// Automation arguments: a 16-bit number, a missing optional argument, a boolean.
inline VARIANT Number(SHORT n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = n;
    return v;
}
inline VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}
inline VARIANT Flag(bool on)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

class MarkupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        bstrsAtStart_ = comapi::LiveBstrCount();
        host::RegisterServer(&DllGetClassObject);
        host::RegisterTypeLibrary(kMarkupsTypeLibrary);
        session_ = std::make_unique<host::Session>(withApplication_);
        MarkupsModuleEntry(TestModuleHandle(), DLL_PROCESS_ATTACH, nullptr);
        host::ClearJournal();
        host::ClearFailures();
        // The diagnostics outlive a session: each test reads only its own.
        host::ClearDiagnostics();
    }
    void TearDown() override
    {
        host::ClearFailures();
        MarkupsModuleEntry(TestModuleHandle(), DLL_PROCESS_DETACH, nullptr);
        session_.reset();
        EXPECT_EQ(host::LiveHostObjects(), 0) << host::LiveHostObjectReport();
        EXPECT_EQ(GetObjectCount(), 0);
        EXPECT_EQ(GetLockCount(), 0);
        if (comapi::CountsLiveObjects()) {
            EXPECT_EQ(comapi::LiveBstrCount(), bstrsAtStart_);
        }
        CoUninitialize();
    }
    // The position of the first journal line starting with `name` at or after `from`, or -1.
    static long JournalIndex(const std::string& name, long from = 0)
    {
        const auto journal = host::Journal();
        for (long i = from; i < static_cast<long>(journal.size()); ++i)
            if (journal[i].compare(0, name.size(), name) == 0)
                return i;
        return -1;
    }
    static long JournalCount(const std::string& name)
    {
        long n = 0;
        for (const auto& line : host::Journal())
            if (line.compare(0, name.size(), name) == 0)
                ++n;
        return n;
    }

    bool withApplication_ = true;

private:
    std::unique_ptr<host::Session> session_;
    long bstrsAtStart_ = 0;
};

// An object of a class made through its factory, as the non-delegating IUnknown.
inline HRESULT MakeObject(REFCLSID cls, IUnknown* outer, IUnknown** out)
{
    ComHolder<IClassFactory> factory;
    HRESULT hr = DllGetClassObject(cls, IID_IClassFactory, factory.put_void());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(out));
}
