/*
 * Builds the support mail link from the mailbox constant and a fixed subject and body whose line
 * breaks are already escaped.
 */
#include "SupportRequest.h"

std::wstring SupportRequestLink() {
    return std::wstring(L"mailto:") + kSupportMailbox +
           L"?subject=Kelvarin Support Request&body="
           L"Hello%0D%0A%0D%0AIssue description*:%0D%0A%0D%0A%0D%0A%0D%0A*note: please describe your issue with "
           L"details, if it is possible, attach necessary screenshots%0D%0A%0D%0A%0D%0ASystem details:%0D%0A%0D%0A%0D%0A";
}
