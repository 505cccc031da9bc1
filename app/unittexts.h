#pragma once

#include <QString>

namespace tavrel {

// The words of simbridge/plain_text.h for the window: what a unit type is called (its display
// name, or its code where the catalogue has none), its tooltip with its values and cost, and why
// the defender's losses leave its defences out.
QString unitCaption(int type);
QString unitToolTip(int type);
QString defenceCostNote();

}  // namespace tavrel
