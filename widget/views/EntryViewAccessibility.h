#pragma once

namespace widget {

// Makes the parts of PelzuWidgetEntryView known to assistive technology: the
// device card as a link named after the device, the wake ring as a button
// labelled with "wakeUp", each tile as a button labelled with its action.
// Installed once, by the first view made.
void installEntryViewAccessibility();

} // namespace widget
