/*
 * Tests the IEnumVARIANT from CreateVariantEnum over three CountingObjects, whose reference counts
 * show what the snapshot and callers hold. Fetch calls Next and moves each fetched VARIANT into a
 * Variant, then clears the raw one, so only the returned copies keep references. The tests cover
 * fetching in order to the end, the rule for a null fetched count, Skip, Reset and Clone
 * positions, the snapshot's lifetime across clones, interface queries and an empty enumerator.
 */
#include <gtest/gtest.h>

#include <array>

#include "CountingObject.h"
#include "Enumerators.h"

using winlib::ComPtr;
using winlib::Variant;
using winlibtest::CountingObject;

namespace {

class VariantEnumTest : public ::testing::Test {
protected:
    std::array<CountingObject, 3> objects;
    ComPtr<IEnumVARIANT> enumerator;

    void SetUp() override {
        std::vector<Variant> values;
        for (auto& object : objects) values.emplace_back(static_cast<IDispatch*>(&object));
        ASSERT_EQ(winlib::CreateVariantEnum(std::move(values), enumerator), S_OK);
    }

    // Fetches up to `count` values; returns the answer and what came out.
    HRESULT Fetch(ULONG count, std::vector<Variant>& out, ULONG& fetched) {
        std::vector<VARIANT> raw(count);
        // Preset so the test sees whether Next overwrites it.
        fetched = 12345;
        HRESULT hr = enumerator->Next(count, raw.data(), &fetched);
        out.clear();
        // Also bounded by count, so a fetched value that Next left unset cannot read past raw.
        for (ULONG i = 0; i < fetched && i < count; ++i) {
            out.emplace_back(raw[i]);
            VariantClear(&raw[i]);
        }
        return hr;
    }
};

TEST_F(VariantEnumTest, HandsOutCopiesInOrderAndReportsTheEnd) {
    std::vector<Variant> got;
    ULONG fetched = 0;
    ASSERT_EQ(Fetch(2, got, fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].vt, VT_DISPATCH);
    EXPECT_EQ(got[0].pdispVal, static_cast<IDispatch*>(&objects[0]));
    EXPECT_EQ(got[1].pdispVal, static_cast<IDispatch*>(&objects[1]));
    // The baseline of 1, as the clone test shows, plus the snapshot's copy and got[0].
    EXPECT_EQ(objects[0].Refs(), 3) << "the snapshot's reference and the caller's copy";

    // Two items are already taken, so a request for two yields only the last one, with S_FALSE.
    ASSERT_EQ(Fetch(2, got, fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].pdispVal, static_cast<IDispatch*>(&objects[2]));
    ASSERT_EQ(Fetch(1, got, fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(VariantEnumTest, SingleFetchMayOmitTheCountButNoOtherMay) {
    VARIANT one;
    EXPECT_EQ(enumerator->Next(1, &one, nullptr), S_OK);
    VariantClear(&one);
    std::array<VARIANT, 2> two;
    EXPECT_EQ(enumerator->Next(2, two.data(), nullptr), E_POINTER);
    EXPECT_EQ(enumerator->Next(1, nullptr, nullptr), E_POINTER);
}

TEST_F(VariantEnumTest, SkipResetAndCloneMoveTheirOwnPosition) {
    EXPECT_EQ(enumerator->Skip(2), S_OK);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(enumerator->Clone(clone.Out()), S_OK);
    // Skipping 5 from position 2 finds only 1 left, so the original jumps to the end and answers
    // S_FALSE; the clone does not move.
    EXPECT_EQ(enumerator->Skip(5), S_FALSE);

    VARIANT v;
    ASSERT_EQ(clone->Next(1, &v, nullptr), S_OK) << "the clone starts where the original was";
    EXPECT_EQ(v.pdispVal, static_cast<IDispatch*>(&objects[2]));
    VariantClear(&v);
    EXPECT_EQ(enumerator->Next(1, &v, nullptr), S_FALSE);

    ASSERT_EQ(enumerator->Reset(), S_OK);
    ASSERT_EQ(enumerator->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(v.pdispVal, static_cast<IDispatch*>(&objects[0]));
    VariantClear(&v);
}

TEST_F(VariantEnumTest, TheSnapshotHoldsItsReferencesUntilTheLastCloneGoes) {
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(enumerator->Clone(clone.Out()), S_OK);
    for (auto& object : objects) EXPECT_EQ(object.Refs(), 2);
    enumerator.Reset();
    // Releasing the original leaves the counts at 2, because the clone still shares the snapshot.
    for (auto& object : objects) EXPECT_EQ(object.Refs(), 2) << "the clone shares the snapshot";
    clone.Reset();
    for (auto& object : objects) EXPECT_EQ(object.Refs(), 1);
}

TEST_F(VariantEnumTest, AnswersOnlyItsOwnInterfaces) {
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(enumerator.As(unknown), S_OK);
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(enumerator.As(dispatch), E_NOINTERFACE);
}

TEST(VariantEnum, EmptyEnumeratorEndsAtOnce) {
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(winlib::CreateVariantEnum({}, enumerator), S_OK);
    VARIANT v;
    ULONG fetched = 7;
    EXPECT_EQ(enumerator->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(enumerator->Skip(1), S_FALSE);
}

}  // namespace
