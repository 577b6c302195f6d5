#pragma once
#include <vector>

// The styles that take a new background chosen for the style at `position`,
// the style itself first: a message's name and timestamp rows (and, for
// incoming, the chat header) share its background. Even positions are the
// incoming side (0, 2, 6 follow), odd ones the outgoing side (1, 3 follow).
std::vector<int> StylesSharingBackground(int position);
