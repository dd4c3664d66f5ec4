// The main interfaces of the style classes: IStyleAuto (one style), IObjectStyleAuto (the
// style of one annotation) and IStylesAuto (the styles of an owner).  Both style interfaces lay
// out the 87 parameters as put/get pairs from slot 5, in the order of styles::kSlotOrder.
#pragma once

#include "automation/automation.h"

// The parameter pairs in slot order; each X names the parameter by its number and put/get types:
// LP long, BP 16-bit boolean, TP text, YP byte in and long out, DP double, NP none (E_NOTIMPL).
// clang-format off
#define MARKUPS_STYLE_SLOTS(LP, BP, TP, YP, DP, NP)                                                 \
    LP(1) LP(2) LP(3) LP(4) LP(5) LP(6) LP(7) LP(8) LP(9) BP(10) BP(11) TP(12) TP(13) YP(14)        \
    BP(15) LP(16) LP(17) LP(18) LP(19) BP(20) BP(21) TP(22) TP(23) DP(24) DP(25) DP(26) TP(27)      \
    LP(28) LP(29) LP(30) LP(32) DP(33) DP(34) LP(47) LP(48) LP(49) LP(50) LP(51) LP(52) DP(53)      \
    DP(54) DP(55) DP(56) DP(57) BP(58) DP(59) BP(60) DP(61) DP(62) BP(66) DP(67) LP(68) LP(31)      \
    LP(69) BP(70) LP(71) DP(72) LP(75) LP(73) LP(74) BP(64) BP(65) LP(63) DP(35) DP(36) DP(37)      \
    DP(38) DP(39) DP(40) DP(41) DP(42) DP(43) DP(44) DP(45) DP(46) DP(76) LP(77) BP(78) DP(79)      \
    DP(80) DP(81) NP(82) LP(83) LP(84) LP(86) BP(85) NP(87)
// clang-format on

#define MARKUPS_STYLE_DECLARE(n, PutType, GetType)                                                                     \
  virtual HRESULT STDMETHODCALLTYPE put_Parameter##n(PutType value) = 0;                                               \
  virtual HRESULT STDMETHODCALLTYPE get_Parameter##n(GetType* out) = 0;
#define MARKUPS_STYLE_DECLARE_L(n) MARKUPS_STYLE_DECLARE(n, LONG, LONG)
#define MARKUPS_STYLE_DECLARE_B(n) MARKUPS_STYLE_DECLARE(n, SHORT, SHORT)
#define MARKUPS_STYLE_DECLARE_T(n) MARKUPS_STYLE_DECLARE(n, BSTR, BSTR)
#define MARKUPS_STYLE_DECLARE_Y(n) MARKUPS_STYLE_DECLARE(n, BYTE, LONG)
#define MARKUPS_STYLE_DECLARE_D(n) MARKUPS_STYLE_DECLARE(n, DOUBLE, DOUBLE)
#define MARKUPS_STYLE_DECLARE_N(n) MARKUPS_STYLE_DECLARE(n, LONG, LONG)

struct IStyleAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) = 0;       // 4
    MARKUPS_STYLE_SLOTS(MARKUPS_STYLE_DECLARE_L, MARKUPS_STYLE_DECLARE_B, MARKUPS_STYLE_DECLARE_T,
                        MARKUPS_STYLE_DECLARE_Y, MARKUPS_STYLE_DECLARE_D, MARKUPS_STYLE_DECLARE_N)  // 5 to 178
};

struct IObjectStyleAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3(void** out) = 0;  // 3: E_NOTIMPL
    virtual HRESULT STDMETHODCALLTYPE Unused4(void** out) = 0;  // 4: E_NOTIMPL
    MARKUPS_STYLE_SLOTS(MARKUPS_STYLE_DECLARE_L, MARKUPS_STYLE_DECLARE_B, MARKUPS_STYLE_DECLARE_T,
                        MARKUPS_STYLE_DECLARE_Y, MARKUPS_STYLE_DECLARE_D, MARKUPS_STYLE_DECLARE_N)  // 5 to 178
    virtual HRESULT STDMETHODCALLTYPE Unused179(LONG argument) = 0;                                 // 179: E_NOTIMPL
};

struct IStylesAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE Add(BSTR name, BSTR basedOn, IDispatch** out) = 0;  // 8
};

// Stubs of the 87 pairs over a base interface: each passes its number to Impl's
// PutParameter (number, address of the value) and GetParameter (number, out).
#define MARKUPS_STYLE_STUB(n, PutType, GetType)                                                                        \
  HRESULT STDMETHODCALLTYPE put_Parameter##n(PutType value) override                                                   \
  {                                                                                                                    \
    return static_cast<Impl*>(this)->PutParameter(n, &value);                                                          \
  }                                                                                                                    \
  HRESULT STDMETHODCALLTYPE get_Parameter##n(GetType* out) override                                                    \
  {                                                                                                                    \
    return static_cast<Impl*>(this)->GetParameter(n, out);                                                             \
  }
#define MARKUPS_STYLE_STUB_L(n) MARKUPS_STYLE_STUB(n, LONG, LONG)
#define MARKUPS_STYLE_STUB_B(n) MARKUPS_STYLE_STUB(n, SHORT, SHORT)
#define MARKUPS_STYLE_STUB_T(n) MARKUPS_STYLE_STUB(n, BSTR, BSTR)
#define MARKUPS_STYLE_STUB_Y(n) MARKUPS_STYLE_STUB(n, BYTE, LONG)
#define MARKUPS_STYLE_STUB_D(n) MARKUPS_STYLE_STUB(n, DOUBLE, DOUBLE)
#define MARKUPS_STYLE_STUB_N(n) MARKUPS_STYLE_STUB(n, LONG, LONG)

template <typename Base, typename Impl>
struct StyleParameterStubs : Base {
    MARKUPS_STYLE_SLOTS(MARKUPS_STYLE_STUB_L, MARKUPS_STYLE_STUB_B, MARKUPS_STYLE_STUB_T, MARKUPS_STYLE_STUB_Y,
                        MARKUPS_STYLE_STUB_D, MARKUPS_STYLE_STUB_N)
};
