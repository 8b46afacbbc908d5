// The one-instance discipline of every manager class.
//
// A manager hierarchy has one object at most. Construction through Create() returns the
// remembered object if there is one and counts a reference (8 bits, as the managers store it);
// the construction body, Init(), runs again on it. Free() releases one reference; the last one
// destroys the object, and with it everything the manager owns. A derived manager shares its
// root's instance and count: TWinFileManager::Create() and TWinRegistryManager::Create()
// yield the same object.
//
// Differences from a naive reading of the discipline, on purpose:
//  - owned things are released only when the last reference goes, so a surviving reference never
//    holds freed lists;
//  - the C++ constructor creates owned resources once; Init() only sets defaults and refreshes,
//    so running it again leaks nothing and invalidates nothing;
//  - the count cannot wrap: a construction beyond 255 references raises EInvalidOperation.
#pragma once

#include "Runtime/SysExcept.h"
#include "Runtime/SysTypes.h"

#include <typeinfo>

// The developer tooling's list of module names: every manager constructor adds its module's
// name, once. Nothing in the system reads it beyond diagnostics and tests.
void AddModuleName(const String& UnitFileName);
bool HasModuleName(const String& UnitFileName);
int32_t ModuleNameCount();

template <class Root>
class TOneInstance {
public:
  static constexpr uint8_t MaxRefCount = 255;

  TOneInstance(const TOneInstance&) = delete;
  TOneInstance& operator=(const TOneInstance&) = delete;

  // The number of references held on the instance (0 when there is none).
  static uint8_t RefCount() { return FRefCount; }
  static Root* Instance() { return FInstance; }

  // Releases one reference; the last one destroys the object (see also FreeAndNil).
  void Free() {
    BeforeRelease();
    if (--FRefCount == 0) {
      FInstance = nullptr;
      delete this;
    }
  }

  const String& UnitFileName() const { return FUnitFileName; }

protected:
  TOneInstance() = default;
  virtual ~TOneInstance() = default;

  // The construction body. Each class's Init calls its base's first.
  virtual void Init() {}
  // Runs at every release, before the count goes down.
  virtual void BeforeRelease() {}

  // Stores the module's name in FUnitFileName and hands it to the module-name list.
  void SetUnitFileName(const String& Name) {
    FUnitFileName = Name;
    AddModuleName(Name);
  }

  // Create() of a class T of this hierarchy: T's own Create forwards here.
  template <class T>
  static T* CreateInstance() {
    if (FInstance) {
      T* Existing = dynamic_cast<T*>(FInstance);
      if (!Existing)
        throw EInvalidOperation(u"The one instance of this manager is of another class than the one asked for");
      if (FRefCount == MaxRefCount)
        throw EInvalidOperation(u"Too many references to one manager instance (255 at most)");
      ++FRefCount;
      try {
        Existing->Init();
      } catch (...) {
        --FRefCount;  // the caller got no reference
        throw;
      }
      return Existing;
    }
    T* Obj = new T();
    FInstance = Obj;
    FRefCount = 1;
    try {
      Obj->Init();
    } catch (...) {
      FInstance = nullptr;
      FRefCount = 0;
      delete Obj;
      throw;
    }
    return Obj;
  }

  String FUnitFileName;

private:
  static inline Root* FInstance = nullptr;
  static inline uint8_t FRefCount = 0;
};

// Releases the reference held in Ref, if any, and clears it: how a module's shut-down step
// frees its manager and resets its global.
template <class T>
void FreeAndNil(T*& Ref) {
  if (T* Obj = Ref) {
    Ref = nullptr;
    Obj->Free();
  }
}
