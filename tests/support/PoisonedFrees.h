#pragma once

// While one lives, memory freed through operator delete is filled with 0xDD
// and never handed out again, so code that reads it afterwards takes the
// filler for its pointers and crashes at once instead of reading stale
// values that happen to look right. Only in test programs that compile
// PoisonedFrees.cpp, which replaces the global operator delete.
namespace testsupport {

class PoisonedFrees {
public:
    PoisonedFrees();
    ~PoisonedFrees();
    PoisonedFrees(const PoisonedFrees&) = delete;
    PoisonedFrees& operator=(const PoisonedFrees&) = delete;
};

}  // namespace testsupport
