#pragma once

#include "calc/panel/calclogic.h"

namespace tavrel::calc {

// The calculator's inputs kept between starts in the application's settings, under
// "calculator/enemy/" and "calculator/own/": drive levels, speed, start, distance, finish, the
// ticked unit types, and the enemy's arrival. Texts are kept as typed.
namespace memory {

// Writes the inputs of both sides.
void save(const SideControls& enemy, const SideControls& own);

// Puts the side's saved inputs into its controls; false when nothing of the side was saved. A
// value of the wrong shape is left out and its control keeps its text.
bool restore(Side side, const SideControls& c);

}  // namespace memory

}  // namespace tavrel::calc
