// A region quadtree that files objects by position, so that callers find the objects near a point
// or inside a window without scanning all of them.
//
// The tree is the caller's TQuadTreeNode (the root) with everything below it; the manager holds
// the two tuning values that InitialQuadTreeRoot sets (the most objects a node holds before it is
// split, the least width or height a node that may be split has) and does the work.
// Rectangles have the larger Y in Top. The children of a node are 0 lower-left, 1 lower-right,
// 2 upper-right, 3 upper-left.
//
// Every node's nodeObjects holds TQtObject records that the tree owns; the objects they name are
// the caller's. Node lists returned by the queries borrow the tree's nodes; only the deep copies
// made by Copy_TQuadTreeNode_NodeList are the list's own, and Clear_TQuadTreeNodeList frees just
// those.
#pragma once

#include "Math2dLib/M2dTypeDefine.h"
#include "Runtime/OneInstance.h"

#include <cstdint>
#include <unordered_set>

// One object filed in a node: the caller's object, two caller values and its position, a centre
// (AddObject_ByObjCXY) or an extent (AddObject_ByObjMinMax, larger Y in Top).
struct TQtObject {
  void* qtObj;
  int32_t qtDummy1;
  int32_t qtDummy2;
  union {
    TFPoint qtCXY;
    TFRect qtMinMax;
  };
};
using PQtObject = TQtObject*;

// Splitting never goes deeper than this many levels (the root is level 1), whatever the tuning.
inline constexpr int32_t QuadTreeMaxDepth = 48;

class TAbstractM2dQuadTreeManager : public TOneInstance<TAbstractM2dQuadTreeManager> {
protected:
  friend class TOneInstance<TAbstractM2dQuadTreeManager>;
  TAbstractM2dQuadTreeManager() = default;
};

class TM2dQuadTreeManager : public TAbstractM2dQuadTreeManager {
public:
  static TM2dQuadTreeManager* Create() { return CreateInstance<TM2dQuadTreeManager>(); }

  TRunningProgressProc FOnRunningProgress;  // not called
  TOnOutputLogInfoProc FOnOutputLogInfo;    // receives the lines of GetBottomNodesList
  // A node holding more objects than this is split; a node narrower or lower than FMinNodeWidth
  // never is. Shared by every tree built through the one manager: build trees one at a time.
  int32_t FMaxNodeObjectCount = 0;
  double FMinNodeWidth = 0;

  // Zeroes the node, sets its rectangle (normalised to the larger Y in Top, the smaller X in Left)
  // and stores the tuning values. A minimum width that is not a positive finite number would let
  // splitting run on forever: it is refused, with false, and nothing changes.
  LongBool InitialQuadTreeRoot(TQuadTreeNode& aQuadTreeRoot, const TFRect& aMinMax, int32_t aMaxNodeObjCount,
                               double aMinNodeWidth);
  // Zeroes the node and sets its rectangle as given.
  void Initial_TQuadTreeNode(const TFRect& aMinMax, TQuadTreeNode& aQuadTreeNode) const;
  // pNodeChild receives a new block of four children of the rectangle, each with an empty list.
  void NewNodeChilds(PQuadTreeNodes& pNodeChild, const TFRect& parentMinMax) const;

  // Files pObj by its centre in every bottom node whose rectangle holds the point (bounds
  // inclusive); a point outside the root is not filed.
  void AddObject_ByObjCXY(TQuadTreeNode& aQuadTreeRoot, const TFPoint& objCXY, void* pObj, int32_t aQtDummy1,
                          int32_t aQtDummy2) const;
  // Files pObj by its extent in every bottom node it overlaps or touches; filed again in a node
  // that has it, its record's extent widens to the union.
  void AddObject_ByObjMinMax(TQuadTreeNode& aQuadTreeRoot, const TFRect& objMinMax, void* pObj, int32_t aQtDummy1,
                             int32_t aQtDummy2) const;

  // aNodesLst receives (borrowed) every bottom node that holds an object, depth first in child
  // order; true when there is any.
  bool GetBottomNodesList(TQuadTreeNode& aQuadTreeRoot, TList* aNodesLst) const;
  // The same for the bottom nodes that overlap aMinMax (larger Y in Top); false for no list.
  bool Get_TQuadTreeNodeList_IntersectMinMax(TQuadTreeNode& aQuadTreeRoot, const TFRect& aMinMax,
                                             TList* aNodesLst) const;
  // The deepest level (aNode is level 1), the number of bottom nodes and of object records.
  void GetNodeDepthAndNum(const TQuadTreeNode& aNode, int32_t& nodeDepth, int32_t& nodeNum, int32_t& objNum) const;
  bool IsEmpty_TQuadTreeNode(const TQuadTreeNode& aNode) const;

  // Makes toQt a deep copy of frQt's rectangle, records and children; toQt's own records and
  // children are released first, its dummy fields stay. Nothing happens when the two are the same
  // node or one lies inside the other's tree.
  void Copy_TQuadTreeNode(const TQuadTreeNode& frQt, TQuadTreeNode& toQt) const;
  // Appends a deep copy of every node of frNodeLst to toNodeLst; the copies belong to toNodeLst.
  void Copy_TQuadTreeNode_NodeList(const TList* frNodeLst, TList* toNodeLst);

  // Frees every record once, then the list; qtObjLst becomes null. The size argument is unused.
  void Release_TQtObjectList(TList*& qtObjLst, int32_t aDoFreeMemoryBytes) const;
  // Release the node's records and, recursively, its children; rectangle and dummies stay.
  void Clear_TQuadTreeNode(TQuadTreeNode& aNode) const;
  void Release_TQuadTreeNode(TQuadTreeNode& aNode) const;
  void ReleaseQuadTreeRoot(TQuadTreeNode& aQuadTreeRoot) const;
  // Clears the four children and frees their block; pNodes becomes null.
  void Release_PQuadTreeNodes(PQuadTreeNodes& pNodes) const;
  // Frees the nodes of the list that Copy_TQuadTreeNode_NodeList made, forgets the borrowed ones,
  // and empties the list.
  void Clear_TQuadTreeNodeList(TList* aNodesLst);

protected:
  friend class TOneInstance<TAbstractM2dQuadTreeManager>;
  TM2dQuadTreeManager() = default;
  void Init() override;

private:
  // The heap nodes handed out by Copy_TQuadTreeNode_NodeList and not yet freed.
  std::unordered_set<const TQuadTreeNode*> FOwnedNodes;
};

// The process's one quadtree manager, from the module's start step to its stop step.
extern TM2dQuadTreeManager* M2dQuadTreeManager;

void StartM2dQuadTreeManage();
void StopM2dQuadTreeManage();
