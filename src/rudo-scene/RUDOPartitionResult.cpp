/*
 * Collects query hits into one of two arrays, turns a chosen property of each into an unsigned
 * key, orders the records by it and hands the hulls to Lua. A pass of sorting copies records from
 * one array to the other, so mMain tells which holds the live ones, and mCount how many of its
 * slots are in use. The order of calls is Reset, pushes, TransformResults if wanted, GenerateKeys,
 * then Sort, since keys are computed from the locations as they stand. The pool at the end owns
 * the buffers it lends and takes them back through handles.
 */
#include "rudo-scene/RUDOPartitionResult.h"

#include "rudo-lua/RUDOLuaState.h"
#include "rudo-scene/RUDOPartitionHull.h"

extern "C" {
#include <lua.h>
}

// --- the radix sort -----------------------------------------------------------------------

RUDOPartitionResult* RUDOPartitionRadixSort(RUDOPartitionResult* src, RUDOPartitionResult* dst, uint32_t n) {
    // Besides saving work, this guards the reads of src[0] below, as an empty buffer may have no
    // storage at all.
    if (n == 0) return src;
    // 32-bit counters: a result set may hold any number of records.
    uint32_t histograms[4][256] = {};
    // One read pass fills all four histograms, which stay valid because later passes only reorder
    // records. It also notes whether any key is smaller than the one before; equal neighbours do
    // not count, so input already in order is returned untouched.
    bool descent = false;
    uint32_t previous = src[0].mKey;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t key = src[i].mKey;
        if (key < previous) descent = true;
        previous = key;
        ++histograms[0][key & 0xFF];
        ++histograms[1][(key >> 8) & 0xFF];
        ++histograms[2][(key >> 16) & 0xFF];
        ++histograms[3][key >> 24];
    }
    if (!descent) return src;
    bool skip[4];
    for (int b = 0; b < 4; ++b) {
        // When every record shares record 0's value in this byte, the pass would change nothing.
        // This must be tested before the loop below overwrites the counts.
        skip[b] = histograms[b][(src[0].mKey >> (8 * b)) & 0xFF] == n;
        uint32_t sum = 0;
        // Counts become start offsets: keys 3, 1, 2 give one record each at values 1, 2 and 3,
        // hence offsets 0, 1 and 2.
        for (uint32_t& count : histograms[b]) {
            uint32_t c = count;
            count = sum;
            sum += c;
        }
    }
    RUDOPartitionResult* from = src;
    RUDOPartitionResult* to = dst;
    for (int b = 0; b < 4; ++b) {
        if (skip[b]) continue;
        uint32_t* offsets = histograms[b];
        int shift = 8 * b;
        // Walking forward and advancing the offset after each write keeps records with equal bytes
        // in their earlier order, on which the later, more significant passes depend.
        for (uint32_t i = 0; i < n; ++i) to[offsets[(from[i].mKey >> shift) & 0xFF]++] = from[i];
        RUDOPartitionResult* t = from;
        from = to;
        to = t;
    }
    // After the last swap this names the array written last: dst after an odd number of passes,
    // src after an even one.
    return from;
}

// --- the buffer ---------------------------------------------------------------------------

void RUDOPartitionResultBuffer::Reset() {
    // The vectors' sizes are room, not record counts, so they are never shrunk here and old
    // records stay behind as unused slots.
    if (mArrays[0].size() < CHUNK) mArrays[0].resize(CHUNK);
    mMain = 0;
    mCount = 0;
}

void RUDOPartitionResultBuffer::Reserve(size_t more) {
    std::vector<RUDOPartitionResult>& main = mArrays[mMain];
    size_t need = mCount + more;
    if (need <= main.size()) return;
    // For 1000 needed records, 62 more are added and 1062 rounds up to 1536, three chunks.
    size_t room = RoundUp(need + need / 16);
    std::vector<RUDOPartitionResult> grown;
    // Reserving first lets the assign and the resize share one allocation, and only the live
    // records are copied. The swap then replaces the storage, so pointers taken from GetResults
    // before are stale.
    grown.reserve(room);
    grown.assign(main.begin(), main.begin() + mCount);
    grown.resize(room);
    main.swap(grown);
}

void RUDOPartitionResultBuffer::PushResult(RUDOPartitionHull* hull, uint32_t key, uint32_t subPrimID, int32_t priority,
                                           const JBMetaVec3D<float>& loc, const JBBox& box) {
    std::vector<RUDOPartitionResult>& main = mArrays[mMain];
    if (mCount + 1 > main.size()) main.resize(RoundUp(mCount + 1));
    RUDOPartitionResult& r = main[mCount++];
    r.mKey = key;
    r.mHull = hull;
    r.mSubPrimID = subPrimID;
    r.mPriority = priority;
    r.mLoc = loc;
    r.mBox = box;
}

// Descending order is made by negating the value before it becomes a key, so the sort itself
// always ascends and ties keep their push order. For x of 1 and 2 the negated keys are 0x407FFFFF
// and 0x3FFFFFFF, which puts 2 first.
void RUDOPartitionResultBuffer::GenerateKeys(uint32_t mode, float sx, float sy, float sz, float sp) {
    float s = (mode & SORT_FLAG_DESCENDING) ? -1.0f : 1.0f;
    RUDOPartitionResult* r = GetResults();
    switch (mode & SORT_MODE_MASK) {
        case SORT_DIST_SQUARED_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) {
                float x = r[i].mLoc.x, y = r[i].mLoc.y, z = r[i].mLoc.z;
                float d = ((y * y - sy * sy) + (x * x - sx * sx)) + (z * z - sz * sz);
                r[i].mKey = RUDOSortableFloatKey(s * d);
            }
            break;
        case SORT_KEY_ASCENDING:
            if (s < 0.0f)
                for (uint32_t i = 0; i < mCount; ++i) r[i].mKey = 0u - r[i].mKey;
            break;
        case SORT_PRIORITY_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) {
                uint32_t p = static_cast<uint32_t>(r[i].mPriority);
                if (s < 0.0f) p = 0u - p;
                // Flipping the sign bit makes signed values order as unsigned ones: -1 becomes
                // 0x7FFFFFFF and 0 becomes 0x80000000.
                r[i].mKey = p ^ 0x80000000u;
            }
            break;
        case SORT_X_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) r[i].mKey = RUDOSortableFloatKey(s * r[i].mLoc.x);
            break;
        case SORT_Y_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) r[i].mKey = RUDOSortableFloatKey(s * r[i].mLoc.y);
            break;
        case SORT_Z_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) r[i].mKey = RUDOSortableFloatKey(s * r[i].mLoc.z);
            break;
        case SORT_VECTOR_ASCENDING:
            for (uint32_t i = 0; i < mCount; ++i) {
                // A weighted sum with the priority as fourth component: scales 0, 1, 0, 10 with y
                // = 3 and priority 2 give 23.
                float v = (((sx * r[i].mLoc.x) + (sy * r[i].mLoc.y)) + (sz * r[i].mLoc.z)) +
                          static_cast<float>(r[i].mPriority) * sp;
                r[i].mKey = RUDOSortableFloatKey(s * v);
            }
            break;
        // Modes without a rule here, such as SORT_NONE and SORT_ISO, leave the pushed keys alone.
        default:
            break;
    }
}

uint32_t RUDOPartitionResultBuffer::Sort(uint32_t mode) {
    if (mode == SORT_NONE) return mCount;
    if (mode == SORT_ISO) return SortIso();
    return SortByKey();
}

void RUDOPartitionResultBuffer::AffirmSwap(uint32_t n) {
    std::vector<RUDOPartitionResult>& swap = mArrays[mMain ^ 1u];
    if (swap.size() < n) swap.resize(RoundUp(n));
}

uint32_t RUDOPartitionResultBuffer::SortByKey() {
    AffirmSwap(mCount);
    RUDOPartitionResult* main = mArrays[mMain].data();
    RUDOPartitionResult* sorted = RUDOPartitionRadixSort(main, mArrays[mMain ^ 1u].data(), mCount);
    // The radix sort may finish in either array, so the index flips only when the records ended up
    // in the other one.
    if (sorted != main) mMain ^= 1u;
    return mCount;
}

// Inserts the records one by one into a list ordered by how their boxes lie to each other. Each
// insertion walks the whole list and splits it into nodes that go before the new one, nodes that
// go after it, and a pending run that is still undecided.
uint32_t RUDOPartitionResultBuffer::SortIso() {
    // Scratch nodes of a singly linked list; no records move until the end.
    struct Node {
        uint32_t record;
        int32_t next;
    };
    std::vector<Node> nodes(mCount);
    const RUDOPartitionResult* r = GetResults();
    int32_t head = -1;
    for (uint32_t i = 0; i < mCount; ++i) {
        const JBBox& bi = r[i].mBox;
        int32_t bHead = -1, bTail = -1, aHead = -1, aTail = -1, pHead = -1, pTail = -1;
        auto append = [&](int32_t& h, int32_t& t, int32_t node) {
            nodes[node].next = -1;
            if (t < 0) h = node;
            else nodes[t].next = node;
            t = node;
        };
        // Moves the pending run, then the node, to the end of a list.
        auto flush = [&](int32_t& h, int32_t& t, int32_t node) {
            if (pHead >= 0) {
                if (t < 0) h = pHead;
                else nodes[t].next = pHead;
                t = pTail;
                pHead = pTail = -1;
            }
            append(h, t, node);
        };
        for (int32_t m = head; m >= 0;) {
            // Read before the node is appended anywhere, since append resets its link.
            int32_t next = nodes[m].next;
            const JBBox& bm = r[nodes[m].record].mBox;
            bool a = bi.mMin.x > bm.mMax.x || bi.mMin.y > bm.mMax.y || bi.mMin.z > bm.mMax.z;
            bool b = bm.mMin.x > bi.mMax.x || bm.mMin.y > bi.mMax.y || bm.mMin.z > bi.mMax.z;
            // a means the new box lies wholly beyond the listed one on some axis, b the reverse.
            // Neither or both decides nothing, so the node waits; the next decided node takes the
            // waiting run along ahead of it, keeping their relative order. If m1 is undecided and
            // m2 has only a, both go before the new node as m1, m2.
            if (a == b) append(pHead, pTail, m);
            else if (a) flush(bHead, bTail, m);
            else flush(aHead, aTail, m);
            m = next;
        }
        // Lb, the new node, La, P.
        nodes[i].record = i;
        int32_t h = -1, t = -1;
        auto join = [&](int32_t lh, int32_t lt) {
            if (lh < 0) return;
            if (t < 0) h = lh;
            else nodes[t].next = lh;
            t = lt;
        };
        join(bHead, bTail);
        append(h, t, static_cast<int32_t>(i));
        join(aHead, aTail);
        join(pHead, pTail);
        head = h;
    }
    // Only the other array can be resized here, so r still points at valid records.
    AffirmSwap(mCount);
    RUDOPartitionResult* out = mArrays[mMain ^ 1u].data();
    uint32_t position = 0;
    for (int32_t m = head; m >= 0; m = nodes[m].next) {
        out[position] = r[nodes[m].record];
        // The key becomes the final position, so a later key sort finds the records in order and
        // moves nothing.
        out[position].mKey = position;
        ++position;
    }
    mMain ^= 1u;
    return mCount;
}

void RUDOPartitionResultBuffer::TransformResults(const JBMatrix4x4& mtx, bool transformBounds) {
    RUDOPartitionResult* r = GetResults();
    for (uint32_t i = 0; i < mCount; ++i) {
        // The fourth component of 1 lets the matrix's translation apply. Locations are overwritten
        // in place, so a second call transforms them again, and existing keys are not updated.
        float v[4] = {r[i].mLoc.x, r[i].mLoc.y, r[i].mLoc.z, 1.0f};
        mtx.Transform(v);
        r[i].mLoc.Init(v[0], v[1], v[2]);
        if (transformBounds) r[i].mBox.Transform(mtx);
    }
}

RUDOPartitionHull* RUDOPartitionResultBuffer::FindBest() const {
    if (mCount == 0) return nullptr;
    const RUDOPartitionResult* r = GetResults();
    uint32_t best = 0;
    // A linear scan that needs no sort beforehand; the strict comparison keeps the earlier record
    // on a tie.
    for (uint32_t i = 1; i < mCount; ++i)
        if (r[i].mKey > r[best].mKey) best = i;
    return r[best].mHull;
}

int RUDOPartitionResultBuffer::PushHulls(RUDOLuaState& state) const {
    // The count is limited first, so that neither the cast to int nor the added slot can overflow.
    if (mCount > 0x7FFFFFF0u || !lua_checkstack(state.GetLuaState(), static_cast<int>(mCount) + 1)) return 0;
    const RUDOPartitionResult* r = GetResults();
    for (uint32_t i = 0; i < mCount; ++i) r[i].mHull->PushLuaUserdata(state);
    return static_cast<int>(mCount);
}

void RUDOPartitionResultBuffer::FillHullTable(RUDOLuaState& state, int table) const {
    lua_State* L = state.GetLuaState();
    // Each pushed hull would shift what a negative index refers to, so it is made absolute before
    // the loop.
    table = state.AbsIndex(table);
    const size_t old = lua_objlen(L, table);
    const RUDOPartitionResult* r = GetResults();
    for (uint32_t i = 0; i < mCount; ++i) {
        r[i].mHull->PushLuaUserdata(state);
        lua_rawseti(L, table, static_cast<int>(i + 1));
    }
    // From the end down, so the length stays a border at every step.
    for (size_t i = old; i > mCount; --i) {
        lua_pushnil(L);
        lua_rawseti(L, table, static_cast<int>(i));
    }
}

int RUDOPartitionResultBuffer::ReturnHulls(RUDOLuaState& state, int table) const {
    if (table) {
        FillHullTable(state, table);
        lua_pushvalue(state.GetLuaState(), table);
        return 1;
    }
    // Handling the empty case here leaves a 0 from PushHulls with one meaning, that the stack had
    // no room, which becomes -1.
    if (mCount == 0) return 0;
    const int pushed = PushHulls(state);
    return pushed == 0 ? -1 : pushed;
}

// --- the pool -----------------------------------------------------------------------------

RUDOPartitionResultHandle::~RUDOPartitionResultHandle() {
    // A handle that was moved from holds null pointers, so a buffer goes back only once.
    if (mMgr && mBuffer) mMgr->Release(mBuffer);
}

RUDOPartitionResultMgr::~RUDOPartitionResultMgr() {
    // This deletes lent buffers as well as free ones, so every handle must end before the manager
    // does.
    for (RUDOPartitionResultBuffer* buffer : mAll) delete buffer;
}

RUDOPartitionResultHandle RUDOPartitionResultMgr::Acquire() {
    RUDOPartitionResultBuffer* buffer;
    if (!mFree.empty()) {
        // The buffer released last is reused first, with its grown arrays. It also still has its
        // old count and records, so the borrower must call Reset before pushing.
        buffer = mFree.back();
        mFree.pop_back();
    } else {
        buffer = new RUDOPartitionResultBuffer;
        mAll.push_back(buffer);
    }
    return RUDOPartitionResultHandle(this, buffer);
}

void RUDOPartitionResultMgr::Release(RUDOPartitionResultBuffer* buffer) {
    if (mFree.size() == mFree.capacity()) mFree.reserve(mFree.size() + 64);
    mFree.push_back(buffer);
}
