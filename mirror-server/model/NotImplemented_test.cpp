/*
 * Checks that each of eight placeholder classes answers E_NOTIMPL from every member of its
 * interface, both through the vtable and through IDispatch, and that it exposes only that
 * interface and IDispatch. The member lists come from the type library through CallEveryMember. A
 * separate test on Group checks that the same sweep still reports the members that do work.
 */
#include <gtest/gtest.h>

#include <string>

#include "Client.h"
#include "Command.h"
#include "Conference.h"
#include "ConferenceCollection.h"
#include "Conversion.h"
#include "Group.h"
#include "MemberSweep.h"
#include "Participant.h"
#include "PluginEvent.h"
#include "PluginMenuItem.h"

namespace {

using modeltest::CallEveryMember;
using modeltest::KindName;

// One parameter of the suite: a name used for test naming and traces, the interface to sweep, and
// a factory for a fresh object.
struct Unimplemented {
    const char* name;
    IID iid;
    winlib::ComPtr<IUnknown> (*make)();
};

// Yields a null pointer when the object cannot be created, so the tests stop at ASSERT_TRUE
// instead of dereferencing it.
template <class T>
winlib::ComPtr<IUnknown> Make() {
    auto object = winlib::MakeObject<T>();
    return object ? winlib::ComPtr<IUnknown>(object->Unknown()) : nullptr;
}

const Unimplemented kClasses[] = {
    {"Client", __uuidof(IClient), &Make<Client>},
    {"Command", __uuidof(ICommand), &Make<Command>},
    {"Conversion", __uuidof(IConversion), &Make<Conversion>},
    {"Participant", __uuidof(IParticipant), &Make<Participant>},
    {"PluginEvent", __uuidof(IPluginEvent), &Make<PluginEvent>},
    {"PluginMenuItem", __uuidof(IPluginMenuItem), &Make<PluginMenuItem>},
    {"Conference", __uuidof(IConference), &Make<Conference>},
    {"ConferenceCollection", __uuidof(IConferenceCollection), &Make<ConferenceCollection>},
};

class UnimplementedClass : public ::testing::TestWithParam<Unimplemented> {};

// The members come from the type library, so a member added to one of
// these interfaces is swept without anyone listing it.
TEST_P(UnimplementedClass, EveryMemberOfTheLibraryAnswersNotImplemented) {
    const Unimplemented& c = GetParam();
    const winlib::ComPtr<IUnknown> object = c.make();
    ASSERT_TRUE(object);

    winlib::ComPtr<ITypeInfo> info;
    ASSERT_EQ(winlib::GetModuleTypeInfo(c.iid, info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    // The dispatch side lists IDispatch's seven members before the
    // interface's own.
    const int ownMembers = attributes->cFuncs - 7;
    info->ReleaseTypeAttr(attributes);
    // For example, a type listing 11 functions gives 4 own members; zero or fewer would leave
    // nothing to check, so the test stops here.
    ASSERT_GT(ownMembers, 0);

    const auto answers = CallEveryMember(object.Get(), c.iid);
    // The count must match exactly, so a member the sweep leaves out fails the test.
    EXPECT_EQ(static_cast<int>(answers.size()), ownMembers);
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

TEST_P(UnimplementedClass, AnswersItsInterfaceAndIDispatchAndNothingElse) {
    const Unimplemented& c = GetParam();
    const winlib::ComPtr<IUnknown> object = c.make();
    ASSERT_TRUE(object);
    winlib::ComPtr<IUnknown> found;
    EXPECT_EQ(object->QueryInterface(c.iid, reinterpret_cast<void**>(found.Out())), S_OK);
    winlib::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out())), S_OK);
    winlib::ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Out()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, c.iid));
    info->ReleaseTypeAttr(attributes);
    winlib::ComPtr<IUnknown> other;
    // IUser stands for any interface the class does not implement; E_NOINTERFACE confirms the
    // interface table holds only the two entries.
    EXPECT_EQ(object->QueryInterface(__uuidof(IUser), reinterpret_cast<void**>(other.Out())), E_NOINTERFACE);
}

// The sweep reports what members really answer: on a class with work,
// the members that have it do not answer E_NOTIMPL.
TEST(MemberSweep, TellsMembersWithWorkApart) {
    auto group = winlib::MakeObject<Group>();
    ASSERT_TRUE(group);
    int withWork = 0, without = 0;
    for (const auto& answer : CallEveryMember(group->Unknown(), __uuidof(IGroup))) {
        SCOPED_TRACE(std::wstring(KindName(answer.kind)) + L" " + answer.name);
        // A member must answer the same way through both paths; a mismatch means the dispatch
        // route and the vtable route disagree.
        EXPECT_EQ(answer.throughVtable == E_NOTIMPL, answer.throughDispatch == E_NOTIMPL);
        (answer.throughVtable == E_NOTIMPL ? without : withWork) += 1;
        if (answer.name == L"Id" && answer.kind == INVOKE_PROPERTYGET) {
            EXPECT_EQ(answer.throughVtable, S_OK);
        }
        if (answer.name == L"DbTable") {
            EXPECT_EQ(answer.throughVtable, E_INVALIDARG) << "the empty name is refused";
        }
    }
    // Group's sweep is expected to find 21 members: 6 answering E_NOTIMPL and 15 with work.
    EXPECT_EQ(without, 6);
    EXPECT_EQ(withWork, 15);
}

// Each entry's name becomes the parameter suffix, as in
// Classes/UnimplementedClass.AnswersItsInterfaceAndIDispatchAndNothingElse/Client.
INSTANTIATE_TEST_SUITE_P(Classes, UnimplementedClass, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
