/*
 * Gives the window its unit names, tooltips and defence cost note as QString, converted from the
 * texts of simbridge.
 */
#include "app/unittexts.h"

#include "simbridge/plain_text.h"

namespace tavrel {

namespace {

QString fromUtf8(std::string_view text) {
    // The size is passed because a string_view need not end in a null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString unitCaption(int type) {
    return fromUtf8(unitDisplayName(type));
}

QString unitToolTip(int type) {
    return QString::fromStdString(unitDescription(type));
}

QString defenceCostNote() {
    return fromUtf8(kDefenceCostNote);
}

}  // namespace tavrel
