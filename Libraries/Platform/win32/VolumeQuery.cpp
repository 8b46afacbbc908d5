/*
 * Lists the machine's Win32_Volume objects through WMI's scripting locator, using only late-bound
 * automation calls. The steps are create locator, then ConnectServer, then ExecQuery, then
 * _NewEnum, then walk the enumerator. For each volume it reads every property named in
 * VolumePropertyNames and turns it into a TPropertyValue. The RAII wrappers release COM
 * references, clear VARIANTs and free BSTRs on each early return. Any failing step fills TComError
 * and returns false, and volumes already gathered stay in Volumes. The calling thread needs COM
 * initialised, since nothing here does it.
 */
#include "Platform/VolumeQuery.h"

#include "Platform/SystemInfo.h"
#include "Platform/win32/WinText.h"

#include <windows.h>
#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include <vector>

namespace {

// Holds one reference to a COM object and releases it on every path out.
template <class T>
class TComRef {
public:
  TComRef() = default;
  ~TComRef() { Reset(); }
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  T* Get() const { return FPtr; }
  // The held object is released first, so handing Out() to a creating call never leaks an older
  // reference.
  T** Out() {
    Reset();
    return &FPtr;
  }
  T* operator->() const { return FPtr; }
  void Reset() {
    if (FPtr) FPtr->Release();
    FPtr = nullptr;
  }

private:
  T* FPtr = nullptr;
};

// A VARIANT cleared on every path out.
class TVariant {
public:
  TVariant() { VariantInit(&V); }
  ~TVariant() { VariantClear(&V); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  // The field is public so callers can pass &V as an out parameter. VariantClear in the destructor
  // frees whatever ends up in it.
  VARIANT V;
};

class TBstr {
public:
  explicit TBstr(const wchar_t* S) : B(SysAllocString(S)) {}
  ~TBstr() { SysFreeString(B); }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  // Owned: freed on destruction. Copying is deleted so the string is never freed twice.
  BSTR B;
};

// Reports a plain HRESULT with the system's text for it. There is no source, and DispatchException
// is false.
void SetSystemError(TComError& Error, HRESULT Hr) {
  Error.DispatchException = false;
  Error.Code = int32_t(Hr);
  Error.Message = SystemErrorMessage(uint32_t(Hr));
  Error.Source.clear();
}

// Calls a member of an automation object by name, as late-bound automation does. Args are in
// their natural order.
bool InvokeByName(IDispatch* Obj, const wchar_t* Name, WORD Flags, std::vector<VARIANT> Args, VARIANT* Result,
                  TComError& Error) {
  DISPID Id = 0;
  LPOLESTR Names[1] = {const_cast<LPOLESTR>(Name)};
  // The name is looked up on every call. An unknown name fails here, before Invoke.
  HRESULT Hr = Obj->GetIDsOfNames(IID_NULL, Names, 1, LOCALE_USER_DEFAULT, &Id);
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }
  // For example, {Server, Namespace, User, Password} is sent as Password, User, Namespace, Server.
  std::vector<VARIANT> Reversed(Args.rbegin(), Args.rend());  // automation passes them last first
  // The argument VARIANTs borrow BSTRs owned by TBstr objects and are never cleared here. Those
  // TBstrs must outlive this call. No named arguments are passed.
  DISPPARAMS Params{Reversed.empty() ? nullptr : Reversed.data(), nullptr, UINT(Reversed.size()), 0};
  EXCEPINFO Ex{};
  UINT ArgErr = 0;
  Hr = Obj->Invoke(Id, IID_NULL, LOCALE_USER_DEFAULT, Flags, &Params, Result, &Ex, &ArgErr);
  if (Hr == DISP_E_EXCEPTION) {
    // Deferred fill-in must run before the fields below are read.
    if (Ex.pfnDeferredFillIn) Ex.pfnDeferredFillIn(&Ex);
    Error.DispatchException = true;
    // scode is used when set; otherwise the 16-bit wCode becomes the code.
    Error.Code = int32_t(Ex.scode ? Ex.scode : HRESULT(Ex.wCode));
    Error.Message = FromWide(Ex.bstrDescription);
    Error.Source = FromWide(Ex.bstrSource);
    // The exception strings belong to the caller after Invoke, so they are freed once copied.
    SysFreeString(Ex.bstrDescription);
    SysFreeString(Ex.bstrSource);
    SysFreeString(Ex.bstrHelpFile);
    return false;
  }
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }
  return true;
}

// The VARIANT only borrows S.B. Clearing it would free the string that TBstr also frees.
VARIANT StringArg(const TBstr& S) {
  VARIANT V;
  VariantInit(&V);
  V.vt = VT_BSTR;
  V.bstrVal = S.B;
  return V;
}

// The dispatch interface an automation result holds; false with Error when it holds none.
bool TakeDispatch(TVariant& Var, TComRef<IDispatch>& Out, TComError& Error) {
  // VT_UNKNOWN is accepted as well as VT_DISPATCH. Out receives its own counted IDispatch
  // reference, while Var keeps its reference until it is destroyed.
  if ((Var.V.vt != VT_DISPATCH && Var.V.vt != VT_UNKNOWN) || !Var.V.punkVal) {
    SetSystemError(Error, DISP_E_TYPEMISMATCH);
    return false;
  }
  HRESULT Hr = Var.V.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(Out.Out()));
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }
  return true;
}

// Numbers become integers, VT_BOOL becomes a boolean and VT_R4 or VT_R8 becomes a float. Empty and
// null give the default value. Any other type is converted to text by the system, and if that
// conversion fails it also gives the default.
TPropertyValue ToValue(const VARIANT& V) {
  TPropertyValue P;
  switch (V.vt) {
    case VT_EMPTY:
    case VT_NULL: return P;
    case VT_BSTR: return TPropertyValue::FromText(FromWide(V.bstrVal, SysStringLen(V.bstrVal)));
    case VT_I1: return TPropertyValue::FromInteger(V.cVal);
    case VT_I2: return TPropertyValue::FromInteger(V.iVal);
    case VT_I4: return TPropertyValue::FromInteger(V.lVal);
    case VT_INT: return TPropertyValue::FromInteger(V.intVal);
    case VT_I8: return TPropertyValue::FromInteger(V.llVal);
    case VT_UI1: return TPropertyValue::FromInteger(V.bVal);
    case VT_UI2: return TPropertyValue::FromInteger(V.uiVal);
    case VT_UI4: return TPropertyValue::FromInteger(V.ulVal);
    case VT_UINT: return TPropertyValue::FromInteger(V.uintVal);
    case VT_UI8: return TPropertyValue::FromInteger(int64_t(V.ullVal));
    case VT_BOOL:
      P.Kind = TPropertyValue::Boolean;
      P.BooleanValue = V.boolVal != VARIANT_FALSE;
      return P;
    case VT_R4:
    case VT_R8:
      P.Kind = TPropertyValue::Float;
      // VT_R4 is widened to double.
      P.FloatValue = V.vt == VT_R4 ? V.fltVal : V.dblVal;
      return P;
    default: {
      TVariant Text;
      if (SUCCEEDED(VariantChangeType(&Text.V, const_cast<VARIANT*>(&V), 0, VT_BSTR)))
        return TPropertyValue::FromText(FromWide(Text.V.bstrVal, SysStringLen(Text.V.bstrVal)));
      return P;
    }
  }
}

}  // namespace

bool QueryWin32Volumes(std::vector<TVolumeProperties>& Volumes, TComError& Error) {
  Volumes.clear();
  CLSID Clsid;
  // The locator's ProgID is resolved to its class id first. A failure here means the class is not
  // registered.
  HRESULT Hr = CLSIDFromProgID(L"WbemScripting.SWbemLocator", &Clsid);
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }
  TComRef<IDispatch> Locator;
  // Either an in-process or a local-server object is accepted. The reference is requested as
  // IDispatch because every later call is made by name.
  Hr = CoCreateInstance(Clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(Locator.Out()));
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }

  // Connects to the local machine's root\CIMV2 namespace. The user and password are passed as
  // empty strings.
  TBstr Server(L"localhost"), Namespace(L"root\\CIMV2"), User(L""), Password(L"");
  TVariant ServicesVar;
  if (!InvokeByName(Locator.Get(), L"ConnectServer", DISPATCH_METHOD,
                    {StringArg(Server), StringArg(Namespace), StringArg(User), StringArg(Password)}, &ServicesVar.V,
                    Error))
    return false;
  TComRef<IDispatch> Services;
  if (!TakeDispatch(ServicesVar, Services, Error)) return false;

  TBstr Query(L"SELECT * FROM Win32_Volume"), Language(L"WQL");
  // This VARIANT holds no resource, so it needs no clearing.
  VARIANT Flags;
  VariantInit(&Flags);
  Flags.vt = VT_I4;
  Flags.lVal = 32;  // forward-only result
  TVariant SetVar;
  if (!InvokeByName(Services.Get(), L"ExecQuery", DISPATCH_METHOD, {StringArg(Query), StringArg(Language), Flags},
                    &SetVar.V, Error))
    return false;
  TComRef<IDispatch> ObjectSet;
  if (!TakeDispatch(SetVar, ObjectSet, Error)) return false;

  TVariant EnumVar;
  // Both method and property-get are allowed for the enumerator member.
  if (!InvokeByName(ObjectSet.Get(), L"_NewEnum", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &EnumVar.V, Error))
    return false;
  // TakeDispatch is not used here because the enumerator is asked for IEnumVARIANT, not IDispatch.
  if ((EnumVar.V.vt != VT_UNKNOWN && EnumVar.V.vt != VT_DISPATCH) || !EnumVar.V.punkVal) {
    SetSystemError(Error, DISP_E_TYPEMISMATCH);
    return false;
  }
  TComRef<IEnumVARIANT> Enum;
  Hr = EnumVar.V.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(Enum.Out()));
  if (FAILED(Hr)) {
    SetSystemError(Error, Hr);
    return false;
  }

  for (;;) {
    TVariant Item;
    ULONG Fetched = 0;
    // Item is new on each pass, so the previous volume's VARIANT has already been cleared.
    Hr = Enum->Next(1, &Item.V, &Fetched);
    if (FAILED(Hr)) {
      SetSystemError(Error, Hr);
      return false;
    }
    // At the end, Next returns S_FALSE with nothing fetched, which ends the loop without error.
    if (Hr != S_OK || Fetched == 0) break;
    TComRef<IDispatch> Volume;
    if (!TakeDispatch(Item, Volume, Error)) return false;
    TVolumeProperties Props;
    // Properties are read in the order of VolumePropertyNames. One failing read abandons this
    // volume and the rest, but earlier volumes are kept.
    for (int32_t i = 0; i < VolumePropertyCount; ++i) {
      TVariant Value;
      if (!InvokeByName(Volume.Get(), reinterpret_cast<const wchar_t*>(VolumePropertyNames[size_t(i)]),
                        DISPATCH_PROPERTYGET, {}, &Value.V, Error))
        return false;
      Props[size_t(i)] = ToValue(Value.V);
    }
    Volumes.push_back(std::move(Props));
  }
  return true;
}
