#pragma once
#include <cstdlib>
#include <ctime>

namespace testsupport {

// The C runtime's time zone while the object lives: a fixed offset given as
// a TZ string ("EST5", "JST-9"; Wine's C runtime ignores a summer-time
// part), or none for the Windows zone, which the test runner takes from
// KELVARIN_WINE_TZ. The Unix TZ of the run means nothing to the C runtime.
// Afterwards the Windows zone applies.
class LocalZone {
public:
    explicit LocalZone(const char* zone = nullptr) {
        if (zone)
            _putenv_s("TZ", zone);
        else
            _putenv("TZ=");
        _tzset();
    }
    ~LocalZone() {
        _putenv("TZ=");
        _tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;
};

}  // namespace testsupport
