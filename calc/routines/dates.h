#pragma once
// Date helpers of the engine.

#include "platform/values/automation_date.h"

namespace tavinor::calc {

// Age in whole years on peildatum (today when peildatum is 0): the year
// difference, minus 1 when the birthday falls after the reference day. Both
// days are placed in the leap year 1980 for the comparison, so a person born
// on 29 February turns a year older on 1 March in other years.
int BepaalLeeftijd(Date peildatum, Date geboortedatum);

// Age on 31 December of the year before peildatum's year.
int LeeftijdEindVorigJaar(Date peildatum, Date geboortedatum);

int JaarVan(Date datum);
int MaandVan(Date datum);

// True for a birth date on or after 1 January 1946.
bool GeborenVanaf1946(Date geboortedatum);

}  // namespace tavinor::calc
