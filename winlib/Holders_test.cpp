/*
 * Checks the ownership rules of the BStr, Variant and ComPtr holders: copies get their own storage
 * or reference, moves and Detach hand contents over and leave the source empty, and Adopt, Attach
 * and Out take over what they are given. Reference counts are read from a CountingObject on the
 * stack, whose Refs() starts at 1 for the test's own reference, so a count of 2 means exactly one
 * holder owns a reference. Each scope ends by checking that the count has returned to 1.
 */
#include <gtest/gtest.h>

#include "BStr.h"
#include "ComPtr.h"
#include "CountingObject.h"
#include "Variant.h"

using winlib::BStr;
using winlib::ComPtr;
using winlib::Variant;
using winlibtest::CountingObject;

namespace {

TEST(BStr, CopiesKeepEmbeddedZerosAndAreIndependent) {
    // The array holds six characters including the terminator; the five-character view keeps the
    // embedded zero between "ab" and "cd".
    const wchar_t raw[] = L"ab\0cd";
    BStr original(std::wstring_view(raw, 5));
    BStr copy = original;
    ASSERT_EQ(copy.Length(), 5u);
    // A copy allocates its own buffer instead of sharing the original's pointer.
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_EQ(copy.View(), std::wstring_view(raw, 5));
    // Building from the raw BSTR must still yield all 5 characters, so the length cannot come from
    // the first zero.
    BStr viaCopyOf = BStr::CopyOf(original.Get());
    EXPECT_EQ(viaCopyOf.View(), std::wstring_view(raw, 5));
}

// A default BStr holds a null pointer, yet CopyTo hands out a real zero-length BSTR that the
// caller must free.
TEST(BStr, NullReadsAsEmptyAndCopiesOutAsEmptyString) {
    BStr none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Str(), L"");
    BSTR out = nullptr;
    ASSERT_EQ(none.CopyTo(&out), S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(SysStringLen(out), 0u);
    SysFreeString(out);
    // A null destination is refused with E_POINTER rather than written through.
    EXPECT_EQ(none.CopyTo(nullptr), E_POINTER);
}

TEST(BStr, AdoptDetachAndOutHandOwnershipAround) {
    // The freshly allocated BSTR is never freed here, so the holder must own it after Adopt.
    BStr held = BStr::Adopt(SysAllocString(L"owned"));
    EXPECT_EQ(held.Str(), L"owned");
    // After Detach the holder is null, and only adopting the pointer again keeps it from leaking.
    BSTR raw = held.Detach();
    EXPECT_EQ(held.Get(), nullptr);
    BStr again = BStr::Adopt(raw);
    *again.Out() = SysAllocString(L"replaced");  // Out frees "owned" first
    EXPECT_EQ(again.Str(), L"replaced");
    // The moved-from holder is left null, so only one of the two frees the string.
    BStr moved = std::move(again);
    EXPECT_EQ(again.Get(), nullptr);
    EXPECT_EQ(moved.Str(), L"replaced");
}

TEST(Variant, HoldsEachKindWithItsType) {
    // The int constructor delegates to the long one, so 42 is stored as VT_I4.
    EXPECT_EQ(Variant(42).vt, VT_I4);
    EXPECT_EQ(Variant(42).lVal, 42);
    Variant text(std::wstring_view(L"hello"));
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_STREQ(text.bstrVal, L"hello");
    Variant yes = Variant::Bool(true);
    EXPECT_EQ(yes.vt, VT_BOOL);
    EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Variant::Bool(false).boolVal, VARIANT_FALSE);
    // A null BSTR gives a VT_BSTR of length 0, not VT_EMPTY.
    Variant empty = Variant::FromBStr(nullptr);
    ASSERT_EQ(empty.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(empty.bstrVal), 0u);
}

TEST(Variant, FromBStrKeepsEmbeddedZeros) {
    BStr source(std::wstring_view(L"x\0y", 3));
    Variant v = Variant::FromBStr(source.Get());
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(v.bstrVal), 3u);
    // The variant holds a separate three-character copy, so the two strings can be freed
    // independently.
    EXPECT_NE(v.bstrVal, source.Get());
}

TEST(Variant, ObjectReferencesAreTakenByCopiesAndGivenBackOnce) {
    CountingObject object;
    {
        // The count goes from 1 to 2 because the Variant takes its own reference.
        Variant held(static_cast<IDispatch*>(&object));
        EXPECT_EQ(held.vt, VT_DISPATCH);
        EXPECT_EQ(object.Refs(), 2);
        Variant copy = held;
        EXPECT_EQ(object.Refs(), 3);
        // A move transfers the reference without AddRef, so the count stays 3 and copy becomes
        // VT_EMPTY.
        Variant moved = std::move(copy);
        EXPECT_EQ(object.Refs(), 3);
        EXPECT_EQ(copy.vt, VT_EMPTY);
        Variant unknown = Variant::FromUnknown(&object);
        EXPECT_EQ(unknown.vt, VT_UNKNOWN);
        EXPECT_EQ(object.Refs(), 4);
        // Assignment releases held's dispatch reference (4 to 3) and takes one through unknown's
        // copy (3 to 4).
        held = unknown;  // releases the dispatch reference, takes another
        EXPECT_EQ(object.Refs(), 4);
    }
    // held, moved and unknown each release once at scope end (4 to 1); the emptied copy releases
    // nothing.
    EXPECT_EQ(object.Refs(), 1);
    Variant none(static_cast<IDispatch*>(nullptr));
    EXPECT_EQ(none.vt, VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);
}

TEST(Variant, CopyToDetachAndChangeType) {
    Variant number(7);
    // Left uninitialised on purpose: CopyTo initialises the destination before copying into it.
    VARIANT raw;
    ASSERT_EQ(number.CopyTo(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_I4);
    EXPECT_EQ(raw.lVal, 7);
    EXPECT_EQ(number.CopyTo(nullptr), E_POINTER);

    Variant text(std::wstring_view(L"123"));
    ASSERT_EQ(text.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(text.vt, VT_I4);
    EXPECT_EQ(text.lVal, 123);

    Variant word(std::wstring_view(L"abc"));
    // "abc" has no number to parse, so the conversion fails and the variant keeps its VT_BSTR
    // string.
    EXPECT_TRUE(FAILED(word.ChangeType(VT_I4)));
    EXPECT_EQ(word.vt, VT_BSTR);

    VARIANT taken = word.Detach();
    EXPECT_EQ(word.vt, VT_EMPTY);
    EXPECT_EQ(taken.vt, VT_BSTR);
    // Detach handed over the string, so the caller must clear the raw VARIANT itself.
    VariantClear(&taken);
}

TEST(ComPtr, CountsReferencesThroughCopyMoveAndReset) {
    CountingObject object;
    {
        ComPtr<IDispatch> first(&object);
        EXPECT_EQ(object.Refs(), 2);
        ComPtr<IDispatch> second = first;
        EXPECT_EQ(object.Refs(), 3);
        // The move leaves second empty without changing the count, so first and third are the only
        // owners.
        ComPtr<IDispatch> third = std::move(second);
        EXPECT_EQ(object.Refs(), 3);
        EXPECT_FALSE(second);
        EXPECT_TRUE(first == third);
        third.Reset();
        EXPECT_EQ(object.Refs(), 2);
        ComPtr<IUnknown> asUnknown;
        ASSERT_EQ(first.As(asUnknown), S_OK);
        EXPECT_EQ(object.Refs(), 3);
        IDispatch* out = nullptr;
        ASSERT_EQ(first.CopyTo(&out), S_OK);
        EXPECT_EQ(object.Refs(), 4);
        ComPtr<IDispatch> adopted;
        // The reference from CopyTo passes to adopted without an extra AddRef, so the count stays
        // at 4.
        adopted.Attach(out);  // takes over that reference
        EXPECT_EQ(object.Refs(), 4);
        IDispatch* released = adopted.Detach();
        EXPECT_EQ(object.Refs(), 4);
        // Detach gave the reference back unreleased; dropping it here lets first and asUnknown
        // take the count from 3 to 1 at scope end.
        released->Release();
    }
    EXPECT_EQ(object.Refs(), 1);
}

TEST(ComPtr, AsReportsTheQueryAnswer) {
    CountingObject object;
    ComPtr<IDispatch> held(&object);
    ComPtr<IClassFactory> wrong;
    // The object answers only IUnknown and IDispatch, so the query fails and the target stays
    // empty.
    EXPECT_EQ(held.As(wrong), E_NOINTERFACE);
    EXPECT_FALSE(wrong);
    ComPtr<IDispatch> none;
    // An empty holder reports E_POINTER instead of querying through null.
    EXPECT_EQ(none.As(wrong), E_POINTER);
}

}  // namespace
