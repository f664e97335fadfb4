#pragma once
// Payment reductions (afdrachtverminderingen) for low wages, long-term
// unemployed and education: their limits and amounts for one period.

namespace tavinor::calc {

// Test wage that asks for the limits only.
inline constexpr double kAlleenGrenzen = -9999999;

struct AfdrachtInvoer {
  int jaar = 0;
  int leeftijd = 0;
  double toetsloon = 0;  // kAlleenGrenzen: limits only
  bool AfLaagJn = false;
  bool AfWerkJn = false;
  bool AfSchoolJn = false;
  bool AfdrachtSchoolKorting = false;
  bool AfdrachtSchoolCombi = false;
  bool AfdrachtSchoolStage = false;
  bool AfdrachtSchoolCombiStage = false;
  bool AfdrachtSchool25GrensJn = false;
  int AfSchoolEVC = 0;
  bool AfSchoolEvc1x = false;
  bool AfdrachtWerk50plus = false;
  bool AfdrachtWerk311298 = false;
  double UrenPwk = 0;
  double CumulAfLaag = 0;
  double CumulAfWerk = 0;
  double CumulAfSchool = 0;
  double F = 0;  // time factor without holiday vouchers (per day on a day table)
  double E = 0;  // exact time factor (per day on a day table)
};

struct AfdrachtUitkomst {
  double AfLaagGrens = 0;
  double AfLaagWaarde = 0;
  double AfWerkGrens = 0;
  double AfWerkWaarde = 0;
  double AfSchoolGrens = 0;
  double AfSchoolWaarde = 0;
  double AfSamenloop = 0;  // joint maximum of low wages and education
};

// Limits and amounts of the period. Hours count up to 36 a week; amounts are
// yearly figures brought to the period and capped by what was used earlier
// this year. All 0 when a time factor is 0. A failure shows the
// internal-error warning and leaves the outputs as far as computed.
void Bepaalverminderingen(const AfdrachtInvoer& in, AfdrachtUitkomst& out);

}  // namespace tavinor::calc
