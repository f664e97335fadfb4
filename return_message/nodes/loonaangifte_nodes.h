#pragma once
// The element classes of the loonaangifte message (schema 2011/01), one per
// element type with children. Each has one accessor per child element, named
// after it: for a simple child `X()` reads the text in the element's format and
// `SetX(value)` writes it; for a complex child `X()` gives its node; for a
// repeated child `X()` gives the list of its items (Count, Items, Add,
// Insert). Any child reached this way is made at the end of its parent's
// children when it is missing, so build the elements in message order and
// touch an optional one only when it is to be written.
//
// Value types: texts are UTF-8; numbers are set as 32-bit integers and read
// back as 32-bit integers where the message holds whole-euro collective
// amounts (and `Saldo`, `TotGen`, `PrLnWgf`/`PrWgf` of `Wgf`), else as 64-bit
// integers; amounts are Currency, written "0.00"; dates and time stamps are
// automation dates; indicators are bools ("J"/"N"); `CdBepTd` and `CdZvw` are
// one UTF-16 character; `SofiNr` is an unsigned 32-bit number.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"
#include "return_message/nodes/xml_node.h"

namespace tavinor::return_message {

// The namespace of the loonaangifte schema 2011/01, set on the root as `xmlns`.
inline constexpr const char* kLoonaangifteNamespace =
    "http://xml.belastingdienst.nl/schemas/Loonaangifte/2011/01";

class TXMLCollectieveAangifteTijdvakAangifteType;

// A sector fund group (`Wgf`) of a collective return.
class TXMLWgf : public TXMLNode {
 public:
  TXMLWgf() = default;
  explicit TXMLWgf(const TXMLNode& node) : TXMLNode(node) {}

  int64_t Sect() const { return GetInt64("Sect"); }
  void SetSect(int32_t value) const { SetInteger("Sect", value); }
  int64_t RisGrp() const { return GetInt64("RisGrp"); }
  void SetRisGrp(int32_t value) const { SetInteger("RisGrp", value); }
  int32_t PrLnWgf() const { return GetInt32("PrLnWgf"); }
  void SetPrLnWgf(int32_t value) const { SetInteger("PrLnWgf", value); }
  int32_t PrWgf() const { return GetInt32("PrWgf"); }
  void SetPrWgf(int32_t value) const { SetInteger("PrWgf", value); }
};

// A balance line for an earlier period whose total to pay changed.
class TXMLSaldoCorrectiesVoorgaandTijdvak : public TXMLNode {
 public:
  TXMLSaldoCorrectiesVoorgaandTijdvak() = default;
  explicit TXMLSaldoCorrectiesVoorgaandTijdvak(const TXMLNode& node) : TXMLNode(node) {}

  Date DatAanvTv() const { return GetDate("DatAanvTv"); }
  void SetDatAanvTv(Date value) const { SetDate("DatAanvTv", value); }
  Date DatEindTv() const { return GetDate("DatEindTv"); }
  void SetDatEindTv(Date value) const { SetDate("DatEindTv", value); }
  int32_t Saldo() const { return GetInt32("Saldo"); }
  void SetSaldo(int32_t value) const { SetInteger("Saldo", value); }
};
using TXMLSaldoCorrectiesVoorgaandTijdvakList = TXMLNodeList<TXMLSaldoCorrectiesVoorgaandTijdvak>;

// The collective return, correction kind (under `TijdvakCorrectie`); also the base of the period
// kind. All values are whole euros.
class TXMLCollectieveAangifteType : public TXMLNode {
 public:
  TXMLCollectieveAangifteType() = default;
  explicit TXMLCollectieveAangifteType(const TXMLNode& node) : TXMLNode(node) {}

  // Whether this is the period kind (the collective return under
  // VolledigeAangifte or AanvullendeAangifte) rather than a correction's.
  bool IsTijdvakAangifte() const;
  // The same element as the period kind. Throws std::logic_error when it is
  // the correction kind.
  TXMLCollectieveAangifteTijdvakAangifteType AsTijdvakAangifte() const;

  // The children that hold a total of the collective record
  // (collectief.def). `Wgf` reaches the first sector fund group; a second one
  // is added with AddChild("Wgf") and viewed as TXMLWgf.
#define ROVENA_NODE_TOTAL_Sent(place, Element) ROVENA_NODE_TOTAL_Spare(Element)
#define ROVENA_NODE_TOTAL_NotZero(place, Element) ROVENA_NODE_TOTAL_Spare(Element)
#define ROVENA_NODE_TOTAL_FundGroups(place, Element) ROVENA_NODE_TOTAL_Spare(Element)
#define ROVENA_NODE_TOTAL_Spare(Element)                                 \
  int32_t Element() const { return GetInt32(#Element); }                 \
  void Set##Element(int32_t value) const { SetInteger(#Element, value); }
#define ROVENA_NODE_TOTAL_NotSent
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_NODE_TOTAL_##message
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
  TXMLWgf Wgf() const { return Child<TXMLWgf>("Wgf"); }
};

// The collective return of the period itself (under `VolledigeAangifte`): the rows of the
// correction kind, then the balance lines and the grand total.
class TXMLCollectieveAangifteTijdvakAangifteType : public TXMLCollectieveAangifteType {
 public:
  TXMLCollectieveAangifteTijdvakAangifteType() = default;
  explicit TXMLCollectieveAangifteTijdvakAangifteType(const TXMLNode& node)
      : TXMLCollectieveAangifteType(node) {}

  TXMLSaldoCorrectiesVoorgaandTijdvakList SaldoCorrectiesVoorgaandTijdvak() const {
    return TXMLSaldoCorrectiesVoorgaandTijdvakList(*this, "SaldoCorrectiesVoorgaandTijdvak");
  }
  int32_t TotGen() const { return GetInt32("TotGen"); }
  void SetTotGen(int32_t value) const { SetInteger("TotGen", value); }
};

// An address in the Netherlands.
class TXMLAdresBinnenlandType : public TXMLNode {
 public:
  TXMLAdresBinnenlandType() = default;
  explicit TXMLAdresBinnenlandType(const TXMLNode& node) : TXMLNode(node) {}

  std::string Str() const { return ChildText("Str"); }
  void SetStr(std::string_view value) const { SetChildText("Str", value); }
  int64_t HuisNr() const { return GetInt64("HuisNr"); }
  void SetHuisNr(int32_t value) const { SetInteger("HuisNr", value); }
  std::string HuisNrToev() const { return ChildText("HuisNrToev"); }
  void SetHuisNrToev(std::string_view value) const { SetChildText("HuisNrToev", value); }
  std::string LocOms() const { return ChildText("LocOms"); }
  void SetLocOms(std::string_view value) const { SetChildText("LocOms", value); }
  std::string Pc() const { return ChildText("Pc"); }
  void SetPc(std::string_view value) const { SetChildText("Pc", value); }
  std::string Woonpl() const { return ChildText("Woonpl"); }
  void SetWoonpl(std::string_view value) const { SetChildText("Woonpl", value); }
};

// An address abroad; `HuisNr` is text here.
class TXMLAdresBuitenlandType : public TXMLNode {
 public:
  TXMLAdresBuitenlandType() = default;
  explicit TXMLAdresBuitenlandType(const TXMLNode& node) : TXMLNode(node) {}

  std::string Str() const { return ChildText("Str"); }
  void SetStr(std::string_view value) const { SetChildText("Str", value); }
  std::string HuisNr() const { return ChildText("HuisNr"); }
  void SetHuisNr(std::string_view value) const { SetChildText("HuisNr", value); }
  std::string LocOms() const { return ChildText("LocOms"); }
  void SetLocOms(std::string_view value) const { SetChildText("LocOms", value); }
  std::string Pc() const { return ChildText("Pc"); }
  void SetPc(std::string_view value) const { SetChildText("Pc", value); }
  std::string Woonpl() const { return ChildText("Woonpl"); }
  void SetWoonpl(std::string_view value) const { SetChildText("Woonpl", value); }
  std::string Reg() const { return ChildText("Reg"); }
  void SetReg(std::string_view value) const { SetChildText("Reg", value); }
  std::string LandCd() const { return ChildText("LandCd"); }
  void SetLandCd(std::string_view value) const { SetChildText("LandCd", value); }
};

// The person of an income relationship, without the address.
class TXMLNatuurlijkPersoonType : public TXMLNode {
 public:
  TXMLNatuurlijkPersoonType() = default;
  explicit TXMLNatuurlijkPersoonType(const TXMLNode& node) : TXMLNode(node) {}

  // `SofiNr` is written with at least nine digits ("012345678").
  uint32_t SofiNr() const { return GetNumber9("SofiNr"); }
  void SetSofiNr(uint32_t value) const { SetNumber9("SofiNr", value); }
  std::string Voorl() const { return ChildText("Voorl"); }
  void SetVoorl(std::string_view value) const { SetChildText("Voorl", value); }
  std::string Voorv() const { return ChildText("Voorv"); }
  void SetVoorv(std::string_view value) const { SetChildText("Voorv", value); }
  std::string SignNm() const { return ChildText("SignNm"); }
  void SetSignNm(std::string_view value) const { SetChildText("SignNm", value); }
  Date Gebdat() const { return GetDate("Gebdat"); }
  void SetGebdat(Date value) const { SetDate("Gebdat", value); }
  int64_t Nat() const { return GetInt64("Nat"); }
  void SetNat(int32_t value) const { SetInteger("Nat", value); }
  int64_t Gesl() const { return GetInt64("Gesl"); }
  void SetGesl(int32_t value) const { SetInteger("Gesl", value); }
};

// `NatuurlijkPersoon`: the person with the address at home or abroad.
class TXMLNatuurlijkPersoon : public TXMLNatuurlijkPersoonType {
 public:
  TXMLNatuurlijkPersoon() = default;
  explicit TXMLNatuurlijkPersoon(const TXMLNode& node) : TXMLNatuurlijkPersoonType(node) {}

  TXMLAdresBinnenlandType AdresBinnenland() const {
    return Child<TXMLAdresBinnenlandType>("AdresBinnenland");
  }
  TXMLAdresBuitenlandType AdresBuitenland() const {
    return Child<TXMLAdresBuitenlandType>("AdresBuitenland");
  }
};

// `Inkomstenperiode`: the employee's codes for the period.
class TXMLInkomstenperiodeInitieelType : public TXMLNode {
 public:
  TXMLInkomstenperiodeInitieelType() = default;
  explicit TXMLInkomstenperiodeInitieelType(const TXMLNode& node) : TXMLNode(node) {}

  Date DatAanv() const { return GetDate("DatAanv"); }
  void SetDatAanv(Date value) const { SetDate("DatAanv", value); }
  int64_t SrtIV() const { return GetInt64("SrtIV"); }
  void SetSrtIV(int32_t value) const { SetInteger("SrtIV", value); }
  int64_t CdAard() const { return GetInt64("CdAard"); }
  void SetCdAard(int32_t value) const { SetInteger("CdAard", value); }
  std::string CdInvlVpl() const { return ChildText("CdInvlVpl"); }
  void SetCdInvlVpl(std::string_view value) const { SetChildText("CdInvlVpl", value); }
  char16_t CdBepTd() const { return GetChar("CdBepTd"); }
  void SetCdBepTd(char16_t value) const { SetChar("CdBepTd", value); }
  int64_t FsIndFZ() const { return GetInt64("FsIndFZ"); }
  void SetFsIndFZ(int32_t value) const { SetInteger("FsIndFZ", value); }
  int64_t CAO() const { return GetInt64("CAO"); }
  void SetCAO(int32_t value) const { SetInteger("CAO", value); }
  bool IndPkAgh() const { return GetIndicator("IndPkAgh"); }
  void SetIndPkAgh(bool value) const { SetIndicator("IndPkAgh", value); }
  bool IndPkNwArbvOudWn() const { return GetIndicator("IndPkNwArbvOudWn"); }
  void SetIndPkNwArbvOudWn(bool value) const { SetIndicator("IndPkNwArbvOudWn", value); }
  bool IndPkInDnstOudWn() const { return GetIndicator("IndPkInDnstOudWn"); }
  void SetIndPkInDnstOudWn(bool value) const { SetIndicator("IndPkInDnstOudWn", value); }
  bool IndLhKort() const { return GetIndicator("IndLhKort"); }
  void SetIndLhKort(bool value) const { SetIndicator("IndLhKort", value); }
  std::string CdRdnGnBijt() const { return ChildText("CdRdnGnBijt"); }
  void SetCdRdnGnBijt(std::string_view value) const { SetChildText("CdRdnGnBijt", value); }
  std::string LbTab() const { return ChildText("LbTab"); }
  void SetLbTab(std::string_view value) const { SetChildText("LbTab", value); }
  bool IndWAO() const { return GetIndicator("IndWAO"); }
  void SetIndWAO(bool value) const { SetIndicator("IndWAO", value); }
  bool IndWW() const { return GetIndicator("IndWW"); }
  void SetIndWW(bool value) const { SetIndicator("IndWW", value); }
  bool IndZW() const { return GetIndicator("IndZW"); }
  void SetIndZW(bool value) const { SetIndicator("IndZW", value); }
  bool IndPma() const { return GetIndicator("IndPma"); }
  void SetIndPma(bool value) const { SetIndicator("IndPma", value); }
  bool IndWgldOudRegl() const { return GetIndicator("IndWgldOudRegl"); }
  void SetIndWgldOudRegl(bool value) const { SetIndicator("IndWgldOudRegl", value); }
  char16_t CdZvw() const { return GetChar("CdZvw"); }
  void SetCdZvw(char16_t value) const { SetChar("CdZvw", value); }
  bool IndVakBn() const { return GetIndicator("IndVakBn"); }
  void SetIndVakBn(bool value) const { SetIndicator("IndVakBn", value); }
  bool IndSA71() const { return GetIndicator("IndSA71"); }
  void SetIndSA71(bool value) const { SetIndicator("IndSA71", value); }
  bool IndSA72() const { return GetIndicator("IndSA72"); }
  void SetIndSA72(bool value) const { SetIndicator("IndSA72", value); }
  bool IndSA43() const { return GetIndicator("IndSA43"); }
  void SetIndSA43(bool value) const { SetIndicator("IndSA43", value); }
  bool IndSA03() const { return GetIndicator("IndSA03"); }
  void SetIndSA03(bool value) const { SetIndicator("IndSA03", value); }
  std::string CdIncInkVerm() const { return ChildText("CdIncInkVerm"); }
  void SetCdIncInkVerm(std::string_view value) const { SetChildText("CdIncInkVerm", value); }
};
using TXMLInkomstenperiodeInitieelTypeList = TXMLNodeList<TXMLInkomstenperiodeInitieelType>;

// `SectorRisicogroep`: sector and risk group; the two amounts are given as ready texts in the
// amount format.
class TXMLSectorRisicogroepType : public TXMLNode {
 public:
  TXMLSectorRisicogroepType() = default;
  explicit TXMLSectorRisicogroepType(const TXMLNode& node) : TXMLNode(node) {}

  Date DatAanv() const { return GetDate("DatAanv"); }
  void SetDatAanv(Date value) const { SetDate("DatAanv", value); }
  Date DatEind() const { return GetDate("DatEind"); }
  void SetDatEind(Date value) const { SetDate("DatEind", value); }
  int64_t Sect() const { return GetInt64("Sect"); }
  void SetSect(int32_t value) const { SetInteger("Sect", value); }
  int64_t RisGrp() const { return GetInt64("RisGrp"); }
  void SetRisGrp(int32_t value) const { SetInteger("RisGrp", value); }
  std::string PrWgf() const { return ChildText("PrWgf"); }
  void SetPrWgf(std::string_view value) const { SetChildText("PrWgf", value); }
  std::string PrLnPrSectFnds() const { return ChildText("PrLnPrSectFnds"); }
  void SetPrLnPrSectFnds(std::string_view value) const { SetChildText("PrLnPrSectFnds", value); }
};
using TXMLSectorRisicogroepTypeList = TXMLNodeList<TXMLSectorRisicogroepType>;

// `Werknemergegevens`: the employee's amounts of the period (amount format), and two counts.
class TXMLWerknemergegevensType : public TXMLNode {
 public:
  TXMLWerknemergegevensType() = default;
  explicit TXMLWerknemergegevensType(const TXMLNode& node) : TXMLNode(node) {}

  // The children that hold a field of the per-period record (nominatief.def).
#define ROVENA_NODE_Currency(message) ROVENA_NODE_AMOUNT_##message
#define ROVENA_NODE_Cardinal(message) ROVENA_NODE_COUNT_##message
#define ROVENA_NODE_Integer(message) ROVENA_NODE_NONE_##message
#define ROVENA_NODE_Date(message) ROVENA_NODE_NONE_##message
#define ROVENA_NODE_AMOUNT_Sent(place, Element) ROVENA_NODE_AMOUNT_Spare(Element)
#define ROVENA_NODE_AMOUNT_Spare(Element)                                  \
  Currency Element() const { return GetAmount(#Element); }                 \
  void Set##Element(Currency value) const { SetAmount(#Element, value); }
#define ROVENA_NODE_AMOUNT_NotSent
#define ROVENA_NODE_COUNT_Sent(place, Element)                             \
  int64_t Element() const { return GetInt64(#Element); }                   \
  void Set##Element(int32_t value) const { SetInteger(#Element, value); }
#define ROVENA_NODE_COUNT_NotSent
#define ROVENA_NODE_NONE_NotSent
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) \
  ROVENA_NODE_##kind(message)
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
  // Children no record field fills.
  Currency BedrZdAftr() const { return GetAmount("BedrZdAftr"); }
  void SetBedrZdAftr(Currency value) const { SetAmount("BedrZdAftr", value); }
  Currency BedrAlInWWB() const { return GetAmount("BedrAlInWWB"); }
  void SetBedrAlInWWB(Currency value) const { SetAmount("BedrAlInWWB", value); }
  Currency BedrRchtAl() const { return GetAmount("BedrRchtAl"); }
  void SetBedrRchtAl(Currency value) const { SetAmount("BedrRchtAl", value); }
};

// The part every income relationship shares.
class TXMLInkomstenverhoudingType : public TXMLNode {
 public:
  TXMLInkomstenverhoudingType() = default;
  explicit TXMLInkomstenverhoudingType(const TXMLNode& node) : TXMLNode(node) {}

  int64_t NumIV() const { return GetInt64("NumIV"); }
  void SetNumIV(int32_t value) const { SetInteger("NumIV", value); }
  std::string AandIV() const { return ChildText("AandIV"); }
  void SetAandIV(std::string_view value) const { SetChildText("AandIV", value); }
  Date DatAanv() const { return GetDate("DatAanv"); }
  void SetDatAanv(Date value) const { SetDate("DatAanv", value); }
  Date DatEind() const { return GetDate("DatEind"); }
  void SetDatEind(Date value) const { SetDate("DatEind", value); }
  std::string RdnEindFlx() const { return ChildText("RdnEindFlx"); }
  void SetRdnEindFlx(std::string_view value) const { SetChildText("RdnEindFlx", value); }
  std::string PersNr() const { return ChildText("PersNr"); }
  void SetPersNr(std::string_view value) const { SetChildText("PersNr", value); }
};

// `InkomstenverhoudingInitieel`: the income relationship of one employee.
class TXMLInkomstenverhoudingInitieelType : public TXMLInkomstenverhoudingType {
 public:
  TXMLInkomstenverhoudingInitieelType() = default;
  explicit TXMLInkomstenverhoudingInitieelType(const TXMLNode& node)
      : TXMLInkomstenverhoudingType(node) {}

  // `Inkomstenperiode` and `SectorRisicogroep` are lists: each is added with Add.
  TXMLNatuurlijkPersoon NatuurlijkPersoon() const {
    return Child<TXMLNatuurlijkPersoon>("NatuurlijkPersoon");
  }
  TXMLInkomstenperiodeInitieelTypeList Inkomstenperiode() const {
    return TXMLInkomstenperiodeInitieelTypeList(*this, "Inkomstenperiode");
  }
  TXMLSectorRisicogroepTypeList SectorRisicogroep() const {
    return TXMLSectorRisicogroepTypeList(*this, "SectorRisicogroep");
  }
  TXMLWerknemergegevensType Werknemergegevens() const {
    return Child<TXMLWerknemergegevensType>("Werknemergegevens");
  }
};
using TXMLInkomstenverhoudingInitieelTypeList = TXMLNodeList<TXMLInkomstenverhoudingInitieelType>;

// `InkomstenverhoudingIntrekking`: withdrawal of an income relationship.
class TXMLInkomstenverhoudingIntrekkingType : public TXMLNode {
 public:
  TXMLInkomstenverhoudingIntrekkingType() = default;
  explicit TXMLInkomstenverhoudingIntrekkingType(const TXMLNode& node) : TXMLNode(node) {}

  int64_t NumIV() const { return GetInt64("NumIV"); }
  void SetNumIV(int32_t value) const { SetInteger("NumIV", value); }
  std::string AandIV() const { return ChildText("AandIV"); }
  void SetAandIV(std::string_view value) const { SetChildText("AandIV", value); }
  uint32_t SofiNr() const { return GetNumber9("SofiNr"); }
  void SetSofiNr(uint32_t value) const { SetNumber9("SofiNr", value); }
  std::string PersNr() const { return ChildText("PersNr"); }
  void SetPersNr(std::string_view value) const { SetChildText("PersNr", value); }
};
using TXMLInkomstenverhoudingIntrekkingTypeList =
    TXMLNodeList<TXMLInkomstenverhoudingIntrekkingType>;

// `VolledigeAangifte`: the complete return of the period.
class TXMLVolledigeAangifte : public TXMLNode {
 public:
  TXMLVolledigeAangifte() = default;
  explicit TXMLVolledigeAangifte(const TXMLNode& node) : TXMLNode(node) {}

  TXMLCollectieveAangifteTijdvakAangifteType CollectieveAangifte() const {
    return Child<TXMLCollectieveAangifteTijdvakAangifteType>("CollectieveAangifte");
  }
  TXMLInkomstenverhoudingInitieelTypeList InkomstenverhoudingInitieel() const {
    return TXMLInkomstenverhoudingInitieelTypeList(*this, "InkomstenverhoudingInitieel");
  }
};

// `AanvullendeAangifte`: a supplementary return of the period.
class TXMLAanvullendeAangifte : public TXMLNode {
 public:
  TXMLAanvullendeAangifte() = default;
  explicit TXMLAanvullendeAangifte(const TXMLNode& node) : TXMLNode(node) {}

  TXMLCollectieveAangifteTijdvakAangifteType CollectieveAangifte() const {
    return Child<TXMLCollectieveAangifteTijdvakAangifteType>("CollectieveAangifte");
  }
  TXMLInkomstenverhoudingInitieelTypeList InkomstenverhoudingInitieel() const {
    return TXMLInkomstenverhoudingInitieelTypeList(*this, "InkomstenverhoudingInitieel");
  }
  TXMLInkomstenverhoudingIntrekkingTypeList InkomstenverhoudingIntrekking() const {
    return TXMLInkomstenverhoudingIntrekkingTypeList(*this, "InkomstenverhoudingIntrekking");
  }
};

// `TijdvakAangifte`: the return of the period itself.
class TXMLTijdvakAangifteType : public TXMLNode {
 public:
  TXMLTijdvakAangifteType() = default;
  explicit TXMLTijdvakAangifteType(const TXMLNode& node) : TXMLNode(node) {}

  Date DatAanvTv() const { return GetDate("DatAanvTv"); }
  void SetDatAanvTv(Date value) const { SetDate("DatAanvTv", value); }
  Date DatEindTv() const { return GetDate("DatEindTv"); }
  void SetDatEindTv(Date value) const { SetDate("DatEindTv", value); }
  TXMLVolledigeAangifte VolledigeAangifte() const {
    return Child<TXMLVolledigeAangifte>("VolledigeAangifte");
  }
  TXMLAanvullendeAangifte AanvullendeAangifte() const {
    return Child<TXMLAanvullendeAangifte>("AanvullendeAangifte");
  }
};

// `TijdvakCorrectie`: the correction of one earlier period.
class TXMLTijdvakCorrectieType : public TXMLNode {
 public:
  TXMLTijdvakCorrectieType() = default;
  explicit TXMLTijdvakCorrectieType(const TXMLNode& node) : TXMLNode(node) {}

  Date DatAanvTv() const { return GetDate("DatAanvTv"); }
  void SetDatAanvTv(Date value) const { SetDate("DatAanvTv", value); }
  Date DatEindTv() const { return GetDate("DatEindTv"); }
  void SetDatEindTv(Date value) const { SetDate("DatEindTv", value); }
  TXMLCollectieveAangifteType CollectieveAangifte() const {
    return Child<TXMLCollectieveAangifteType>("CollectieveAangifte");
  }
  TXMLInkomstenverhoudingInitieelTypeList InkomstenverhoudingInitieel() const {
    return TXMLInkomstenverhoudingInitieelTypeList(*this, "InkomstenverhoudingInitieel");
  }
  TXMLInkomstenverhoudingIntrekkingTypeList InkomstenverhoudingIntrekking() const {
    return TXMLInkomstenverhoudingIntrekkingTypeList(*this, "InkomstenverhoudingIntrekking");
  }
};
using TXMLTijdvakCorrectieTypeList = TXMLNodeList<TXMLTijdvakCorrectieType>;

// `AdministratieveEenheid`: the payroll administration being declared.
class TXMLAdministratieveEenheid : public TXMLNode {
 public:
  TXMLAdministratieveEenheid() = default;
  explicit TXMLAdministratieveEenheid(const TXMLNode& node) : TXMLNode(node) {}

  std::string LhNr() const { return ChildText("LhNr"); }
  void SetLhNr(std::string_view value) const { SetChildText("LhNr", value); }
  std::string NmIP() const { return ChildText("NmIP"); }
  void SetNmIP(std::string_view value) const { SetChildText("NmIP", value); }
  TXMLTijdvakAangifteType TijdvakAangifte() const {
    return Child<TXMLTijdvakAangifteType>("TijdvakAangifte");
  }
  TXMLTijdvakCorrectieTypeList TijdvakCorrectie() const {
    return TXMLTijdvakCorrectieTypeList(*this, "TijdvakCorrectie");
  }
};

// `Bericht`: the message header.
class TXMLBerichtType : public TXMLNode {
 public:
  TXMLBerichtType() = default;
  explicit TXMLBerichtType(const TXMLNode& node) : TXMLNode(node) {}

  std::string IdBer() const { return ChildText("IdBer"); }
  void SetIdBer(std::string_view value) const { SetChildText("IdBer", value); }
  Date DatTdAanm() const { return GetTimestamp("DatTdAanm"); }
  void SetDatTdAanm(Date value) const { SetTimestamp("DatTdAanm", value); }
  std::string ContPers() const { return ChildText("ContPers"); }
  void SetContPers(std::string_view value) const { SetChildText("ContPers", value); }
  int64_t VolgNr() const { return GetInt64("VolgNr"); }
  void SetVolgNr(int32_t value) const { SetInteger("VolgNr", value); }
  std::string TelNr() const { return ChildText("TelNr"); }
  void SetTelNr(std::string_view value) const { SetChildText("TelNr", value); }
  std::string RelNr() const { return ChildText("RelNr"); }
  void SetRelNr(std::string_view value) const { SetChildText("RelNr", value); }
  std::string GebrSwPakket() const { return ChildText("GebrSwPakket"); }
  void SetGebrSwPakket(std::string_view value) const { SetChildText("GebrSwPakket", value); }
};

// `Loonaangifte`: the root element.
class TXMLLoonaangifte : public TXMLNode {
 public:
  TXMLLoonaangifte() = default;
  explicit TXMLLoonaangifte(const TXMLNode& node) : TXMLNode(node) {}

  // The `version` attribute ("" when not set).
  std::string Version() const { return Attribute("version"); }
  void SetVersion(std::string_view value) const { SetAttribute("version", value); }

  TXMLBerichtType Bericht() const { return Child<TXMLBerichtType>("Bericht"); }
  TXMLAdministratieveEenheid AdministratieveEenheid() const {
    return Child<TXMLAdministratieveEenheid>("AdministratieveEenheid");
  }
};

// The root node of a message document: makes the root element `Loonaangifte`
// (without namespace or attributes) when the document has none yet.
TXMLLoonaangifte GetLoonaangifte(const MessageDocument& document);

// The node classes are shared by handle, so each is its own interface.
using IXMLWgf = TXMLWgf;
using IXMLSaldoCorrectiesVoorgaandTijdvak = TXMLSaldoCorrectiesVoorgaandTijdvak;
using IXMLCollectieveAangifteType = TXMLCollectieveAangifteType;
using IXMLCollectieveAangifteTijdvakAangifteType = TXMLCollectieveAangifteTijdvakAangifteType;
using IXMLAdresBinnenlandType = TXMLAdresBinnenlandType;
using IXMLAdresBuitenlandType = TXMLAdresBuitenlandType;
using IXMLNatuurlijkPersoonType = TXMLNatuurlijkPersoonType;
using IXMLNatuurlijkPersoon = TXMLNatuurlijkPersoon;
using IXMLInkomstenperiodeInitieelType = TXMLInkomstenperiodeInitieelType;
using IXMLSectorRisicogroepType = TXMLSectorRisicogroepType;
using IXMLWerknemergegevensType = TXMLWerknemergegevensType;
using IXMLInkomstenverhoudingType = TXMLInkomstenverhoudingType;
using IXMLInkomstenverhoudingInitieelType = TXMLInkomstenverhoudingInitieelType;
using IXMLInkomstenverhoudingIntrekkingType = TXMLInkomstenverhoudingIntrekkingType;
using IXMLVolledigeAangifte = TXMLVolledigeAangifte;
using IXMLAanvullendeAangifte = TXMLAanvullendeAangifte;
using IXMLTijdvakAangifteType = TXMLTijdvakAangifteType;
using IXMLTijdvakCorrectieType = TXMLTijdvakCorrectieType;
using IXMLAdministratieveEenheid = TXMLAdministratieveEenheid;
using IXMLBerichtType = TXMLBerichtType;
using IXMLLoonaangifte = TXMLLoonaangifte;
using IXMLSaldoCorrectiesVoorgaandTijdvakList = TXMLSaldoCorrectiesVoorgaandTijdvakList;
using IXMLInkomstenperiodeInitieelTypeList = TXMLInkomstenperiodeInitieelTypeList;
using IXMLSectorRisicogroepTypeList = TXMLSectorRisicogroepTypeList;
using IXMLInkomstenverhoudingInitieelTypeList = TXMLInkomstenverhoudingInitieelTypeList;
using IXMLInkomstenverhoudingIntrekkingTypeList = TXMLInkomstenverhoudingIntrekkingTypeList;
using IXMLTijdvakCorrectieTypeList = TXMLTijdvakCorrectieTypeList;

}  // namespace tavinor::return_message
