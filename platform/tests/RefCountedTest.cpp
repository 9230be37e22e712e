#include "ObjectVariant.h"
#include "RefCounted.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : RefCounted {
    static inline int alive = 0;
    Tracked() { ++alive; }
    Tracked(const Tracked&) : RefCounted() { ++alive; }
    ~Tracked() override { --alive; }
};

struct Derived : Tracked {};

class RefCountedTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::alive, 0); }
};

TEST_F(RefCountedTest, CopiesCountAndTheLastReleaseDestroys)
{
    Ref<Tracked> a = makeRef<Tracked>();
    EXPECT_EQ(a->refCount(), 1u);
    {
        Ref<Tracked> b = a;
        Ref<Tracked> c;
        c = b;
        EXPECT_EQ(a->refCount(), 3u);
        c = c; // self-assignment keeps the count
        EXPECT_EQ(a->refCount(), 3u);
    }
    EXPECT_EQ(a->refCount(), 1u);
    a = nullptr;
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCountedTest, MovesTransferWithoutCounting)
{
    Ref<Tracked> a = makeRef<Tracked>();
    Tracked* raw = a.get();
    Ref<Tracked> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(raw->refCount(), 1u);
    Ref<Tracked> c = makeRef<Tracked>();
    c = std::move(b); // the old target of c goes
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(c->refCount(), 1u);
    c = std::move(c);
    EXPECT_EQ(c.get(), raw);
    Ref<RefCounted> base = std::move(c); // converting move
    EXPECT_EQ(base.get(), raw);
    EXPECT_EQ(raw->refCount(), 1u);
}

TEST_F(RefCountedTest, ResetLeakAndRelinquish)
{
    Ref<Tracked> a = makeRef<Tracked>();
    Tracked* raw = a.get();
    a.reset(raw); // the same object: retained before the old one is released
    EXPECT_EQ(raw->refCount(), 1u);
    Tracked* leaked = a.leak();
    EXPECT_FALSE(a);
    EXPECT_EQ(leaked->refCount(), 1u);
    leaked->relinquish(); // fresh again: the next Ref owns it
    EXPECT_EQ(leaked->refCount(), 0u);
    EXPECT_EQ(Tracked::alive, 1);
    Ref<Tracked> owner(leaked);
    EXPECT_EQ(leaked->refCount(), 1u);
    owner.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RefCountedTest, CopiedObjectsStartUncounted)
{
    Ref<Tracked> a = makeRef<Tracked>();
    Ref<Tracked> copy = makeRef<Tracked>(*a);
    EXPECT_EQ(copy->refCount(), 1u);
    EXPECT_EQ(a->refCount(), 1u);
}

TEST_F(RefCountedTest, CastsAndVariantsKeepTheCount)
{
    Ref<Derived> d = makeRef<Derived>();
    Ref<Tracked> t = d;
    EXPECT_EQ(d->refCount(), 2u);
    EXPECT_EQ(refCast<Derived>(t).get(), d.get());
    EXPECT_FALSE(refCast<Derived>(makeRef<Tracked>()));
    {
        QVariant v = objectVariant(d.get());
        EXPECT_EQ(d->refCount(), 3u);
        EXPECT_EQ(variantObject<Derived>(v), d.get());
        EXPECT_EQ(variantObject<Derived>(QVariant(5)), nullptr);
    }
    EXPECT_EQ(d->refCount(), 2u);
    std::hash<Ref<Tracked>> hash;
    EXPECT_EQ(hash(t), std::hash<Tracked*>()(d.get()));
}

TEST_F(RefCountedTest, IdentitiesAreNeverReused)
{
    const std::int64_t a = nextObjectIdentity();
    const std::int64_t b = nextObjectIdentity();
    EXPECT_LT(a, b);
}

} // namespace
