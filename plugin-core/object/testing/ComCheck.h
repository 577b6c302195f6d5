#pragma once

namespace plugintest {

// Whether COM still works on the calling thread: an in-process object (the
// global interface table) can be made. Its identifiers are written out, as
// the system's uuid library clashes with the type library's.
bool ComWorksOnThisThread();

}  // namespace plugintest
