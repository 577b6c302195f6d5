#pragma once
#include <string>

class SkypeInfo;

// What the message cache reads from the name cache.
class CacheNames {
public:
    // The account's own user name.
    virtual std::wstring OwnName() const = 0;
    // The own user's Users.skype_id as decimal text; empty when unknown.
    virtual std::wstring OwnIdText() const = 0;
    // Display name of a conversation by its skype_id; empty when unknown.
    virtual std::wstring ConversationName(int conversationId) const = 0;
    // Display name of a user name (the name itself when it has none).
    virtual std::wstring DisplayName(const std::wstring& name) = 0;

protected:
    ~CacheNames() = default;
};

// The plug-in's name cache behind that interface.
class SkypeInfoNames : public CacheNames {
public:
    explicit SkypeInfoNames(SkypeInfo& info) : info_(info) {}
    std::wstring OwnName() const override;
    std::wstring OwnIdText() const override;
    std::wstring ConversationName(int conversationId) const override;
    std::wstring DisplayName(const std::wstring& name) override;

private:
    SkypeInfo& info_;
};
