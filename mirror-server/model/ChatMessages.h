#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "RelvabindLib.h"

class CDBCache2;

HRESULT NewEmptyChatMessageCollection(IChatMessageCollection** out);

// The messages of the chat whose name ends with chatName, one ChatMessage
// per message (with its sender and its conversation's participants), in id
// order. A query that keeps failing gives an empty collection.
HRESULT SelectChatMessages(const std::string& chatNameUtf8, std::wstring_view mainDbPath, CDBCache2* cache,
                           IChatMessageCollection** out);

// The like pattern that matches texts ending with text: the wildcards and
// the escape character inside it are escaped with '\'.
std::string EndsWithLikePattern(std::string_view text);
