#pragma once
#include <string>

// The row ids a leaf page of a history's Messages table held.
struct MessagesLeaf {
    long long lowest = 0;
    long long highest = 0;
};

// Scribbles over the leaf page of the Messages table holding the row
// `rowid` in the closed history at `path` (the table must span a few
// pages), leaving every other page whole: the rows of that leaf cannot be
// read any more. Throws std::runtime_error when there is no such leaf.
MessagesLeaf ScribbleMessagesLeafHolding(const std::wstring& path, long long rowid);
