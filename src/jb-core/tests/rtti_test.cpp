// run-time type records and casting.
#include <gtest/gtest.h>

#include "jb-core/JBRTTI.h"

namespace {

// A diamond through a virtual base, with data so that offsets are not zero.
struct VA : public virtual RTTIBase {
    // The macro names the direct bases. It runs in the constructor body, after the base
    // constructors, so the most derived class writes typeRecord and self last and its values
    // stand.
    VA() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(VA)
    int a = 1;
};
struct VB : public virtual VA {
    VB() { JB_RTTI_INIT(VA); }
    JB_RTTI_TYPENAME(VB)
    int b[3] = {2, 2, 2};
};
struct VC : public virtual VA {
    VC() { JB_RTTI_INIT(VA); }
    JB_RTTI_TYPENAME(VC)
    double c = 3;
};
struct VD : public VB, public VC {
    // The order given here becomes the link order, and so decides the order of the ancestor list.
    VD() { JB_RTTI_INIT(VB, VC); }
    JB_RTTI_TYPENAME(VD)
    int d = 4;
};

// Two direct bases: the second sits at a non-zero offset.
struct First : public virtual RTTIBase {
    First() { JB_RTTI_INIT(RTTIBase); }
    long long f[4] = {};
};
struct Second : public virtual RTTIBase {
    Second() { JB_RTTI_INIT(RTTIBase); }
    long long s = 0;
};
struct Both : public First, public Second {
    Both() { JB_RTTI_INIT(First, Second); }
    int both = 0;
};

// A repeated (non-virtual) base reached along two paths.
struct Part : public virtual RTTIBase {
    Part() { JB_RTTI_INIT(RTTIBase); }
    int p = 0;
};
struct LeftHolder : public Part {
    LeftHolder() { JB_RTTI_INIT(Part); }
    int l = 0;
};
struct RightHolder : public Part {
    RightHolder() { JB_RTTI_INIT(Part); }
    int r = 0;
};
// Holds two Part objects but a single RTTIBase, since Part inherits that virtually. Conversion to
// RTTIBase is therefore unambiguous, while conversion to Part is not.
struct TwoParts : public LeftHolder, public RightHolder {
    TwoParts() { JB_RTTI_INIT(LeftHolder, RightHolder); }
};

// Unrelated class.
struct Stranger : public virtual RTTIBase {
    Stranger() { JB_RTTI_INIT(RTTIBase); }
};

// A class whose record will be given a link to itself.
struct SelfLinked : public virtual RTTIBase {
    SelfLinked() { JB_RTTI_INIT(RTTIBase); }
};
struct BelowSelfLinked : public SelfLinked {
    BelowSelfLinked() { JB_RTTI_INIT(SelfLinked); }
};

// Construction counting: the record is flattened only by a foreign cast.
struct Lonely : public virtual RTTIBase {
    // Only one test may use this class: a record is shared by all objects of its class, and that
    // test needs to find it not yet flattened.
    Lonely() { JB_RTTI_INIT(RTTIBase); }
};

// Copying retypes the copy.
struct Copyable : public VA {
    Copyable() { JB_RTTI_INIT(VA); }
    // As a virtual base, RTTIBase is initialised by the most derived class, hence its place in
    // this list. VA's implicit copy constructor does not run the macro, so the call in this body
    // is what makes the fields name the copy and its own address.
    Copyable(const Copyable& other) : RTTIBase(other), VA(other) { JB_RTTI_INIT(VA); }
};

template <class T>
char* Addr(T* p) {
    // Plain byte addresses, so that pointers of different types can be compared and subtracted
    // without the compiler adjusting them to a common base.
    return reinterpret_cast<char*>(p);
}

}  // namespace

TEST(RTTI, BaseRecordAndName) {
    RTTIBase base;
    EXPECT_EQ(base.typeRecord, RTTITypeRecord::Get<RTTIBase>());
    EXPECT_EQ(base.self, &base);
    EXPECT_TRUE(RTTITypeRecord::Get<RTTIBase>()->complete);
    // The root has no bases to link, yet its record counts as complete.
    EXPECT_EQ(RTTITypeRecord::Get<RTTIBase>()->linkCount, 0u);
    EXPECT_STREQ(base.TypeName(), "RTTIBase");
    EXPECT_EQ(AsType<RTTIBase>(&base), &base);
}

TEST(RTTI, NullObjectGivesNull) {
    // A null object has no self or type record to read, so the test for null has to come before
    // any lookup.
    EXPECT_EQ(AsType<VA>(static_cast<RTTIBase*>(nullptr)), nullptr);
    EXPECT_EQ(AsType<VD>(static_cast<VB*>(nullptr)), nullptr);
}

TEST(RTTI, CastToOwnClassBeforeFlattening) {
    Lonely l;
    RTTITypeRecord* record = RTTITypeRecord::Get<Lonely>();
    EXPECT_FALSE(record->flattened);
    EXPECT_EQ(l.typeRecord, record);
    // The object's record is the target's own, so self is the answer and no ancestor list is
    // needed.
    EXPECT_EQ(AsType<Lonely>(&l), &l);
    EXPECT_EQ(AsType<Lonely>(static_cast<RTTIBase*>(&l)), &l);
    EXPECT_FALSE(record->flattened) << "own-class cast must not flatten";
    EXPECT_EQ(record->ancestorCount, 0u);
    // A foreign cast flattens.
    EXPECT_EQ(AsType<RTTIBase>(&l), static_cast<RTTIBase*>(&l));
    EXPECT_TRUE(record->flattened);
    // Only RTTIBase is listed: a class is not its own ancestor.
    EXPECT_EQ(record->ancestorCount, 1u);
}

TEST(RTTI, LinksAddedOnceByFirstConstruction) {
    RTTITypeRecord* record = RTTITypeRecord::Get<VD>();
    {
        VD first;
        EXPECT_TRUE(record->complete);
        EXPECT_EQ(record->linkCount, 2u);
        EXPECT_EQ(record->links[0]->baseRecord, RTTITypeRecord::Get<VB>());
        EXPECT_EQ(record->links[1]->baseRecord, RTTITypeRecord::Get<VC>());
    }
    VD second;
    VD third;
    EXPECT_EQ(record->linkCount, 2u) << "a second object must add no links";
    // VB's constructor has also run as part of each VD, and VA's beneath it, yet each record has
    // just the one link from its first construction.
    EXPECT_EQ(RTTITypeRecord::Get<VB>()->linkCount, 1u);
    EXPECT_EQ(RTTITypeRecord::Get<VC>()->linkCount, 1u);
    EXPECT_EQ(RTTITypeRecord::Get<VA>()->linkCount, 1u);
}

TEST(RTTI, FieldsNameMostDerived) {
    VD d;
    RTTIBase* root = &d;
    EXPECT_EQ(root->typeRecord, RTTITypeRecord::Get<VD>());
    // self holds the address of the whole object, not that of the RTTIBase part it is stored in.
    // Casts add their offsets to it.
    EXPECT_EQ(root->self, static_cast<void*>(&d));
    EXPECT_STREQ(root->TypeName(), "VD");
    // The same constructor that ran inside the VD now runs last, so here the record stays VB's.
    VB b;
    EXPECT_EQ(static_cast<RTTIBase*>(&b)->typeRecord, RTTITypeRecord::Get<VB>());
}

TEST(RTTI, DiamondThroughVirtualBase) {
    VD d;
    // The compiler's own conversions serve as the reference for what AsType returns.
    VA* expectA = static_cast<VA*>(&d);
    VB* expectB = static_cast<VB*>(&d);
    VC* expectC = static_cast<VC*>(&d);
    EXPECT_EQ(AsType<VA>(&d), expectA);
    EXPECT_EQ(AsType<VB>(&d), expectB);
    EXPECT_EQ(AsType<VC>(&d), expectC);
    // Guards the test itself: with VC at offset 0, a cast that ignored offsets would pass.
    EXPECT_NE(Addr(expectC), Addr(&d));
    EXPECT_EQ(AsType<RTTIBase>(&d), static_cast<RTTIBase*>(&d));

    // Listed once: VB, VA, RTTIBase, VC (depth first in link order).
    RTTITypeRecord* record = RTTITypeRecord::Get<VD>();
    ASSERT_TRUE(record->flattened);
    // VB brings in VA and RTTIBase; when the walk reaches VC, both are already listed and are not
    // added again. That makes 4 entries, where listing each path in full would give 6.
    ASSERT_EQ(record->ancestorCount, 4u);
    EXPECT_EQ(record->ancestors[0], RTTITypeRecord::Get<VB>());
    EXPECT_EQ(record->ancestors[1], RTTITypeRecord::Get<VA>());
    EXPECT_EQ(record->ancestors[2], RTTITypeRecord::Get<RTTIBase>());
    EXPECT_EQ(record->ancestors[3], RTTITypeRecord::Get<VC>());
    for (uint32_t i = 0; i < record->ancestorCount; ++i)
        for (uint32_t j = i + 1; j < record->ancestorCount; ++j) EXPECT_NE(record->ancestors[i], record->ancestors[j]);

    // Down- and cross-casts from any base pointer go through self.
    EXPECT_EQ(AsType<VD>(expectA), &d);
    // A cross-cast: VB and VC are unrelated, but self leads from the VB part to the whole VD, and
    // VC is an ancestor of that.
    EXPECT_EQ(AsType<VC>(expectB), expectC);
    EXPECT_EQ(AsType<VB>(expectC), expectB);

    // A second object of the class, at another address, gets the same offsets.
    VD* other = new VD;
    EXPECT_EQ(AsType<VC>(other), static_cast<VC*>(other));
    EXPECT_EQ(AsType<VA>(other), static_cast<VA*>(other));
    EXPECT_EQ(AsType<VA>(static_cast<VC*>(other)), static_cast<VA*>(other));
    delete other;

    // The virtual base's offset inside a plain VB differs from inside a VD.
    VB b;
    EXPECT_EQ(AsType<VA>(&b), static_cast<VA*>(&b));
    // The lookup follows the object's real class. This one is a VB and nothing more, so neither VC
    // nor VD can be found.
    EXPECT_EQ(AsType<VC>(&b), nullptr);
    EXPECT_EQ(AsType<VD>(&b), nullptr);
}

TEST(RTTI, SecondBaseHasNonZeroOffset) {
    Both x;
    Second* expect = static_cast<Second*>(&x);
    ASSERT_NE(Addr(expect), Addr(&x));
    EXPECT_EQ(AsType<Second>(&x), expect);
    EXPECT_EQ(AsType<First>(&x), static_cast<First*>(&x));
    EXPECT_EQ(AsType<Both>(expect), &x);

    Both y;
    // The distance from object to base is the same in both objects, so an offset found with one
    // holds for the other.
    EXPECT_EQ(Addr(AsType<Second>(&y)) - Addr(&y), Addr(expect) - Addr(&x));
    EXPECT_EQ(AsType<Second>(&y), static_cast<Second*>(&y));
    EXPECT_EQ(AsType<First>(AsType<Second>(&y)), static_cast<First*>(&y));
}

TEST(RTTI, RepeatedBaseFirstPathWins) {
    TwoParts t;
    // A direct cast to Part would be ambiguous, so each copy is reached through its own holder.
    Part* viaLeft = static_cast<Part*>(static_cast<LeftHolder*>(&t));
    Part* viaRight = static_cast<Part*>(static_cast<RightHolder*>(&t));
    ASSERT_NE(viaLeft, viaRight);
    // LeftHolder is linked first, so its Part is the one found; the cast never yields the one
    // under RightHolder.
    EXPECT_EQ(AsType<Part>(&t), viaLeft);
    EXPECT_EQ(AsType<RightHolder>(&t), static_cast<RightHolder*>(&t));
    RTTITypeRecord* record = RTTITypeRecord::Get<TwoParts>();
    uint32_t partCount = 0;
    for (uint32_t i = 0; i < record->ancestorCount; ++i)
        if (record->ancestors[i] == RTTITypeRecord::Get<Part>()) ++partCount;
    // The list holds classes, not subobjects: two Part objects still make one entry.
    EXPECT_EQ(partCount, 1u);
}

TEST(RTTI, NonAncestorGivesNull) {
    VD d;
    EXPECT_EQ(AsType<Stranger>(&d), nullptr);
    EXPECT_EQ(AsType<VA>(&d), static_cast<VA*>(&d));
    EXPECT_EQ(AsType<VC>(&d), static_cast<VC*>(&d));
    // Asked again after two successful casts, which must not change the answer for a class that is
    // no ancestor.
    EXPECT_EQ(AsType<Stranger>(&d), nullptr);
    EXPECT_EQ(AsType<Both>(&d), nullptr);
    Stranger s;
    EXPECT_EQ(AsType<VA>(&s), nullptr);
    EXPECT_EQ(AsType<Stranger>(&s), &s);
    VA a;
    EXPECT_EQ(AsType<VB>(&a), nullptr);  // a base is no ancestor of itself's derived
}

TEST(RTTI, SelfLinkDoesNotHang) {
    SelfLinked s;  // first construction: one link to RTTIBase
    RTTITypeRecord* record = RTTITypeRecord::Get<SelfLinked>();
    ASSERT_EQ(record->linkCount, 1u);
    // No constructor registers such a link, so its base record is filled in by hand. It stays on
    // the record afterwards, which is why these two classes belong to this test alone.
    RTTILink<SelfLinked, SelfLinked>* self = RTTILink<SelfLinked, SelfLinked>::Get();
    self->baseRecord = record;
    // Has to come before the first foreign cast, since that cast flattens the record and would
    // otherwise never walk this link.
    record->AddLink(self);

    EXPECT_EQ(AsType<SelfLinked>(&s), &s);
    EXPECT_EQ(AsType<RTTIBase>(&s), static_cast<RTTIBase*>(&s));
    EXPECT_EQ(AsType<Stranger>(&s), nullptr);
    for (uint32_t i = 0; i < record->ancestorCount; ++i) EXPECT_NE(record->ancestors[i], record);

    // Reached as an ancestor, the self-link is not walked again either.
    BelowSelfLinked below;
    EXPECT_EQ(AsType<SelfLinked>(&below), static_cast<SelfLinked*>(&below));
    EXPECT_EQ(AsType<RTTIBase>(&below), static_cast<RTTIBase*>(&below));
    EXPECT_EQ(AsType<Stranger>(&below), nullptr);
    // SelfLinked and RTTIBase, each once in spite of the loop.
    EXPECT_EQ(RTTITypeRecord::Get<BelowSelfLinked>()->ancestorCount, 2u);
}

TEST(RTTI, LinkOffsets) {
    // Constructed first, so that the class's links are registered before one is inspected.
    Both x;
    RTTILinkBase* link = RTTILink<Both, Second>::Get();
    // Without an object there is nothing to measure, and the offset is given as 0.
    EXPECT_EQ(link->GetOffset(nullptr), 0);
    EXPECT_EQ(link->GetOffset(&x), Addr(static_cast<Second*>(&x)) - Addr(&x));
    EXPECT_EQ(link->baseRecord, RTTITypeRecord::Get<Second>());
}

TEST(RTTI, CopyIsRetyped) {
    Copyable a;
    Copyable b(a);
    // A field copied as it stood would still hold the address of a, and each cast of b would land
    // in the wrong object.
    EXPECT_EQ(static_cast<RTTIBase*>(&b)->self, static_cast<void*>(&b));
    EXPECT_EQ(static_cast<RTTIBase*>(&b)->typeRecord, RTTITypeRecord::Get<Copyable>());
    EXPECT_EQ(AsType<VA>(&b), static_cast<VA*>(&b));
}

TEST(RTTI, ConstTargetUsesSameRecord) {
    // Constness is dropped when the record is chosen; with a second record for const VA, casts to
    // const targets would find no match.
    EXPECT_EQ(RTTITypeRecord::Get<const VA>(), RTTITypeRecord::Get<VA>());
    const VD d;
    EXPECT_EQ(AsType<const VC>(&d), static_cast<const VC*>(&d));
}
