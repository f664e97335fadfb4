// Year rules 2003 to 2008: the maximum wage tax from nine-slot records, and
// the voucher days of the time factor.

#include <string>

#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rule_steps.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace year_steps {

// Maps a person to a 1-based slot in a nine-entry record. Below 65 the base slot is 1, or 2 with a
// tariff group above 0; from 65 it is 7 or 8. Colour 0 with a tariff group adds one. Below 65, an
// age at the end of the previous year of 57, 60 or 62 or more adds 1, 2 or 3 more. Example: age
// 61, previous-year age 60, group 1, colour 0 gives 2 + 1 + 2 = 5. The range runs from 1 up to 6
// below 65 and 9 from 65.
int MaximumSlot(int age, int age_end_of_previous_year, int tariefgroep, int tabelkleur) {
  const bool older = age >= 65;
  int slot = older ? (tariefgroep > 0 ? 8 : 7) : (tariefgroep > 0 ? 2 : 1);
  if (tabelkleur == 0 && tariefgroep >= 1) {
    ++slot;
    // The previous-year age steps apply only below 65. From 65 the colour bonus alone moves 8 to
    // 9.
    if (!older) {
      const int e = age_end_of_previous_year;
      if (e >= 62) {
        slot += 3;
      } else if (e >= 60) {
        slot += 2;
      } else if (e >= 57) {
        slot += 1;
      }
    }
  }
  return slot;
}

double MaximumFromRecord(const tables::MaximumRecord& record, Date geboortedatum, Date einddatum,
                         int tariefgroep, int tabelkleur, int herleiding) {
  // Only conversion rules 1, 7 and 8 have amounts in a record. Any other herleiding returns
  // kNoMaximum before any age is computed.
  const std::array<int, 9>* amounts = herleiding == 1   ? &record.rule1
                                      : herleiding == 7 ? &record.rule7
                                      : herleiding == 8 ? &record.rule8
                                                        : nullptr;
  if (amounts == nullptr) return tables::kNoMaximum;
  // The current age picks the 65 split, and the age at the end of the previous year picks the
  // 57/60/62 steps. MaximumSlot's 1..9 range makes slot - 1 a valid index for at().
  const int slot = MaximumSlot(BepaalLeeftijd(einddatum, geboortedatum),
                               LeeftijdEindVorigJaar(einddatum, geboortedatum), tariefgroep,
                               tabelkleur);
  // An empty entry (0) is a group the rule has no maximum for, not a maximum of nothing.
  const int amount = amounts->at(static_cast<std::size_t>(slot - 1));
  return amount == 0 ? tables::kNoMaximum : amount;
}

}  // namespace year_steps

namespace {

// The maximum of the record that starts in the given month, failing under
// "MaximumLoonbelasting." + variant.
double RecordMaximum(const char* variant, int year, int month, Date GeboorteDatum, Date Einddatum,
                     int Tariefgroep, int iTabelkleur, int iHerleiding) {
  // Appends the variant to the failure name; for example "2004_07" gives
  // MaximumLoonbelasting.2004_07. Fetching the record happens inside the guard too, so any
  // exception there also ends in 0.
  return Guarded(std::string("MaximumLoonbelasting.") + variant, 0.0, [&] {
    return year_steps::MaximumFromRecord(tables::MaximumRecordFrom(year, month), GeboorteDatum,
                                         Einddatum, Tariefgroep, iTabelkleur, iHerleiding);
  });
}

}  // namespace

// The 2003 January record serves every date before July 2003.
double TJaarRekenobject2003Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool, double) const {
  // No StartsBefore test: every end date that reaches this class uses the January 2003 record.
  return RecordMaximum("2003_07", 2003, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2003Jul::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // Each later class follows this pattern. End dates before its own start month go to the previous
  // class by a qualified, non-virtual call. From that month on, the class uses its own record.
  // Example: an end date in May 2003 goes to the April 2003 class.
  if (year_steps::StartsBefore(Einddatum, 2003, 7)) {
    return TJaarRekenobject2003Apr::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  // The July 2003 record serves end dates from July 2003 until a later class cuts in.
  return RecordMaximum("2003_07", 2003, 7, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2004Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // From 2004 ClassTimeFactor gets the fixed year 2004, not Jaar. Jaar 2005 on this class
  // therefore computes with 2004's values, under the label "2004".
  if (Jaar < 2004) return TJaarRekenobject2003Jul::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2004", 2004, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2004Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // January 2004 is the cut-off; end dates from then on use the record starting January 2004.
  if (year_steps::StartsBefore(Einddatum, 2004, 1)) {
    return TJaarRekenobject2003Jul::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2003_07", 2004, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2004Apr::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // End dates before April 2004 go down to the January class. From April the April 2004 record is
  // used.
  if (year_steps::StartsBefore(Einddatum, 2004, 4)) {
    return TJaarRekenobject2004Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2003_07", 2004, 4, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2004Jul::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // The July 2004 record applies from July. Its failure name switches to the 2004_07 variant,
  // which the 2005 class also uses.
  if (year_steps::StartsBefore(Einddatum, 2004, 7)) {
    return TJaarRekenobject2004Apr::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2004_07", 2004, 7, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2005Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // Before January 2005 the July 2004 class applies; from then on the record starting January 2005
  // is used.
  if (year_steps::StartsBefore(Einddatum, 2005, 1)) {
    return TJaarRekenobject2004Jul::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2004_07", 2005, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2006Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // As for 2004: from 2006 the year passed on is 2006 whatever Jaar is, labelled "2006".
  if (Jaar < 2006) return TJaarRekenobject2005Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2006", 2006, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2006Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // From January 2006 the 2006 record and the 2006_01 failure name apply.
  if (year_steps::StartsBefore(Einddatum, 2006, 1)) {
    return TJaarRekenobject2005Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2006_01", 2006, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2007Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // Years before 2007 go down the chain; 2007 and later compute with 2007.
  if (Jaar < 2007) return TJaarRekenobject2006Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2007", 2007, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2007Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // From January 2007 the 2007 record applies; earlier end dates go to the 2006 class.
  if (year_steps::StartsBefore(Einddatum, 2007, 1)) {
    return TJaarRekenobject2006Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2007_01", 2007, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

// The first 261-day factor: it serves 2007 and every earlier year.
double TJaarRekenobject2007Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // There is no year test here, so every Jaar reaching this method is passed through. The label
  // "2007" names the failure.
  return year_steps::ClassTimeFactor261(*this, "2007", Tabel, Vakantiebonnen, Jaar, Exact);
}

double TJaarRekenobject2008Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // Years before 2008 go to the 2007 class; 2008 and later compute with 2008's values.
  if (Jaar < 2008) return TJaarRekenobject2007Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2008", 2008, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2008Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // From January 2008 the 2008 record applies; it is the last record-based maximum in the chain.
  if (year_steps::StartsBefore(Einddatum, 2008, 1)) {
    return TJaarRekenobject2007Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return RecordMaximum("2008_01", 2008, 1, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                       iHerleiding);
}

double TJaarRekenobject2008Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // Years before 2008 go to the 2007 version, which accepts any year.
  if (Jaar < 2008) return TJaarRekenobject2007Jan::BerekenTijdFactor261(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor261(*this, "2008", Tabel, Vakantiebonnen, Jaar, Exact);
}

}  // namespace tavinor::calc
