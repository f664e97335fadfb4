/*
 * Builds the Dutch internal-error text naming a routine and shows it as a warning box under the
 * engine caption with one OK button.
 */
#include "calc/routines/internal_error.h"

#include "platform/ui/message_service.h"

namespace tavinor::calc {

std::string InternalErrorText(std::string_view routine) {
  std::string text = "Interne fout (";
  text += routine;
  text += "). Neem contact op met de Helpdesk als dit probleem zich voor blijft doen.";
  return text;
}

void ShowInternalError(std::string_view routine) {
  ui::Show(std::string(kEngineCaption), InternalErrorText(routine), ui::Icon::Warning,
           ui::Buttons::Ok);
}

}  // namespace tavinor::calc
