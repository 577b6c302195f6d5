/*
 * Typed tests that run every case once per collection class through its own interface. SetUp
 * creates the collection and queries its collection interface. Counting fakes serve as items, so
 * each test can check reference counts as well as answers. The cases cover the two index bases,
 * reference handling, null arguments, the enumerator's snapshot, dispatch ids and type
 * information.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Collections.h"
#include "CountingObject.h"

using winlib::ComPtr;
using winlib::Variant;
using winlibtest::CountingObject;

namespace {

// Bundles the class, its collection interface and its item interface so one typed test can name
// all three.
template <class C, class I, class ItemInterface>
struct Kind {
    using Collection = C;
    using Interface = I;
    using Item = ItemInterface;
};

using Kinds = ::testing::Types<Kind<CallCollection, ICallCollection, ICall>,
                               Kind<ChatCollection, IChatCollection, IChat>,
                               Kind<ChatMessageCollection, IChatMessageCollection, IChatMessage>,
                               Kind<ConversationCollection, IConversationCollection, IConversation>,
                               Kind<FileTransferCollection, IFileTransferCollection, IFileTransfer>,
                               Kind<GroupCollection, IGroupCollection, IGroup>,
                               Kind<ParticipantCollection, IParticipantCollection, IParticipant>,
                               Kind<SkypeCollection, ISkypeCollection, ISkype>,
                               Kind<UserCollection, IUserCollection, IUser>>;

// Every test drives a collection through its own interface, with counting
// fakes as items. A collection only ever AddRefs, Releases and hands out its
// items, so a fake that answers IUnknown and IDispatch stands in for any
// item interface.
template <class K>
class CollectionTest : public ::testing::Test {
protected:
    using Item = typename K::Item;

    // Declared before the collection, so destroyed after it: the collection's final Releases reach
    // live fakes. Each fake holds one reference of its own, hence the counts of 1 and 2 below.
    std::array<CountingObject, 3> items;  // outlive the collection
    ComPtr<typename K::Interface> collection;

    void SetUp() override {
        // An ASSERT failing in SetUp ends the test before its body runs.
        auto object = winlib::MakeObject<typename K::Collection>();
        ASSERT_TRUE(object);
        ASSERT_EQ(object.As(collection), S_OK);
    }
    // The same pointer is passed to Add and compared with what get_Item returns.
    Item* ItemPtr(size_t i) { return items[i].template As<Item>(); }
    // Fake i ends up at Remove index i and Item index i + 1.
    void AddAll() {
        for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(collection->Add(ItemPtr(i)), S_OK);
    }
    long Count() {
        // Starts at -1, so a get_Count that never writes shows up as a wrong count.
        long count = -1;
        EXPECT_EQ(collection->get_Count(&count), S_OK);
        return count;
    }
    // Item(index): its answer, and which fake (or -1) came back.
    std::pair<HRESULT, int> ItemAt(long index) {
        // Preset to a non-null value, so a failing get_Item must clear it (checked below).
        Item* out = reinterpret_cast<Item*>(1);
        HRESULT hr = collection->get_Item(index, &out);
        int which = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (out == ItemPtr(i)) which = static_cast<int>(i);
        // Drops the reference get_Item added, so the counts in later checks are unchanged.
        if (SUCCEEDED(hr) && out) out->Release();
        if (FAILED(hr)) {
            EXPECT_EQ(out, nullptr);
        }
        return {hr, which};
    }
};

TYPED_TEST_SUITE(CollectionTest, Kinds);

TYPED_TEST(CollectionTest, EmptyCollectionAnswersEveryIndexAsInvalid) {
    EXPECT_EQ(this->Count(), 0);
    for (long index : {0L, 1L, -1L}) EXPECT_EQ(this->ItemAt(index).first, E_INVALIDARG) << index;
    for (long index : {0L, -1L, 1L}) EXPECT_EQ(this->collection->Remove(index), E_INVALIDARG) << index;
    EXPECT_EQ(this->collection->RemoveAll(), S_OK);
}

TYPED_TEST(CollectionTest, ItemCountsFromOneAndRemoveFromZero) {
    this->AddAll();
    EXPECT_EQ(this->Count(), 3);
    struct Case {
        long index;
        HRESULT hr;
        int which;
    };
    // With three items, Item(1) is fake 0, Item(3) is fake 2, and 0 and 4 are out of range.
    for (Case c : {Case{0, E_INVALIDARG, -1}, Case{1, S_OK, 0}, Case{3, S_OK, 2}, Case{4, E_INVALIDARG, -1}}) {
        auto [hr, which] = this->ItemAt(c.index);
        EXPECT_EQ(hr, c.hr) << c.index;
        EXPECT_EQ(which, c.which) << c.index;
    }
    // Remove counts from 0, so 3 is past the end.
    EXPECT_EQ(this->collection->Remove(3), E_INVALIDARG);
    EXPECT_EQ(this->collection->Remove(-1), E_INVALIDARG);
    ASSERT_EQ(this->collection->Remove(2), S_OK);  // the last one
    EXPECT_EQ(this->Count(), 2);
    // From 2 (fake plus collection) back to the fake's own.
    EXPECT_EQ(this->items[2].Refs(), 1) << "released once";
    EXPECT_EQ(this->ItemAt(2).second, 1);

    ASSERT_EQ(this->collection->Remove(0), S_OK);  // what Item(1) returned
    EXPECT_EQ(this->items[0].Refs(), 1);
    // After fake 2 and fake 0 leave, fake 1 is the only item, at Item(1).
    EXPECT_EQ(this->ItemAt(1).second, 1) << "the following item moved up";
    EXPECT_EQ(this->Count(), 1);
}

TYPED_TEST(CollectionTest, ItemsHoldOneReferenceEachAndItemAddsOne) {
    this->AddAll();
    // Each fake's own reference plus the one the collection holds.
    for (auto& item : this->items) EXPECT_EQ(item.Refs(), 2);
    typename TestFixture::Item* out = nullptr;
    // Item(2) is fake 1, which get_Item AddRefs once more.
    ASSERT_EQ(this->collection->get_Item(2, &out), S_OK);
    EXPECT_EQ(this->items[1].Refs(), 3);
    out->Release();

    ASSERT_EQ(this->collection->RemoveAll(), S_OK);
    EXPECT_EQ(this->Count(), 0);
    for (size_t i = 0; i < this->items.size(); ++i) {
        EXPECT_EQ(this->items[i].Refs(), 1);
        // RemoveAll released each once; item 2 was also released by Item's caller.
        EXPECT_EQ(this->items[i].Releases(), i == 1 ? 2 : 1) << i;
    }
}

TYPED_TEST(CollectionTest, DestroyingTheCollectionReleasesEveryItem) {
    this->AddAll();
    // Drops the only reference, which destroys the collection and releases every item.
    this->collection.Reset();
    for (auto& item : this->items) EXPECT_EQ(item.Refs(), 1);
}

TYPED_TEST(CollectionTest, NullItemIsRefusedAndNullOutPointersReported) {
    EXPECT_EQ(this->collection->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(this->Count(), 0);
    this->AddAll();
    EXPECT_EQ(this->collection->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(this->collection->get_Item(1, nullptr), E_POINTER);
    // With no out pointer and index 9 out of range, the index is checked first and E_INVALIDARG is
    // returned.
    EXPECT_EQ(this->collection->get_Item(9, nullptr), E_INVALIDARG) << "the index is checked first";
    EXPECT_EQ(this->collection->get__NewEnum(nullptr), E_POINTER);
    // None of the refused calls took or dropped a reference.
    for (auto& item : this->items) EXPECT_EQ(item.Refs(), 2);
}

TYPED_TEST(CollectionTest, EnumeratorKeepsItsOwnSnapshot) {
    this->AddAll();
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(this->collection->get__NewEnum(unknown.Out()), S_OK);
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(unknown.As(enumerator), S_OK);
    ASSERT_EQ(this->collection->RemoveAll(), S_OK);
    // The collection is empty, but the enumerator still holds one reference to each fake.
    for (auto& item : this->items) EXPECT_EQ(item.Refs(), 2) << "the enumerator's reference";

    std::array<VARIANT, 4> values;
    ULONG fetched = 0;
    // Asking for 4 when only 3 remain returns S_FALSE with 3 fetched.
    EXPECT_EQ(enumerator->Next(4, values.data(), &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    for (ULONG i = 0; i < fetched; ++i) {
        EXPECT_EQ(values[i].vt, VT_DISPATCH);
        EXPECT_EQ(values[i].pdispVal, static_cast<IDispatch*>(&this->items[i]));
        // Releases the reference the enumerator handed out with this value.
        VariantClear(&values[i]);
    }
    enumerator.Reset();
    unknown.Reset();
    // Once the enumerator and its IUnknown are gone, only the fakes' own references remain.
    for (auto& item : this->items) EXPECT_EQ(item.Refs(), 1);
}

TYPED_TEST(CollectionTest, AutomationClientsFindItemAndNewEnumByDispid) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(this->collection.As(dispatch), S_OK);
    struct Case {
        const wchar_t* name;
        DISPID id;
    };
    // Item is the default member (DISPID_VALUE) and _NewEnum has DISPID_NEWENUM, which is how
    // automation clients index with obj(2) and run For Each.
    for (Case c : {Case{L"Count", 1}, Case{L"Add", 2}, Case{L"Remove", 3}, Case{L"RemoveAll", 4}, Case{L"Item", 0},
                   Case{L"_NewEnum", DISPID_NEWENUM}}) {
        // GetIDsOfNames takes non-const LPOLESTRs, so the name is copied into writable storage.
        std::wstring name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = 12345;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        EXPECT_EQ(id, c.id) << name;
    }

    this->AddAll();
    Variant index(2);
    DISPPARAMS byIndex{&index, nullptr, 1, 0};
    Variant result;
    // A property get on DISPID_VALUE with argument 2 reaches get_Item(2), which returns fake 1.
    ASSERT_EQ(dispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &byIndex,
                               result.Out(), nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(&this->items[1]));

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(dispatch->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               result.Out(), nullptr, nullptr),
              S_OK);
    // get__NewEnum hands out the enumerator as its IUnknown.
    ASSERT_EQ(result.vt, VT_UNKNOWN);
    ComPtr<IEnumVARIANT> enumerator;
    EXPECT_EQ(ComPtr<IUnknown>(result.punkVal).As(enumerator), S_OK);
    result.Clear();
    enumerator.Reset();

    // Dispid 1 is Count, returned as a VT_I4 of 3.
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result.Out(), nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 3);
}

TYPED_TEST(CollectionTest, TypeInformationIsTheCollectionInterfaces) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(this->collection.As(dispatch), S_OK);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The type information IDispatch reports is the collection interface's own entry in the type
    // library.
    EXPECT_TRUE(IsEqualGUID(attr->guid, __uuidof(typename TypeParam::Interface)));
    info->ReleaseTypeAttr(attr);
}

}  // namespace
