/*
 * The nine concrete collection classes, each a CollectionOf over its collection and item
 * interfaces with no members of its own: counting, adding, removing, 1-based Item lookup and
 * enumeration all come from BaseCollection, and IDispatch is answered from the type library. A new
 * collection needs its interfaces in the library header, a line here, and a Kind in the tests.
 */
#pragma once
#include "CollectionOf.h"
#include "RelvabindLib.h"

// The collections the automation model hands out. Create them with
// winlib::CreateObject / winlib::MakeObject.
class CallCollection : public CollectionOf<CallCollection, ICallCollection, ICall> {};
class ChatCollection : public CollectionOf<ChatCollection, IChatCollection, IChat> {};
class ChatMessageCollection : public CollectionOf<ChatMessageCollection, IChatMessageCollection, IChatMessage> {};
class ConversationCollection : public CollectionOf<ConversationCollection, IConversationCollection, IConversation> {};
class FileTransferCollection : public CollectionOf<FileTransferCollection, IFileTransferCollection, IFileTransfer> {};
class GroupCollection : public CollectionOf<GroupCollection, IGroupCollection, IGroup> {};
class ParticipantCollection : public CollectionOf<ParticipantCollection, IParticipantCollection, IParticipant> {};
class SkypeCollection : public CollectionOf<SkypeCollection, ISkypeCollection, ISkype> {};
class UserCollection : public CollectionOf<UserCollection, IUserCollection, IUser> {};
