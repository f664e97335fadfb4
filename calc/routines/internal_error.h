#pragma once
// Failure handling of the engine's routines: a routine that fails shows the
// internal-error warning naming itself and hands back a neutral value, and
// the calculation goes on.

#include <string>
#include <string_view>

namespace tavinor::calc {

// Caption of the engine's message boxes.
inline constexpr std::string_view kEngineCaption = "ZORB Loonberekeningsmodule";

// "Interne fout (" + routine + "). Neem contact op met de Helpdesk als dit
// probleem zich voor blijft doen."
std::string InternalErrorText(std::string_view routine);

// Shows the internal-error warning with one OK button.
void ShowInternalError(std::string_view routine);

// Runs body and returns its result; when it throws, shows the internal-error
// warning naming the routine and returns the neutral value instead.
template <typename T, typename Body>
T Guarded(std::string_view routine, T neutral, Body&& body) {
  try {
    return body();
  } catch (...) {
    ShowInternalError(routine);
    return neutral;
  }
}

// As above for routines whose results are outputs: false after a failure.
template <typename Body>
bool GuardedAction(std::string_view routine, Body&& body) {
  try {
    body();
    return true;
  } catch (...) {
    ShowInternalError(routine);
    return false;
  }
}

}  // namespace tavinor::calc
