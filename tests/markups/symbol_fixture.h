// What the tests of the symbol annotations share: a drawing element of one geometry kind, an
// object of no geometry kind, an item wrapper made on a new native object, a collection on a
// group of its own, and the journal lines of the calls that matter to a write.
#pragma once

#include "markups_fixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace symbols {

// A drawing element answering one geometry kind (or none with a null kind), counting its
// references so that a test sees every one returned.
class FakeElement final : public IUnknown {
public:
    explicit FakeElement(const IID* kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || (kind_ != nullptr && IsEqualIID(riid, *kind_))) {
            AddRef();
            *out = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs_); }
    LONG refs() const { return refs_; }

private:
    const IID* kind_;
    LONG refs_ = 1;
};

// A BSTR released at scope exit.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const char16_t* text) : p_(SysAllocString(reinterpret_cast<const OLECHAR*>(text))) {}
    ~Bstr() { SysFreeString(p_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return p_; }
    BSTR* out() { return &p_; }
    std::u16string text() const
    {
        std::u16string s;
        if (p_ != nullptr)
            for (const OLECHAR* c = p_; *c != 0; ++c)
                s.push_back(static_cast<char16_t>(*c));
        return s;
    }

private:
    BSTR p_ = nullptr;
};

// The journal lines that start with one of the names, in order, without their arguments.
inline std::vector<std::string> CallsOf(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const std::string& line : host::Journal()) {
        for (const char* name : names) {
            const std::string n = name;
            if (line.compare(0, n.size(), n) == 0) {
                out.push_back(line.substr(0, line.find('(')));
                break;
            }
        }
    }
    return out;
}

// The calls that make up a write: the announcement, the native slots and the commit.
inline std::vector<std::string> WriteCalls(const char* dataInterface)
{
    return CallsOf({"NotifyBeforeModify", dataInterface, "CommitModifications"});
}

}  // namespace symbols

// An item wrapper of a symbol kind on a new native object of its class, through its main face.
template <typename Face>
class SymbolItemTest : public MarkupsTest {
protected:
    void MakeItem(const CLSID& nativeClass, const CLSID& wrapperClass, const IID& faceIid)
    {
        native_ = host::NewNative(nativeClass);
        ASSERT_EQ(GetObjectWrapper(&wrapperClass, native_, link_.put()), S_OK);
        ASSERT_EQ(link_->QueryInterface(faceIid, face_.put_void()), S_OK);
        host::ClearJournal();
    }
    void TearDown() override
    {
        face_.Reset();
        link_.Reset();
        if (native_ != nullptr)
            native_->Release();
        MarkupsTest::TearDown();
    }
    IUnknown* native_ = nullptr;
    ComHolder<IUnknown> link_;
    ComHolder<Face> face_;
};

// A collection of a symbol kind listing a group of its own.
template <typename Face>
class SymbolCollectionTest : public MarkupsTest {
protected:
    void MakeCollection(const CLSID& cls, const IID& faceIid)
    {
        group_ = host::NewGroup("Sheet1");
        ComHolder<IUnknown> object;
        ASSERT_EQ(MakeObject(cls, group_, object.put()), S_OK);
        ASSERT_EQ(object->QueryInterface(faceIid, face_.put_void()), S_OK);
        host::ClearJournal();
    }
    void TearDown() override
    {
        face_.Reset();
        MarkupsTest::TearDown();
    }
    IUnknown* group_ = nullptr;
    ComHolder<Face> face_;
};
