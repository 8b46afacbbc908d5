/*
 * Builds and queries a region quadtree whose nodes file records of caller objects, either by
 * centre point or by extent. Insertion runs through TFiler: Insert walks down the children that
 * accept a record, and File stores a heap copy in a node. Once a node that may still split holds
 * more than FMaxNodeObjectCount records, Split takes four children from NewNodeChilds and refiles
 * every record into each child that accepts it. The queries, the copies and the release functions
 * all recurse over the same four-child blocks. InitialQuadTreeRoot must set the manager's tuning
 * values before any insertion, and Copy_TQuadTreeNode_NodeList registers its heap nodes in
 * FOwnedNodes so that Clear_TQuadTreeNodeList can tell them apart from borrowed ones.
 */
#include "Math2dLib/M2dQuadTreeManage.h"

#include "Runtime/SysFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>

TM2dQuadTreeManager* M2dQuadTreeManager = nullptr;

namespace {

// Bounds inclusive, larger Y in Top (the queryer's InSideTFRect).
inline bool Holds(const TFRect& R, const TFPoint& P) {
  return R.Left <= P.X && P.X <= R.Right && R.Bottom <= P.Y && P.Y <= R.Top;
}

// Overlap or touch, tolerance 0, larger Y in Top (the queryer's IntersectedOrInSide_TFRect).
inline bool Meets(const TFRect& A, const TFRect& B) {
  return std::max(A.Left, B.Left) <= std::min(A.Right, B.Right) &&
         std::max(A.Bottom, B.Bottom) <= std::min(A.Top, B.Top);
}

// Takes left, bottom, right, top in that order, which is not the field order, so callers pass the
// smaller Y second.
TFRect Rect(double L, double B, double R, double T) {
  TFRect Res;
  Res.Left = L;
  Res.Top = T;
  Res.Right = R;
  Res.Bottom = B;
  return Res;
}

PQtObject NewRecord(const TQtObject& Rec) { return new TQtObject(Rec); }

// Deletes each record in the list, then the list, and nulls the pointer, so a second call on the
// same pointer does nothing; a null list is left alone.
void FreeRecords(TList*& Lst) {
  if (!Lst) return;
  for (int32_t i = 0; i < Lst->Count(); ++i) delete static_cast<PQtObject>(Lst->Items(i));
  delete Lst;
  Lst = nullptr;
}

bool HasObjects(const TQuadTreeNode& N) { return N.nodeObjects && N.nodeObjects->Count() > 0; }

// Does Node lie in the tree below (or at) Root?
bool InTree(const TQuadTreeNode& Root, const TQuadTreeNode* Node) {
  // A node counts as inside its own tree, so the same node passed on both sides answers true.
  if (&Root == Node) return true;
  if (!Root.nodeChilds) return false;
  for (const TQuadTreeNode& C : *Root.nodeChilds)
    if (InTree(C, Node)) return true;
  return false;
}

}  // namespace

// ---- insertion ----------------------------------------------------------------------------------
// A record is filed into a node by one rule (its point inside, or its extent meeting the node)
// and the same rule decides, from the children down, which branches an insertion visits: a child
// lies inside its parent, so a branch whose top node fails the rule holds no node that passes it.

namespace {

// Carries the manager, for its tuning values and NewNodeChilds, and the filing rule chosen once
// per insertion: ByExtent reads qtMinMax, otherwise qtCXY is read, these being the two members of
// the record's union.
struct TFiler {
  const TM2dQuadTreeManager& M;
  bool ByExtent;

  bool Accepts(const TQuadTreeNode& N, const TQtObject& Rec) const {
    return ByExtent ? Meets(Rec.qtMinMax, N.nodeMinMax) : Holds(N.nodeMinMax, Rec.qtCXY);
  }

  // Records Rec in N when N accepts it (an extent already in N widens its record instead).
  void File(TQuadTreeNode& N, const TQtObject& Rec) const {
    if (!Accepts(N, Rec)) return;
    if (!N.nodeObjects) N.nodeObjects = new TList;
    if (ByExtent) {
      // A repeat of the same qtObj in this node is merged, not duplicated: an extent (0,0)-(2,2)
      // already held and a new (1,1)-(5,3) leave one record of (0,0)-(5,3). Centre records get no
      // such check, so a point filed twice is held twice.
      for (int32_t i = 0; i < N.nodeObjects->Count(); ++i) {
        auto Have = static_cast<PQtObject>(N.nodeObjects->Items(i));
        if (Have->qtObj == Rec.qtObj) {
          TFRect& R = Have->qtMinMax;
          R = Rect(std::min(R.Left, Rec.qtMinMax.Left), std::min(R.Bottom, Rec.qtMinMax.Bottom),
                   std::max(R.Right, Rec.qtMinMax.Right), std::max(R.Top, Rec.qtMinMax.Top));
          return;
        }
      }
      N.nodeIntDummy = 1;
    }
    // The node owns a heap copy, because Rec may be a stack value or a record that Split is about
    // to free.
    N.nodeObjects->Add(NewRecord(Rec));
  }

  // Example: with a root 100 wide and FMinNodeWidth 30, the root and its 50-wide children may
  // split, but the 25-wide grandchildren may not, and from then on they keep every record they
  // accept, however many.
  bool MaySplit(const TQuadTreeNode& N, int32_t Depth) const {
    const double W = std::fabs(N.nodeMinMax.Right - N.nodeMinMax.Left);
    const double H = std::fabs(N.nodeMinMax.Top - N.nodeMinMax.Bottom);
    return Depth < QuadTreeMaxDepth && W >= M.FMinNodeWidth && H >= M.FMinNodeWidth;
  }

  void Split(TQuadTreeNode& N) const {
    // The children come with empty lists, so File adds to them directly; a record on a shared
    // edge, or an extent spanning several quarters, goes into each child it meets.
    M.NewNodeChilds(N.nodeChilds, N.nodeMinMax);
    for (int32_t i = 0; i < N.nodeObjects->Count(); ++i) {
      const TQtObject& Rec = *static_cast<PQtObject>(N.nodeObjects->Items(i));
      for (TQuadTreeNode& C : *N.nodeChilds) File(C, Rec);
    }
    // Afterwards the split node holds no records, only its children do, and the bottom-node
    // queries rely on this.
    FreeRecords(N.nodeObjects);
  }

  void Insert(TQuadTreeNode& N, const TQtObject& Rec, int32_t Depth) const {
    // A node gets children only from a split, which this test allowed, so nodes with children take
    // this branch and the record goes down to them; Depth counts from 1 at the root.
    if (MaySplit(N, Depth)) {
      if (N.nodeChilds) {
        for (TQuadTreeNode& C : *N.nodeChilds)
          if (Accepts(C, Rec)) Insert(C, Rec, Depth + 1);
        return;
      }
      File(N, Rec);
      // Example: with FMaxNodeObjectCount 4, the fifth record accepted by a bottom node triggers
      // the split. The children are not checked for size here, so a child that receives all five
      // keeps them until the next insertion that reaches it.
      if (N.nodeObjects && N.nodeObjects->Count() > M.FMaxNodeObjectCount) Split(N);
    } else {
      // Past the depth or width limit the node only collects records.
      File(N, Rec);
    }
  }
};

}  // namespace

void TM2dQuadTreeManager::Init() {
  TAbstractM2dQuadTreeManager::Init();
  SetUnitFileName(u"M2dQuadTreeManage");
}

LongBool TM2dQuadTreeManager::InitialQuadTreeRoot(TQuadTreeNode& aQuadTreeRoot, const TFRect& aMinMax,
                                                  int32_t aMaxNodeObjCount, double aMinNodeWidth) {
  // !(x > 0) also catches NaN, which compares false, and isinf catches +infinity; on refusal the
  // root and the stored tuning stay as they were.
  if (!(aMinNodeWidth > 0) || std::isinf(aMinNodeWidth)) return false;
  // Example: given Left 10, Right 0, Top 0 and Bottom 5, the root gets Left 0, Right 10, Bottom 0
  // and Top 5.
  Initial_TQuadTreeNode(Rect(std::min(aMinMax.Left, aMinMax.Right), std::min(aMinMax.Top, aMinMax.Bottom),
                             std::max(aMinMax.Left, aMinMax.Right), std::max(aMinMax.Top, aMinMax.Bottom)),
                        aQuadTreeRoot);
  FMaxNodeObjectCount = aMaxNodeObjCount;
  FMinNodeWidth = aMinNodeWidth;
  return true;
}

void TM2dQuadTreeManager::Initial_TQuadTreeNode(const TFRect& aMinMax, TQuadTreeNode& aQuadTreeNode) const {
  // Resets every field, the list and child pointers included, without freeing them, so a node
  // already holding a tree must be released first.
  aQuadTreeNode = TQuadTreeNode{};
  aQuadTreeNode.nodeMinMax = aMinMax;
}

void TM2dQuadTreeManager::NewNodeChilds(PQuadTreeNodes& pNodeChild, const TFRect& parentMinMax) const {
  const double L = parentMinMax.Left, B = parentMinMax.Bottom, R = parentMinMax.Right, T = parentMinMax.Top;
  // Example: the parent (0,0)-(10,6) gives a=5, b=3 and the children (0,0)-(5,3), (5,0)-(10,3),
  // (5,3)-(10,6), (0,3)-(5,6); the children share edges, so under the inclusive test a point on
  // x=5 is held on both sides.
  const double a = std::fabs(R - L) / 2, b = std::fabs(T - B) / 2;
  pNodeChild = new TQuadTreeNodes{};
  TQuadTreeNodes& C = *pNodeChild;
  C[0].nodeMinMax = Rect(L, B, L + a, B + b);
  C[1].nodeMinMax = Rect(L + a, B, R, B + b);
  C[2].nodeMinMax = Rect(L + a, B + b, R, T);
  C[3].nodeMinMax = Rect(L, B + b, L + a, T);
  for (TQuadTreeNode& N : C) N.nodeObjects = new TList;
}

void TM2dQuadTreeManager::AddObject_ByObjCXY(TQuadTreeNode& aQuadTreeRoot, const TFPoint& objCXY, void* pObj,
                                             int32_t aQtDummy1, int32_t aQtDummy2) const {
  TQtObject Rec{};
  Rec.qtObj = pObj;
  Rec.qtDummy1 = aQtDummy1;
  Rec.qtDummy2 = aQtDummy2;
  Rec.qtCXY = objCXY;
  // Insertion starts at depth 1, the root's level.
  TFiler{*this, false}.Insert(aQuadTreeRoot, Rec, 1);
}

void TM2dQuadTreeManager::AddObject_ByObjMinMax(TQuadTreeNode& aQuadTreeRoot, const TFRect& objMinMax, void* pObj,
                                                int32_t aQtDummy1, int32_t aQtDummy2) const {
  TQtObject Rec{};
  Rec.qtObj = pObj;
  Rec.qtDummy1 = aQtDummy1;
  Rec.qtDummy2 = aQtDummy2;
  Rec.qtMinMax = objMinMax;
  TFiler{*this, true}.Insert(aQuadTreeRoot, Rec, 1);
}

// ---- queries ------------------------------------------------------------------------------------

namespace {

void CollectBottom(TQuadTreeNode& N, TList& Lst, const TFRect* Window) {
  // With a window, a whole subtree is skipped as soon as its top node misses the window, since
  // children lie inside their parent.
  if (Window && !Meets(N.nodeMinMax, *Window)) return;
  if (!N.nodeChilds) {
    // Only childless nodes are listed: a node emptied by Split has children and is passed over,
    // and bottom nodes without records are left out.
    if (HasObjects(N)) Lst.Add(&N);
    return;
  }
  for (TQuadTreeNode& C : *N.nodeChilds) CollectBottom(C, Lst, Window);
}

void DepthAndNum(const TQuadTreeNode& N, int32_t Level, int32_t& Depth, int32_t& Nodes, int32_t& Objs) {
  Depth = std::max(Depth, Level);
  // Records are counted in every node visited, so any records held above the bottom count as well.
  if (N.nodeObjects) Objs += N.nodeObjects->Count();
  if (!N.nodeChilds) {
    // Nodes counts bottom nodes only: a root split once gives Depth 2 and Nodes 4.
    ++Nodes;
    return;
  }
  for (const TQuadTreeNode& C : *N.nodeChilds) DepthAndNum(C, Level + 1, Depth, Nodes, Objs);
}

}  // namespace

bool TM2dQuadTreeManager::GetBottomNodesList(TQuadTreeNode& aQuadTreeRoot, TList* aNodesLst) const {
  if (!aNodesLst) return false;
  aNodesLst->Clear();
  if (FOnOutputLogInfo) FOnOutputLogInfo(Format(u"*** %s [ %s ]", {String(u"Set"), String(u"QuadTree Node List")}));
  CollectBottom(aQuadTreeRoot, *aNodesLst, nullptr);
  if (FOnOutputLogInfo) {
    FOnOutputLogInfo(Format(u"    NodeNum = %d", {aNodesLst->Count()}));
    FOnOutputLogInfo(u"  ");
  }
  // True only when at least one bottom node holding records was found.
  return aNodesLst->Count() > 0;
}

bool TM2dQuadTreeManager::Get_TQuadTreeNodeList_IntersectMinMax(TQuadTreeNode& aQuadTreeRoot, const TFRect& aMinMax,
                                                                TList* aNodesLst) const {
  if (!aNodesLst) return false;
  aNodesLst->Clear();
  CollectBottom(aQuadTreeRoot, *aNodesLst, &aMinMax);
  return aNodesLst->Count() > 0;
}

void TM2dQuadTreeManager::GetNodeDepthAndNum(const TQuadTreeNode& aNode, int32_t& nodeDepth, int32_t& nodeNum,
                                             int32_t& objNum) const {
  // The outputs are zeroed first, since DepthAndNum only raises Depth and adds to the counts.
  nodeDepth = nodeNum = objNum = 0;
  DepthAndNum(aNode, 1, nodeDepth, nodeNum, objNum);
}

bool TM2dQuadTreeManager::IsEmpty_TQuadTreeNode(const TQuadTreeNode& aNode) const {
  if (HasObjects(aNode)) return false;
  if (!aNode.nodeChilds) return true;
  for (const TQuadTreeNode& C : *aNode.nodeChilds)
    if (!IsEmpty_TQuadTreeNode(C)) return false;
  return true;
}

// ---- copying and release ------------------------------------------------------------------------

namespace {

void CopyInto(const TM2dQuadTreeManager& M, const TQuadTreeNode& Fr, TQuadTreeNode& To) {
  // To's old records and children are released first; its dummy fields are not touched.
  M.Clear_TQuadTreeNode(To);
  To.nodeMinMax = Fr.nodeMinMax;
  // If the source's list is empty, the target's list stays null.
  if (HasObjects(Fr)) {
    To.nodeObjects = new TList;
    To.nodeObjects->SetCapacity(Fr.nodeObjects->Count());
    for (int32_t i = 0; i < Fr.nodeObjects->Count(); ++i)
      To.nodeObjects->Add(NewRecord(*static_cast<PQtObject>(Fr.nodeObjects->Items(i))));
  }
  if (Fr.nodeChilds) {
    To.nodeChilds = new TQuadTreeNodes{};
    for (int32_t c = 0; c < 4; ++c) CopyInto(M, (*Fr.nodeChilds)[c], (*To.nodeChilds)[c]);
  }
}

}  // namespace

void TM2dQuadTreeManager::Copy_TQuadTreeNode(const TQuadTreeNode& frQt, TQuadTreeNode& toQt) const {
  // Clearing a target that holds the source, or writing into the source while reading it, would
  // destroy what is being copied.
  if (InTree(frQt, &toQt) || InTree(toQt, &frQt)) return;
  CopyInto(*this, frQt, toQt);
}

void TM2dQuadTreeManager::Copy_TQuadTreeNode_NodeList(const TList* frNodeLst, TList* toNodeLst) {
  if (!frNodeLst || !toNodeLst || frNodeLst == toNodeLst) return;
  const int32_t Count = frNodeLst->Count();
  for (int32_t i = 0; i < Count; ++i) {
    auto Fr = static_cast<const TQuadTreeNode*>(frNodeLst->Items(i));
    if (!Fr) continue;
    auto To = new TQuadTreeNode{};
    CopyInto(*this, *Fr, *To);
    // Registering the copy lets Clear_TQuadTreeNodeList free it later while it leaves borrowed
    // query nodes alone.
    FOwnedNodes.insert(To);
    toNodeLst->Add(To);
  }
}

void TM2dQuadTreeManager::Release_TQtObjectList(TList*& qtObjLst, int32_t) const { FreeRecords(qtObjLst); }

void TM2dQuadTreeManager::Clear_TQuadTreeNode(TQuadTreeNode& aNode) const {
  FreeRecords(aNode.nodeObjects);
  // Children are cleared recursively through Release_PQuadTreeNodes, which calls back here for
  // each child.
  Release_PQuadTreeNodes(aNode.nodeChilds);
}

void TM2dQuadTreeManager::Release_TQuadTreeNode(TQuadTreeNode& aNode) const { Clear_TQuadTreeNode(aNode); }

void TM2dQuadTreeManager::ReleaseQuadTreeRoot(TQuadTreeNode& aQuadTreeRoot) const { Clear_TQuadTreeNode(aQuadTreeRoot); }

void TM2dQuadTreeManager::Release_PQuadTreeNodes(PQuadTreeNodes& pNodes) const {
  if (!pNodes) return;
  for (TQuadTreeNode& C : *pNodes) Clear_TQuadTreeNode(C);
  delete pNodes;
  pNodes = nullptr;
}

void TM2dQuadTreeManager::Clear_TQuadTreeNodeList(TList* aNodesLst) {
  if (!aNodesLst) return;
  for (int32_t i = 0; i < aNodesLst->Count(); ++i) {
    auto N = static_cast<TQuadTreeNode*>(aNodesLst->Items(i));
    // erase returns 1 only for a node that is still registered, so a borrowed node is left alone
    // and a node listed twice is freed only once.
    if (N && FOwnedNodes.erase(N)) {
      Clear_TQuadTreeNode(*N);
      delete N;
    }
  }
  // Borrowed entries are dropped from the list as well.
  aNodesLst->Clear();
}

// ---- start-up -----------------------------------------------------------------------------------

void StartM2dQuadTreeManage() { M2dQuadTreeManager = TM2dQuadTreeManager::Create(); }

// Frees the manager and nulls the global; StartM2dQuadTreeManage must run again before any further
// use.
void StopM2dQuadTreeManage() { FreeAndNil(M2dQuadTreeManager); }
