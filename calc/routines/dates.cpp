#include "calc/routines/dates.h"

namespace tavinor::calc {
namespace {

// The year in which both days of the birthday comparison are placed; a leap
// year, so that 29 February exists.
constexpr int kComparisonYear = 1980;

}  // namespace

int BepaalLeeftijd(Date peildatum, Date geboortedatum) {
  const CalendarDate reference = DecodeDate(peildatum == 0 ? Today() : peildatum);
  const CalendarDate birth = DecodeDate(geboortedatum);
  int age = reference.year - birth.year;
  if (EncodeDate(kComparisonYear, birth.month, birth.day) >
      EncodeDate(kComparisonYear, reference.month, reference.day)) {
    --age;
  }
  return age;
}

int LeeftijdEindVorigJaar(Date peildatum, Date geboortedatum) {
  const int year = JaarVan(peildatum == 0 ? Today() : peildatum);
  return BepaalLeeftijd(EncodeDate(year - 1, 12, 31), geboortedatum);
}

int JaarVan(Date datum) { return YearOf(datum); }
int MaandVan(Date datum) { return MonthOf(datum); }

bool GeborenVanaf1946(Date geboortedatum) { return geboortedatum >= EncodeDate(1946, 1, 1); }

}  // namespace tavinor::calc
