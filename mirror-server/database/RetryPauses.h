#pragma once
#include <functional>

// Every pause between two attempts of the server's database work goes
// through here, so tests can record the pauses instead of sleeping.
namespace db_pauses {

using PauseHandler = std::function<void(unsigned milliseconds)>;

// Sleeps, or hands the pause to the installed handler.
void Pause(unsigned milliseconds);

// An empty handler restores real sleeping.
void SetPauseHandler(PauseHandler handler);

}  // namespace db_pauses
