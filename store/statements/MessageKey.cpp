/*
 * Writes the SQL condition for the messages on one side of a key.
 */
#include "MessageKey.h"

#include "SqlText.h"

std::wstring KeyCondition(const std::wstring& prefix, const MessageKey& key, bool older) {
    const std::wstring time = prefix + L"skype_timestamp";
    std::wostringstream text = MakeCLocaleStream();
    if (key == StartOfSecond(key.time)) {
        text << time << (older ? L" < " : L" >= ") << key.time;
    } else if (key == EndOfSecond(key.time)) {
        text << time << (older ? L" <= " : L" > ") << key.time;
    } else {
        // For key {100, 7} and older: time <= 100 and not (time = 100 and id >= 7).
        text << time << (older ? L" <= " : L" >= ") << key.time << L" and not (" << time << L" = " << key.time
             << L" and " << prefix << L"id" << (older ? L" >= " : L" <= ") << key.rowId << L")";
    }
    return text.str();
}
