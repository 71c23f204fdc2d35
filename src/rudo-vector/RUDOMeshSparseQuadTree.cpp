// The sparse quad tree's build: builder records linked into per-node member
// lists, insertion by quadrant path, splitting of crowded nodes, and the
// pre-order write of the leaf records; its print.
#include <cmath>
#include <unordered_map>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-vector/RUDOMeshPartition.h"

namespace {

using QuadNode = RUDOMeshSparseQuadTreeNode;

// The fits, qx and qy fields describe only the level Place last ran for. A record sits in one
// node's list at a time, through next.
struct QuadPrim {
    uint32_t index = 0;
    JBBox bounds;
    bool fits = false;
    uint32_t qx = 0, qy = 0;
    QuadPrim* next = nullptr;
};

class QuadBuilder {
public:
    QuadBuilder(uint32_t target, float rootSize) : mTarget(target), mRootSize(rootSize) {}

    // Returns the node, newly made when null was passed, so the caller must store the result back
    // in its slot. mDepth follows the recursion, including calls made through Split.
    QuadNode* Insert(uint32_t d, QuadNode* node, QuadPrim* prim) {
        ++mDepth;
        if (mDepth > mMaxDepth) mMaxDepth = mDepth;
        if (!node) {
            node = new QuadNode();
            ++mNodes;
        }
        Place(d, *prim);
        // Without fits the quadrant may be left from an earlier level; it is still 0 or 1 per
        // axis, so the index stays in range.
        QuadNode*& child = node->mChildren[prim->qx + 2 * prim->qy];
        if (prim->fits && child) {
            child = Insert(d + 1, child, prim);
        } else {
            // A fitting primitive whose child does not exist yet waits here; only Split creates
            // children.
            Push(*node, prim);
            if (prim->fits) ++node->mTotalFitting;
            // With a target of 2, the third member triggers a split if at least one fits a
            // quadrant. Straddling members alone never do, since splitting could not move them.
            if (node->mTotalFitting != 0 && node->mTotalMembers > mTarget) Split(d, *node);
        }
        --mDepth;
        return node;
    }

    // The members of a node in list order (after the build: leaf order).
    QuadPrim* Members(QuadNode* node) const {
        auto it = mHeads.find(node);
        return it == mHeads.end() ? nullptr : it->second;
    }

    uint32_t mNodes = 0, mDepth = 0, mMaxDepth = 0;

private:
    // Where the primitive lies at level d: strictly inside one quadrant of
    // the cell that holds its minimum, or not.
    void Place(uint32_t d, QuadPrim& p) const {
        p.fits = false;
        // Refusing to fit here ends the recursion: with no fitting members a node cannot split.
        if (d >= RUDOMeshSparseQuadTree::MAX_DEPTH) return;
        const float s = std::ldexp(mRootSize, -int(d)), h = s * 0.5f;
        // With s = 4 and h = 2, x from 5 to 5.5 becomes 1 to 1.5, the lower half; 5 to 6 touches
        // the middle and fits neither. floor keeps the offset nonnegative for negative coordinates
        // too.
        const float ox = std::floor(p.bounds.mMin.x / s) * s, oy = std::floor(p.bounds.mMin.y / s) * s;
        const float x0 = p.bounds.mMin.x - ox, x1 = p.bounds.mMax.x - ox;
        const float y0 = p.bounds.mMin.y - oy, y1 = p.bounds.mMax.y - oy;
        // Written as a negation so that NaN bounds also count as not fitting.
        if (!(x0 >= 0 && x1 <= s && y0 >= 0 && y1 <= s)) return;
        auto half = [h](float a, float b, uint32_t& q) {
            if (b < h) q = 0;
            else if (a > h) q = 1;
            else return false;
            return true;
        };
        const bool fx = half(x0, x1, p.qx);
        p.fits = fx && half(y0, y1, p.qy);
    }

    void Push(QuadNode& node, QuadPrim* p) {
        QuadPrim*& head = mHeads[&node];
        p->next = head;
        head = p;
        ++node.mTotalMembers;
    }

    void Split(uint32_t d, QuadNode& node) {
        // The list is detached and the counts zeroed first, because Push counts the remaining
        // members again.
        QuadPrim* list = mHeads[&node];
        mHeads[&node] = nullptr;
        node.mTotalMembers = 0;
        node.mTotalFitting = 0;
        while (list) {
            QuadPrim* m = list;
            // Must be read before Insert or Push relinks the record.
            list = list->next;
            Place(d, *m);
            if (m->fits) {
                QuadNode*& child = node.mChildren[m->qx + 2 * m->qy];
                if (!child) ++node.mTotalChildren;
                child = Insert(d + 1, child, m);
            } else {
                Push(node, m);
            }
        }
    }

    uint32_t mTarget;
    float mRootSize;
    std::unordered_map<QuadNode*, QuadPrim*> mHeads;
};

void FreeNodes(QuadNode* node) {
    if (!node) return;
    for (QuadNode* c : node->mChildren) FreeNodes(c);
    delete node;
}

void WriteLeaves(const QuadBuilder& b, QuadNode* node, std::vector<RUDOMeshSparseQuadTreeLeaf>& out) {
    if (!node) return;
    // A node's records run from mFirstMember for mTotalMembers entries, followed by those of its
    // children's subtrees.
    node->mFirstMember = uint32_t(out.size());
    for (QuadPrim* m = b.Members(node); m; m = m->next) out.push_back({m->index, m->bounds});
    for (QuadNode* c : node->mChildren) WriteLeaves(b, c, out);
}

void PrintNode(const QuadNode* node, int indent) {
    jb_printf("%*snode: %d childen, %d members\n", indent, "", int(node->mTotalChildren), int(node->mTotalMembers));
    for (const QuadNode* c : node->mChildren)
        if (c) PrintNode(c, indent + 2);
}

}  // namespace

RUDOMeshSparseQuadTree::~RUDOMeshSparseQuadTree() { FreeNodes(mRoot); }

void RUDOMeshSparseQuadTree::Build(const RUDOMeshPrimReader& reader, uint32_t targetMembers) {
    FreeNodes(mRoot);
    mRoot = nullptr;
    mLeaves.clear();
    const uint32_t n = reader.GetTotalPrims();
    if (n == 0) return;

    // Sized once: the builder's lists point into this vector, so it must neither grow nor go away
    // before WriteLeaves.
    std::vector<QuadPrim> prims(n);
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (uint32_t i = 0; i < n; ++i) {
        RUDOMeshPrim p;
        reader.GetPrim(i, p);  // a primitive that cannot be read counts as its default
        prims[i].index = i;
        prims[i].bounds = RUDOMeshPrimBounds(p);
        const JBBox& b = prims[i].bounds;
        if (i == 0) x0 = b.mMin.x, x1 = b.mMax.x, y0 = b.mMin.y, y1 = b.mMax.y;
        x0 = std::fmin(x0, b.mMin.x), x1 = std::fmax(x1, b.mMax.x);
        y0 = std::fmin(y0, b.mMin.y), y1 = std::fmax(y1, b.mMax.y);
    }
    const float e = std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0));
    // The smallest power of two that covers the larger extent, at least 1: an extent of 5 gives 8.
    // Powers of two keep the halving per level exact.
    float size = 1.0f;
    if (e > 1.0f)
        while (size < e && std::isfinite(size)) size *= 2.0f;
    mRootSize = size;

    QuadBuilder builder(targetMembers, size);
    for (QuadPrim& p : prims) mRoot = builder.Insert(0, mRoot, &p);
    // The member lists live in the builder, so the leaves must be written before it goes out of
    // scope.
    WriteLeaves(builder, mRoot, mLeaves);
    mTotalNodes = builder.mNodes;
    mDepth = builder.mMaxDepth;
}

void RUDOMeshSparseQuadTree::Print() const {
    jb_printf("RUDOMeshSparseQuadTree: %d nodes, depth %d\n", int(mTotalNodes), int(mDepth));
    if (mRoot) PrintNode(mRoot, 0);
}
