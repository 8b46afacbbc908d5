/*
 * Tests TOneInstance, where Create returns one shared object and raises a reference count, running
 * Init again on every call, while Free lowers the count and the object is destroyed at zero. A
 * derived class shares its base's instance and count, and asking for it while a base-only instance
 * is alive raises. LiveObjects counts constructions minus destructions, which shows when the
 * object is really gone.
 */
#include "Runtime/Classes.h"
#include "Runtime/OneInstance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small manager pair shaped like the registry / file manager pair: the derived class shares
// its base's one instance and reference count.
int LiveObjects = 0;

// Init records a module name and counts its runs, which shows how many times Create reached the
// object.
class TTestBaseManager : public TOneInstance<TTestBaseManager> {
public:
  static TTestBaseManager* Create() { return CreateInstance<TTestBaseManager>(); }
  int InitRuns = 0;

protected:
  // Lets the template reach the protected constructor and destructor.
  friend class TOneInstance<TTestBaseManager>;
  TTestBaseManager() { ++LiveObjects; }
  ~TTestBaseManager() override { --LiveObjects; }
  void Init() override {
    SetUnitFileName(u"TestBaseManage");
    ++InitRuns;
  }
};

class TTestDerivedManager : public TTestBaseManager {
public:
  static TTestDerivedManager* Create() { return CreateInstance<TTestDerivedManager>(); }
  TList* Owned() const { return FOwned.get(); }
  bool StopFlag = false;
  int Releases = 0;

protected:
  friend class TOneInstance<TTestBaseManager>;
  // FOwned is made in the constructor, so it exists once; Init only clears it and refills it.
  TTestDerivedManager() : FOwned(std::make_unique<TList>()) {}
  void Init() override {
    TTestBaseManager::Init();
    SetUnitFileName(u"TestDerivedManage");
    StopFlag = false;
    FOwned->Clear();
    // After each Init the list holds just the object itself, so a count of 1 shows that repeated
    // Creates did not pile up entries.
    FOwned->Add(this);
  }
  // The test expects StopFlag right after a Free that still leaves two references.
  void BeforeRelease() override {
    StopFlag = true;
    ++Releases;
  }

private:
  std::unique_ptr<TList> FOwned;  // created once, whatever the number of constructions
};

// Init throws while the shared flag Fail is set, which makes Create raise.
class TFailingManager : public TOneInstance<TFailingManager> {
public:
  static TFailingManager* Create() { return CreateInstance<TFailingManager>(); }
  static inline bool Fail = false;

protected:
  friend class TOneInstance<TFailingManager>;
  TFailingManager() { ++LiveObjects; }
  ~TFailingManager() override { --LiveObjects; }
  void Init() override {
    if (Fail) throw EInvalidOperation(u"refused");
  }
};

}  // namespace

TEST(OneInstance, SecondConstructionSharesTheObjectAndItsCount) {
  TTestDerivedManager* A = TTestDerivedManager::Create();
  TList* List = A->Owned();
  EXPECT_EQ(TTestBaseManager::RefCount(), 1);
  // Asking for the base class returns the derived object that already exists.
  TTestBaseManager* B = TTestBaseManager::Create();  // the base asks for the same object
  TTestDerivedManager* C = TTestDerivedManager::Create();
  EXPECT_EQ(static_cast<TTestBaseManager*>(A), B);
  EXPECT_EQ(A, C);
  EXPECT_EQ(TTestBaseManager::RefCount(), 3);
  EXPECT_EQ(A->InitRuns, 3);        // the construction body ran again each time
  EXPECT_EQ(A->Owned(), List);      // ... without replacing what the object owns
  EXPECT_EQ(List->Count(), 1);

  C->Free();
  EXPECT_EQ(TTestBaseManager::RefCount(), 2);
  EXPECT_TRUE(A->StopFlag);
  EXPECT_EQ(List->Count(), 1);      // the survivor's lists are intact
  B->Free();
  // One reference is still held, so the object is still alive.
  EXPECT_EQ(LiveObjects, 1);
  // Dropping the last reference destroys the object and clears A; Instance then returns nil until
  // the next Create.
  FreeAndNil(A);
  EXPECT_EQ(A, nullptr);
  EXPECT_EQ(LiveObjects, 0);
  EXPECT_EQ(TTestBaseManager::RefCount(), 0);
  EXPECT_EQ(TTestBaseManager::Instance(), nullptr);

  TTestDerivedManager* Fresh = TTestDerivedManager::Create();  // a new life after the last release
  EXPECT_EQ(TTestBaseManager::RefCount(), 1);
  EXPECT_EQ(Fresh->InitRuns, 1);
  Fresh->Free();
}

TEST(OneInstance, CountCannotWrap) {
  TTestDerivedManager* M = TTestDerivedManager::Create();
  // 255 Creates in all; the next one raises and leaves the count at 255.
  for (int i = 1; i < 255; ++i) TTestDerivedManager::Create();
  EXPECT_EQ(TTestBaseManager::RefCount(), 255);
  EXPECT_THROW(TTestDerivedManager::Create(), EInvalidOperation);
  EXPECT_EQ(TTestBaseManager::RefCount(), 255);
  for (int i = 0; i < 255; ++i) M->Free();
  EXPECT_EQ(LiveObjects, 0);
}

TEST(OneInstance, AskingForADerivedClassOfABaseInstanceRaises) {
  TTestBaseManager* Base = TTestBaseManager::Create();
  // The live instance is of the base type only, so asking for the derived class raises and leaves
  // the count unchanged.
  EXPECT_THROW(TTestDerivedManager::Create(), EInvalidOperation);
  EXPECT_EQ(TTestBaseManager::RefCount(), 1);
  Base->Free();
  EXPECT_EQ(LiveObjects, 0);
}

TEST(OneInstance, FailedConstructionLeavesNoReference) {
  TFailingManager::Fail = true;
  EXPECT_THROW(TFailingManager::Create(), EInvalidOperation);
  EXPECT_EQ(TFailingManager::RefCount(), 0);
  EXPECT_EQ(LiveObjects, 0);
  TFailingManager::Fail = false;
  TFailingManager* M = TFailingManager::Create();
  TFailingManager::Fail = true;
  // A failing Init on an existing instance keeps its count at 1 and does not destroy it.
  EXPECT_THROW(TFailingManager::Create(), EInvalidOperation);
  EXPECT_EQ(TFailingManager::RefCount(), 1);
  TFailingManager::Fail = false;
  M->Free();
  EXPECT_EQ(LiveObjects, 0);
}

TEST(OneInstance, ModuleNamesAreListedOnce) {
  int32_t Before = ModuleNameCount();
  TTestDerivedManager* M = TTestDerivedManager::Create();
  TTestDerivedManager::Create();
  EXPECT_EQ(M->UnitFileName(), u"TestDerivedManage");
  EXPECT_TRUE(HasModuleName(u"TestBaseManage"));
  EXPECT_TRUE(HasModuleName(u"TestDerivedManage"));
  // Adding a name that is already listed does not add it again; the bound is Before + 2 because
  // earlier tests may have listed the names already.
  AddModuleName(u"TestDerivedManage");
  EXPECT_LE(ModuleNameCount(), Before + 2);
  EXPECT_FALSE(HasModuleName(u"NeverSeen"));
  // One Free for each of the two Creates.
  M->Free();
  M->Free();
}
