// The annotation server: an in-process COM server of automation objects for drafting
// annotations.  The application reaches it only through the two exported functions below;
// everything else is a class object, a factory and the interfaces of the objects it makes.
//
// DllGetClassObject (clsid, riid, out)
//   riid must be IID_IUnknown or IID_IClassFactory, otherwise E_NOINTERFACE and the out pointer is
//   not touched.  A class id of the server gives a new class factory (one reference, S_OK); an
//   unknown one E_FAIL with the out pointer null; E_OUTOFMEMORY when the factory can not be made.
//   Factories of every class allow aggregation: a non-null outer unknown must come with
//   IID_IUnknown (else E_NOINTERFACE).  An item object takes the outer unknown (its native object)
//   as its controlling unknown; a collection takes it as the group whose members it lists.
// DllCanUnloadNow ()
//   S_FALSE while an automation object of the server is alive or a factory holds a server lock
//   (LockServer), S_OK otherwise.  A factory alone does not keep the module loaded.
//
// Every object answers IAutoLink (IID_IAutoLink of the application's automation framework), whose
// GetClassID writes the object's own class id below.  Identifier values are this server's own.
#pragma once

#include "hostapi.h"

#define MARKUPS_DEFINE_ID(name, kind, n)                                                                               \
  inline constexpr GUID name = {                                                                                       \
      0x3C8A1000u + (kind) + (n), 0x6B2E, 0x4D1A, {0xB7, 0x55, 0x4D, 0x41, 0x52, 0x4B, 0x55, 0x50}}

// Class ids of the 31 creatable classes.
MARKUPS_DEFINE_ID(CLSID_DimensionAuto, 0x000, 1);
MARKUPS_DEFINE_ID(CLSID_DimensionsAuto, 0x000, 2);
MARKUPS_DEFINE_ID(CLSID_StyleAuto, 0x000, 3);
MARKUPS_DEFINE_ID(CLSID_StylesAuto, 0x000, 4);
MARKUPS_DEFINE_ID(CLSID_GraphicAuto, 0x000, 5);
MARKUPS_DEFINE_ID(CLSID_ObjectStyleAuto, 0x000, 6);
MARKUPS_DEFINE_ID(CLSID_LeaderAuto, 0x000, 7);
MARKUPS_DEFINE_ID(CLSID_PolylineAuto, 0x000, 8);
MARKUPS_DEFINE_ID(CLSID_LeadersAuto, 0x000, 9);
MARKUPS_DEFINE_ID(CLSID_DatumFrameAuto, 0x000, 10);
MARKUPS_DEFINE_ID(CLSID_DatumFramesAuto, 0x000, 11);
MARKUPS_DEFINE_ID(CLSID_DatumTargetAuto, 0x000, 12);
MARKUPS_DEFINE_ID(CLSID_DatumTargetsAuto, 0x000, 13);
MARKUPS_DEFINE_ID(CLSID_FeatureControlFrameAuto, 0x000, 14);
MARKUPS_DEFINE_ID(CLSID_FeatureControlFramesAuto, 0x000, 15);
MARKUPS_DEFINE_ID(CLSID_SurfaceFinishAuto, 0x000, 16);
MARKUPS_DEFINE_ID(CLSID_SurfaceFinishesAuto, 0x000, 17);
MARKUPS_DEFINE_ID(CLSID_WeldSymbolAuto, 0x000, 18);
MARKUPS_DEFINE_ID(CLSID_WeldSymbolsAuto, 0x000, 19);
MARKUPS_DEFINE_ID(CLSID_BalloonAuto, 0x000, 20);
MARKUPS_DEFINE_ID(CLSID_BalloonsAuto, 0x000, 21);
MARKUPS_DEFINE_ID(CLSID_CenterLineAuto, 0x000, 22);
MARKUPS_DEFINE_ID(CLSID_CenterLinesAuto, 0x000, 23);
MARKUPS_DEFINE_ID(CLSID_CenterMarkAuto, 0x000, 24);
MARKUPS_DEFINE_ID(CLSID_CenterMarksAuto, 0x000, 25);
MARKUPS_DEFINE_ID(CLSID_AnnotationCollectionsAuto, 0x000, 26);
MARKUPS_DEFINE_ID(CLSID_TextBoxAuto, 0x000, 27);
MARKUPS_DEFINE_ID(CLSID_TextBoxesAuto, 0x000, 28);
MARKUPS_DEFINE_ID(CLSID_RichText, 0x000, 29);
MARKUPS_DEFINE_ID(CLSID_TextBoxesProviderAuto, 0x000, 30);
MARKUPS_DEFINE_ID(CLSID_ForwardingAuto, 0x000, 31);

// Main interfaces of the classes.
MARKUPS_DEFINE_ID(IID_IDimensionAuto, 0x100, 1);
MARKUPS_DEFINE_ID(IID_IDimensionsAuto, 0x100, 2);
MARKUPS_DEFINE_ID(IID_IStyleAuto, 0x100, 3);
MARKUPS_DEFINE_ID(IID_IStylesAuto, 0x100, 4);
MARKUPS_DEFINE_ID(IID_IGraphicAuto, 0x100, 5);
MARKUPS_DEFINE_ID(IID_IObjectStyleAuto, 0x100, 6);
MARKUPS_DEFINE_ID(IID_ILeaderAuto, 0x100, 7);
MARKUPS_DEFINE_ID(IID_IPolylineAuto, 0x100, 8);
MARKUPS_DEFINE_ID(IID_ILeadersAuto, 0x100, 9);
MARKUPS_DEFINE_ID(IID_IDatumFrameAuto, 0x100, 10);
MARKUPS_DEFINE_ID(IID_IDatumFramesAuto, 0x100, 11);
MARKUPS_DEFINE_ID(IID_IDatumTargetAuto, 0x100, 12);
MARKUPS_DEFINE_ID(IID_IDatumTargetsAuto, 0x100, 13);
MARKUPS_DEFINE_ID(IID_IFeatureControlFrameAuto, 0x100, 14);
MARKUPS_DEFINE_ID(IID_IFeatureControlFramesAuto, 0x100, 15);
MARKUPS_DEFINE_ID(IID_ISurfaceFinishAuto, 0x100, 16);
MARKUPS_DEFINE_ID(IID_ISurfaceFinishesAuto, 0x100, 17);
MARKUPS_DEFINE_ID(IID_IWeldSymbolAuto, 0x100, 18);
MARKUPS_DEFINE_ID(IID_IWeldSymbolsAuto, 0x100, 19);
MARKUPS_DEFINE_ID(IID_IBalloonAuto, 0x100, 20);
MARKUPS_DEFINE_ID(IID_IBalloonsAuto, 0x100, 21);
MARKUPS_DEFINE_ID(IID_ICenterLineAuto, 0x100, 22);
MARKUPS_DEFINE_ID(IID_ICenterLinesAuto, 0x100, 23);
MARKUPS_DEFINE_ID(IID_ICenterMarkAuto, 0x100, 24);
MARKUPS_DEFINE_ID(IID_ICenterMarksAuto, 0x100, 25);
MARKUPS_DEFINE_ID(IID_IAnnotationCollectionsAuto, 0x100, 26);
MARKUPS_DEFINE_ID(IID_ITextBoxAuto, 0x100, 27);
MARKUPS_DEFINE_ID(IID_ITextBoxesAuto, 0x100, 28);
MARKUPS_DEFINE_ID(IID_IRichText, 0x100, 29);
MARKUPS_DEFINE_ID(IID_ITextBoxesProviderAuto, 0x100, 30);
MARKUPS_DEFINE_ID(IID_IForwardingAuto, 0x100, 31);

// Dispatch interfaces: the ids under which the inner dispatch objects are built and new objects
// are added to a document.
MARKUPS_DEFINE_ID(DIID_DimensionAuto, 0x200, 1);
MARKUPS_DEFINE_ID(DIID_DimensionsAuto, 0x200, 2);
MARKUPS_DEFINE_ID(DIID_StyleAuto, 0x200, 3);
MARKUPS_DEFINE_ID(DIID_StylesAuto, 0x200, 4);
MARKUPS_DEFINE_ID(DIID_GraphicAuto, 0x200, 5);
MARKUPS_DEFINE_ID(DIID_ObjectStyleAuto, 0x200, 6);
MARKUPS_DEFINE_ID(DIID_LeaderAuto, 0x200, 7);
MARKUPS_DEFINE_ID(DIID_PolylineAuto, 0x200, 8);
MARKUPS_DEFINE_ID(DIID_LeadersAuto, 0x200, 9);
MARKUPS_DEFINE_ID(DIID_DatumFrameAuto, 0x200, 10);
MARKUPS_DEFINE_ID(DIID_DatumFramesAuto, 0x200, 11);
MARKUPS_DEFINE_ID(DIID_DatumTargetAuto, 0x200, 12);
MARKUPS_DEFINE_ID(DIID_DatumTargetsAuto, 0x200, 13);
MARKUPS_DEFINE_ID(DIID_FeatureControlFrameAuto, 0x200, 14);
MARKUPS_DEFINE_ID(DIID_FeatureControlFramesAuto, 0x200, 15);
MARKUPS_DEFINE_ID(DIID_SurfaceFinishAuto, 0x200, 16);
MARKUPS_DEFINE_ID(DIID_SurfaceFinishesAuto, 0x200, 17);
MARKUPS_DEFINE_ID(DIID_WeldSymbolAuto, 0x200, 18);
MARKUPS_DEFINE_ID(DIID_WeldSymbolsAuto, 0x200, 19);
MARKUPS_DEFINE_ID(DIID_BalloonAuto, 0x200, 20);
MARKUPS_DEFINE_ID(DIID_BalloonsAuto, 0x200, 21);
MARKUPS_DEFINE_ID(DIID_CenterLineAuto, 0x200, 22);
MARKUPS_DEFINE_ID(DIID_CenterLinesAuto, 0x200, 23);
MARKUPS_DEFINE_ID(DIID_CenterMarkAuto, 0x200, 24);
MARKUPS_DEFINE_ID(DIID_CenterMarksAuto, 0x200, 25);
MARKUPS_DEFINE_ID(DIID_AnnotationCollectionsAuto, 0x200, 26);
MARKUPS_DEFINE_ID(DIID_TextBoxAuto, 0x200, 27);
MARKUPS_DEFINE_ID(DIID_TextBoxesAuto, 0x200, 28);
MARKUPS_DEFINE_ID(DIID_RichText, 0x200, 29);
MARKUPS_DEFINE_ID(DIID_TextBoxesProviderAuto, 0x200, 30);
MARKUPS_DEFINE_ID(DIID_ForwardingAuto, 0x200, 31);

// The server's type library, as the application installs it (host::RegisterTypeLibrary): the
// collection surface that every collection's main interface begins with, slots 3 to 7.  The
// members of each class's own interface come with the class.
inline constexpr HostDispatchMember kCollectionMembers[] = {
    {"Application", 1, 3, DISPATCH_PROPERTYGET, VT_EMPTY, VT_DISPATCH},
    {"Count", 2, 4, DISPATCH_PROPERTYGET, VT_EMPTY, VT_I4},
    {"Parent", 3, 5, DISPATCH_PROPERTYGET, VT_EMPTY, VT_DISPATCH},
    {"Item", DISPID_VALUE, 6, DISPATCH_METHOD, VT_VARIANT, VT_DISPATCH},
    {"_NewEnum", DISPID_NEWENUM, 7, DISPATCH_PROPERTYGET, VT_EMPTY, VT_UNKNOWN},
};
inline constexpr std::size_t kCollectionMemberCount = sizeof kCollectionMembers / sizeof kCollectionMembers[0];
inline constexpr HostDispatchInterface kMarkupsDispatchInterfaces[] = {
    {&DIID_DimensionsAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_StylesAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_LeadersAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_DatumFramesAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_DatumTargetsAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_FeatureControlFramesAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_SurfaceFinishesAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_WeldSymbolsAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_BalloonsAuto, kCollectionMembers, kCollectionMemberCount},
    // The center-line collection's dispatch object is built for its class id.
    {&CLSID_CenterLinesAuto, kCollectionMembers, kCollectionMemberCount},
    // So is the center-mark collection's.
    {&CLSID_CenterMarksAuto, kCollectionMembers, kCollectionMemberCount},
    {&DIID_TextBoxesAuto, kCollectionMembers, kCollectionMemberCount},
};
inline constexpr HostTypeLibrary kMarkupsTypeLibrary = {&LIBID_MarkupsTypeLibrary, kMarkupsDispatchInterfaces,
                                                        sizeof kMarkupsDispatchInterfaces /
                                                            sizeof kMarkupsDispatchInterfaces[0]};

#if !defined(_WIN32)
#  if defined(MARKUPS_BUILDING)
#    define MARKUPS_API __attribute__((visibility("default")))
#  else
#    define MARKUPS_API
#  endif
extern "C" {
MARKUPS_API HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out);
MARKUPS_API HRESULT STDAPICALLTYPE DllCanUnloadNow(void);
}
#endif
