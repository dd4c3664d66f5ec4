// The body every enumerator of the system shares (private: not installed, in no public header).
//
// EnumeratorBody<Derived, Interface, Element> gives an IEnumXxx interface its Next and Skip as
// repeated steps over one element at a time.  Derived gives
//   HRESULT Step(Element* element)   the next element into *element (null: pass over it) and S_OK;
//                                    S_FALSE at the end; any other result ends the walk
// and may hide
//   HRESULT BeforeNext(ULONG* fetched)   run first by every Next; a failure is Next's result.
//
// Next refuses a null array, and a count above 1 without a fetched count, with E_INVALIDARG; it
// then steps until it has `count` elements or a step does not answer S_OK, writes how many it
// fetched and answers the last step's result (S_OK when all came, S_FALSE at the end).  Skip
// steps `count` times over elements and answers the first step that does not answer S_OK.
//
// CountedEnumerator<Derived, Interface, Element, iid> adds the IUnknown of an enumerator that
// is an object of its own: QueryInterface answers IUnknown and `iid`, the count starts at 0
// (the maker takes the first reference) and the last Release deletes the Derived.
#pragma once

#include "comapi.h"

template <typename Derived, typename Interface, typename Element>
class EnumeratorBody : public Interface {
public:
    HRESULT STDMETHODCALLTYPE Next(ULONG count, Element* elements, ULONG* fetched) override
    {
        Derived& self = static_cast<Derived&>(*this);
        const HRESULT begun = self.BeforeNext(fetched);
        if (FAILED(begun))
            return begun;
        if (elements == nullptr || (count > 1 && fetched == nullptr))
            return E_INVALIDARG;
        ULONG n = 0;
        HRESULT hr = S_OK;
        while (n < count) {
            hr = self.Step(&elements[n]);
            if (hr != S_OK)
                break;
            ++n;
        }
        if (fetched != nullptr)
            *fetched = n;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        for (ULONG i = 0; i < count; ++i) {
            const HRESULT hr = static_cast<Derived&>(*this).Step(nullptr);
            if (hr != S_OK)
                return hr;
        }
        return S_OK;
    }

protected:
    HRESULT BeforeNext(ULONG*) { return S_OK; }
};

template <typename Derived, typename Interface, typename Element, const IID& iid>
class CountedEnumerator : public EnumeratorBody<Derived, Interface, Element> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, iid) || IsEqualIID(riid, IID_IUnknown)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = --refs_;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return static_cast<ULONG>(left);
    }

private:
    LONG refs_ = 0;
};
