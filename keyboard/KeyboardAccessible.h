#pragma once

namespace notara::keyboard {

// Lets assistive tools see the painted keyboard as 61 push buttons named by
// their notes, each pressed as a click is. Idempotent.
void installKeyboardAccessibility();

} // namespace notara::keyboard
