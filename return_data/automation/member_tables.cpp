// The member tables of Rovena's four interfaces: names, dispids and types in
// function-table order. They drive name look-up, Invoke, the type
// information and registration.
#include "return_data/automation/rovena_interfaces.h"

#include "platform/automation/server/member_table.h"

using namespace tavinor::automation;

// The row of a property of a description file; a date says so.
#define ROVENA_MEMBER_PROPERTY(Interface, member, dispid, kind) \
  Property(#member, dispid, &Interface::get_##member, &Interface::put_##member) ROVENA_MEMBER_MARK_##kind
#define ROVENA_MEMBER_MARK_Integer
#define ROVENA_MEMBER_MARK_Cardinal
#define ROVENA_MEMBER_MARK_Currency
#define ROVENA_MEMBER_MARK_Date .Date()

const InterfaceDescription& IRovenaXtd::members() {
  static const InterfaceDescription description(
      "IRovenaXtd", IRovenaXtd::iid, "Dispatch interface for Rovena Object",
      {
          Property("NmIp", 1, &IRovenaXtd::get_NmIp, &IRovenaXtd::put_NmIp),
          Property("LhNr", 2, &IRovenaXtd::get_LhNr, &IRovenaXtd::put_LhNr),
          Method("AddCollectief", 3, &IRovenaXtd::AddCollectief),
          Method("AddWerknemer", 4, &IRovenaXtd::AddWerknemer),
          Property("Contactpersoon", 6, &IRovenaXtd::get_Contactpersoon, &IRovenaXtd::put_Contactpersoon),
          Property("Telefoonnummer", 7, &IRovenaXtd::get_Telefoonnummer, &IRovenaXtd::put_Telefoonnummer),
          PropertyGet("Xml", 9, &IRovenaXtd::get_Xml),
          Property("PeriodeID", 5, &IRovenaXtd::get_PeriodeID, &IRovenaXtd::put_PeriodeID),
          Method("ClearDB", 8, &IRovenaXtd::ClearDB),
          PropertyGet("BerichtID", 10, &IRovenaXtd::get_BerichtID),
          Method("BerichtIsVerzonden", 11, &IRovenaXtd::BerichtIsVerzonden).Parameters({"id"}),
          PropertyGet("VolgNr", 12, &IRovenaXtd::get_VolgNr),
          Method("ClearPeriode", 13, &IRovenaXtd::ClearPeriode).Parameters({"PeriodeID", "Lhnummer"}),
          Property("TotaalGeneraal", 14, &IRovenaXtd::get_TotaalGeneraal, &IRovenaXtd::put_TotaalGeneraal),
          Property("Correcties", 15, &IRovenaXtd::get_Correcties, &IRovenaXtd::put_Correcties),
      });
  return description;
}

const InterfaceDescription& IRovenaSaveControl::members() {
  static const InterfaceDescription description(
      "IRovenaSaveControl", IRovenaSaveControl::iid, "Delivery before storing for Rovena Object",
      {
          Property("HoldSave", 1, &IRovenaSaveControl::get_HoldSave, &IRovenaSaveControl::put_HoldSave),
          Method("CommitHeldSave", 2, &IRovenaSaveControl::CommitHeldSave),
          Method("DiscardHeldSave", 3, &IRovenaSaveControl::DiscardHeldSave),
      });
  return description;
}

const InterfaceDescription& ILAWerknemer::members() {
  static const InterfaceDescription description(
      "ILAWerknemer", ILAWerknemer::iid, "Dispatch interface for LAWerknemer Object",
      {
          Property("CAO", 1, &ILAWerknemer::get_CAO, &ILAWerknemer::put_CAO),
          Property("CdAard", 2, &ILAWerknemer::get_CdAard, &ILAWerknemer::put_CdAard),
          Property("CDBepTd", 4, &ILAWerknemer::get_CDBepTd, &ILAWerknemer::put_CDBepTd),
          Property("CdIncInkVerm", 5, &ILAWerknemer::get_CdIncInkVerm, &ILAWerknemer::put_CdIncInkVerm),
          Property("CdZvw", 6, &ILAWerknemer::get_CdZvw, &ILAWerknemer::put_CdZvw),
          Property("DatAanv", 7, &ILAWerknemer::get_DatAanv, &ILAWerknemer::put_DatAanv).Date(),
          Property("GebDat", 8, &ILAWerknemer::get_GebDat, &ILAWerknemer::put_GebDat).Date(),
          Property("Gesl", 10, &ILAWerknemer::get_Gesl, &ILAWerknemer::put_Gesl),
          Property("HuisNr", 11, &ILAWerknemer::get_HuisNr, &ILAWerknemer::put_HuisNr),
          Property("HuisNrToev", 12, &ILAWerknemer::get_HuisNrToev, &ILAWerknemer::put_HuisNrToev),
          Property("IndLhKort", 13, &ILAWerknemer::get_IndLhKort, &ILAWerknemer::put_IndLhKort),
          Property("IndRglmArb", 14, &ILAWerknemer::get_IndRglmArb, &ILAWerknemer::put_IndRglmArb),
          Property("IndSA03", 15, &ILAWerknemer::get_IndSA03, &ILAWerknemer::put_IndSA03),
          Property("IndSA43", 16, &ILAWerknemer::get_IndSA43, &ILAWerknemer::put_IndSA43),
          Property("IndVakBn", 17, &ILAWerknemer::get_IndVakBn, &ILAWerknemer::put_IndVakBn),
          Property("IndWAO", 18, &ILAWerknemer::get_IndWAO, &ILAWerknemer::put_IndWAO),
          Property("IndWW", 19, &ILAWerknemer::get_IndWW, &ILAWerknemer::put_IndWW),
          Property("IndZw", 20, &ILAWerknemer::get_IndZw, &ILAWerknemer::put_IndZw),
          Property("LandCD", 21, &ILAWerknemer::get_LandCD, &ILAWerknemer::put_LandCD),
          Property("LbTab", 22, &ILAWerknemer::get_LbTab, &ILAWerknemer::put_LbTab),
          Property("Nat", 23, &ILAWerknemer::get_Nat, &ILAWerknemer::put_Nat),
          Property("PC", 24, &ILAWerknemer::get_PC, &ILAWerknemer::put_PC),
          Property("Regio", 25, &ILAWerknemer::get_Regio, &ILAWerknemer::put_Regio),
          Property("SignNm", 26, &ILAWerknemer::get_SignNm, &ILAWerknemer::put_SignNm),
          Property("sofinr", 27, &ILAWerknemer::get_sofinr, &ILAWerknemer::put_sofinr),
          Property("SrtIV", 28, &ILAWerknemer::get_SrtIV, &ILAWerknemer::put_SrtIV),
          Property("Str", 29, &ILAWerknemer::get_Str, &ILAWerknemer::put_Str),
          Property("Voorl", 30, &ILAWerknemer::get_Voorl, &ILAWerknemer::put_Voorl),
          Property("Voorv", 31, &ILAWerknemer::get_Voorv, &ILAWerknemer::put_Voorv),
          Property("Woonpl", 32, &ILAWerknemer::get_Woonpl, &ILAWerknemer::put_Woonpl),
          Method("AddNominatief", 33, &ILAWerknemer::AddNominatief),
          Property("CdInvlVpl", 34, &ILAWerknemer::get_CdInvlVpl, &ILAWerknemer::put_CdInvlVpl),
          Property("PersNr", 35, &ILAWerknemer::get_PersNr, &ILAWerknemer::put_PersNr),
          Property("Uitdienst", 36, &ILAWerknemer::get_Uitdienst, &ILAWerknemer::put_Uitdienst).Date(),
          Property("Sect", 37, &ILAWerknemer::get_Sect, &ILAWerknemer::put_Sect),
          Property("RisGrp", 38, &ILAWerknemer::get_RisGrp, &ILAWerknemer::put_RisGrp),
          Property("CdRdnGnBijt", 9, &ILAWerknemer::get_CdRdnGnBijt, &ILAWerknemer::put_CdRdnGnBijt),
          Property("FsIndFZ", 39, &ILAWerknemer::get_FsIndFZ, &ILAWerknemer::put_FsIndFZ),
          Property("NumIV", 40, &ILAWerknemer::get_NumIV, &ILAWerknemer::put_NumIV),
          Property("IndPkAgh", 41, &ILAWerknemer::get_IndPkAgh, &ILAWerknemer::put_IndPkAgh),
          Property("IndPkNwArbvOudWn", 42, &ILAWerknemer::get_IndPkNwArbvOudWn, &ILAWerknemer::put_IndPkNwArbvOudWn),
          Property("IndPkInDnstOudWn", 43, &ILAWerknemer::get_IndPkInDnstOudWn, &ILAWerknemer::put_IndPkInDnstOudWn),
          Property("IndPma", 44, &ILAWerknemer::get_IndPma, &ILAWerknemer::put_IndPma),
          Property("IndWgldOudRegl", 45, &ILAWerknemer::get_IndWgldOudRegl, &ILAWerknemer::put_IndWgldOudRegl),
      });
  return description;
}

const InterfaceDescription& ILACollectief::members() {
  static const InterfaceDescription description(
      "ILACollectief", ILACollectief::iid, "Dispatch interface for LACollectief Object",
      {
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_MEMBER_PROPERTY(ILACollectief, member, dispid, kind),
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
      });
  return description;
}

const InterfaceDescription& ILANominatief::members() {
  static const InterfaceDescription description(
      "ILANominatief", ILANominatief::iid, "Dispatch interface for LANominatief Object",
      {
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_MEMBER_PROPERTY(ILANominatief, member, dispid, kind),
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
      });
  return description;
}
