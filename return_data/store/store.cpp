/*
 * Saves built returns and answers lookups of earlier records on one SQLite connection. Impl
 * prepares its statements once, in the constructor, and reuses them with new bound values on each
 * call. SaveAangifte wraps InsertAangifte in a transaction, which is committed at once or kept
 * open in Impl::held until CommitHeldSave or DiscardHeldSave. Each Load method asks Impl::Prepare
 * for a cached result. Prepare reruns the lookup's query only when the period, the payroll tax
 * number or the own_changes count differs, and indexes the first row per key in a FirstRowIndex.
 * ClearDB and BerichtIsVerzonden raise own_changes, so the next lookup runs its query again.
 */
#include "return_data/store/store.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"
#include "return_data/records/date_text.h"
#include "return_data/records/diagnostic_log.h"
#include "return_data/records/record_text.h"
#include "return_data/records/text_encoding.h"
#include "return_data/store/table_files.h"

namespace tavinor::return_data {
namespace {

// Query texts, line by line as the store has always run them.
std::string Lines(std::initializer_list<std::string_view> lines) {
  // Every line gets "\r\n", the last one too, so {"a", "b"} gives "a\r\nb\r\n" and an empty entry
  // adds a blank line.
  std::string sql;
  for (const std::string_view line : lines) {
    sql += line;
    sql += "\r\n";
  }
  return sql;
}

// MAX over no rows is NULL, which NextVolgnummer turns into 1.
const std::string kZoekVolgNr = Lines({
    "select MAX(volgnummer) as max_volg ",
    "from aangiften ",
    "where verzonden = true AND ",
    "          LBNummer = :LbNummer",
});

// volgnummer is selected after all table columns, so Prepare reads it as the last column. The
// descending order makes the first row of each key come from the highest sequence number.
const std::string kZoekPeriode = Lines({
    "Select nominatieven.*, aangiften.volgnummer from nominatieven, aangiften",
    "WHERE",
    "  nominatieven.aangifteperiodeID = :AangiftePeriodeID AND",
    "  aangiften.lbnummer = :LbNr AND",
    "  aangiften.verzonden = true AND",
    "  nominatieven.aangifte_id = aangiften.id",
    "ORDER BY volgnummer DESC",
});

const std::string kZoekWerknemer = Lines({
    "Select werknemers.*, aangiften.volgnummer ",
    "from werknemers, aangiften",
    "WHERE",
    "  werknemers.aangifteperiodeID = :AangiftePeriodeID AND",
    "  aangiften.lbnummer = :LbNr AND",
    "  aangiften.verzonden = true AND",
    "  werknemers.aangifte_id = aangiften.id",
    "",
    "ORDER BY volgnummer DESC",
    "",
});

// This query binds its text as ":lbnummer" rather than ":LbNr", which is why each StoredLookup
// carries its own parameter name.
const std::string kZoekCollectief = Lines({
    "Select collectieven.*, aangiften.volgnummer from collectieven, aangiften",
    "WHERE",
    "  collectieven.aangifteperiodeID = :AangiftePeriodeID AND",
    "  collectieven.lbnummer = :lbnummer AND",
    "  aangiften.verzonden = true AND",
    "  collectieven.aangifte_id = aangiften.id",
    "ORDER BY volgnummer DESC",
});

// Clearing one payroll tax number: unsent returns below n, then the records
// of every return below n that is not sent.
constexpr std::string_view kClearAangiften =
    "delete from Aangiften where (id < :n) and (Verzonden = False) and (Lbnummer = :Lhnummer)";
// Appended to each record table's delete. Records are kept only while their Aangifte_id names a
// sent return, so deleting the unsent Aangiften rows first does not change which records match.
constexpr std::string_view kClearRecordsTail =
    " where (Aangifte_id < :n) and (Aangifte_id not in (select id from Aangiften where "
    "Verzonden = True)) and (Lbnummer = :Lhnummer)";

// Counts bytes, which for Windows-1252 text are characters; a 12-byte value with width 9 keeps its
// first 9 bytes.
std::string Cut(std::string bytes, size_t width) {
  if (bytes.size() > width) bytes.resize(width);
  return bytes;
}

// "SS:ZZZ": seconds and milliseconds the lookup took.
std::string Elapsed(clock::TimePoint start) {
  // 1234 ms gives "01:234"; 100 seconds or more print more than two digits before the colon.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::Now() - start).count();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buffer;
}

}  // namespace

// Copies of bytes in blocks that never move, each twice the size of the one
// before: a result of many thousands of rows is kept in a few allocations,
// and nothing is copied again as it grows.
class ByteBlocks {
 public:
  // Frees every block, so every view returned by Keep becomes invalid.
  void Clear() {
    blocks_.clear();
    used_ = capacity_ = 0;
  }

  // The copy stays valid until Clear.
  std::string_view Keep(std::string_view bytes) {
    // A new block starts when the last one lacks room; what is left of that block stays unused.
    // With a 65536-byte block full and 70000 bytes to keep, the new block holds max(131072, 70000)
    // = 131072 bytes. A value bigger than the doubled size gets a block of exactly its size.
    if (blocks_.empty() || capacity_ - used_ < bytes.size()) {
      capacity_ = std::max(capacity_ == 0 ? kFirstBlockSize : capacity_ * 2, bytes.size());
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
      used_ = 0;
    }
    char* const copy = blocks_.back().get() + used_;
    // The copy is skipped for empty input, whose data() may be null; the view returned is then
    // empty.
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    used_ += bytes.size();
    return std::string_view(copy, bytes.size());
  }

 private:
  static constexpr size_t kFirstBlockSize = size_t{1} << 16;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
  size_t capacity_ = 0;  // of the last block
};

// The first row of each key of a lookup's result, in result order (highest
// sequence number first). Keys and stored texts are kept in ByteBlocks and
// the rows in an open-addressing table whose slots carry the key's hash, so a
// result of many thousands of rows is indexed without an allocation per row,
// and probing and growing look at the rows' keys only when hashes agree.
class FirstRowIndex {
 public:
  // key is empty for lookups not keyed by sofinummer; key and data point into the index's
  // ByteBlocks.
  struct Row {
    std::string_view key;
    int64_t period = 0;
    std::string_view data;
    int64_t volgnummer = 0;
  };

  void Clear() {
    rows_.clear();
    slots_.assign(kInitialSlots, Slot{});
    bytes_.Clear();
  }

  // Adds the row unless its key is already there.
  void Add(std::string_view key, int64_t period, std::string_view data, int64_t volgnummer) {
    // Growing before probing keeps at most half the slots filled, so Probe always reaches an empty
    // slot. This growth check also runs for a key that turns out to be present already.
    if ((rows_.size() + 1) * 2 > slots_.size()) Grow();
    const uint32_t hash = Hash(key, period);
    Slot& slot = Probe(hash, key, period);
    // A later row with the same key and period is dropped, so the first row in result order wins.
    if (slot.row != 0) return;
    rows_.push_back(Row{bytes_.Keep(key), period, bytes_.Keep(data), volgnummer});
    // The row number is stored plus one so that 0 can mark an empty slot; a hash of 0 is a valid
    // hash.
    slot = Slot{hash, static_cast<uint32_t>(rows_.size())};
  }

  // nullptr when no row has that key.
  const Row* Find(std::string_view key, int64_t period) {
    // slots_ is empty until the first Clear or Add, and Probe's mask would then wrap around.
    if (slots_.empty()) return nullptr;
    const Slot& slot = Probe(Hash(key, period), key, period);
    return slot.row == 0 ? nullptr : &rows_[slot.row - 1];
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    // A uint32_t position limits the index to about four billion rows.
    uint32_t row = 0;  // 1 + position in rows_; 0 for empty
  };

  // Must be a power of two, as must every size Grow makes, because Probe and Grow wrap with size -
  // 1 as a mask.
  static constexpr size_t kInitialSlots = 64;

  // 64-bit FNV-1a over the key bytes, with the period mixed in by the golden-ratio multiplier. The
  // 64 bits are folded to 32 by xor of the halves.
  static uint32_t Hash(std::string_view key, int64_t period) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    hash ^= static_cast<uint64_t>(period) * 0x9E3779B97F4A7C15u;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }

  // The slot holding the key, or the empty slot where it belongs.
  Slot& Probe(uint32_t hash, std::string_view key, int64_t period) {
    // Linear probing. The loop stops because the table is never more than half full.
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.row == 0) return slot;
      // The stored hash rules out most slots without reading their row's key.
      if (slot.hash != hash) continue;
      const Row& row = rows_[slot.row - 1];
      if (row.period == period && row.key == key) return slot;
    }
  }

  // Keys in the table differ, so each goes to the first empty slot.
  void Grow() {
    // Rows stay where they are, so the slots' row numbers stay valid; only the slot positions
    // change.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max(kInitialSlots, old.size() * 2), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.row == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].row != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Row> rows_;
  std::vector<Slot> slots_;
  ByteBlocks bytes_;
};

// One lookup query, the parameters of its last run and that run's result.
struct StoredLookup {
  // The parameter name is held as a view; the Impl constructor passes string literals.
  StoredLookup(SqliteStatement statement, std::string_view lhnr_parameter, bool keyed_by_sofinummer)
      : query(std::move(statement)),
        text_parameter(lhnr_parameter),
        keyed_by_sofi(keyed_by_sofinummer) {}

  SqliteStatement query;
  std::string_view text_parameter;
  bool keyed_by_sofi;

  // True only after a whole result was read; a query that threw leaves it false, so the next call
  // runs again.
  bool open = false;
  // current_period, lhnr and own_changes together identify the result held in first; Prepare
  // compares all of them.
  int32_t current_period = 0;
  std::string lhnr;
  // The payroll tax number last asked for and its bytes: lookups ask with the
  // same one many thousands of times.
  std::u16string asked_lhnr;
  std::string asked_lhnr_bytes;
  uint64_t own_changes = 0;
  // Counts every row read, duplicates included; LoadWerknemer puts it in its error message.
  int64_t rows = 0;
  FirstRowIndex first;
};

struct TRovenaDM::Impl {
  explicit Impl(const std::filesystem::path& folder)
      : files(folder),
        zoek_volgnr(files.db().Prepare(kZoekVolgNr)),
        insert_aangifte(files.db().Prepare(
            "INSERT INTO Aangiften (PeriodeID, LbNummer, Verzonden, Volgnummer, Bericht) "
            "VALUES (?1, ?2, FALSE, ?3, ?4)")),
        insert_werknemer(files.db().Prepare(
            "INSERT INTO Werknemers (sofinummer, LbNummer, periodeID, AangiftePeriodeId, "
            "aangifte_id, data) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
        insert_nominatief(files.db().Prepare(
            "INSERT INTO Nominatieven (sofinummer, LbNummer, periodeid, aangifteperiodeid, data, "
            "Aangifte_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
        insert_collectief(files.db().Prepare(
            "INSERT INTO Collectieven (PeriodeID, LbNummer, AangiftePeriodeID, Data, Aangifte_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5)")),
        zoek_periode(files.db().Prepare(kZoekPeriode), ":LbNr", true),
        zoek_werknemer(files.db().Prepare(kZoekWerknemer), ":LbNr", true),
        zoek_collectief(files.db().Prepare(kZoekCollectief), ":lbnummer", false) {}

  // With a highest sent volgnummer of 7 this returns 8. Reset lets the statement run again on the
  // next call.
  int64_t NextVolgnummer(const std::string& lhnr) {
    zoek_volgnr.Bind(":LbNummer", lhnr);
    int64_t next = 1;
    if (zoek_volgnr.Step() && !zoek_volgnr.IsNull(0)) next = zoek_volgnr.Int(0) + 1;
    zoek_volgnr.Reset();
    return next;
  }

  // Runs the lookup's query unless its result for the same period and payroll
  // tax number is still current.
  void Prepare(StoredLookup& lookup, int32_t current_period, std::u16string_view asked_lhnr) {
    // Converts only when the asked number differs from the last, since lookups repeat the same
    // one.
    if (asked_lhnr != lookup.asked_lhnr) {
      lookup.asked_lhnr = asked_lhnr;
      lookup.asked_lhnr_bytes = ToWindows1252(asked_lhnr);
    }
    const std::string& lhnr = lookup.asked_lhnr_bytes;
    if (lookup.open && lookup.current_period == current_period && lookup.lhnr == lhnr &&
        lookup.own_changes == own_changes) {
      return;
    }
    // State is cleared before the query runs, so an exception cannot leave an old result marked
    // current.
    lookup.open = false;
    lookup.first.Clear();
    lookup.rows = 0;
    SqliteStatement& query = lookup.query;
    query.Bind(lookup.text_parameter, lhnr);
    // Widened before subtracting so that INT32_MIN cannot overflow; currentPeriod 12 looks up
    // period 11.
    query.Bind(":AangiftePeriodeID", static_cast<int64_t>(current_period) - 1);
    try {
      // Columns are found by name, ignoring case. Without the sofinummer key the index key is the
      // empty view, which LoadCollectief looks up with {}.
      const int sofi_column = lookup.keyed_by_sofi ? query.FindColumn("sofinummer") : -1;
      const int period_column = query.FindColumn("periodeid");
      const int data_column = query.FindColumn("data");
      const int volgnummer_column = query.ColumnCount() - 1;
      while (query.Step()) {
        ++lookup.rows;
        // The views from Bytes are valid only until the next Step, so Add copies them into the
        // index's own blocks.
        lookup.first.Add(sofi_column >= 0 ? query.Bytes(sofi_column) : std::string_view(),
                         query.Int(period_column), query.Bytes(data_column),
                         query.Int(volgnummer_column));
      }
    } catch (...) {
      // The partial index is dropped and the statement reset before the exception goes on.
      query.Reset();
      lookup.first.Clear();
      throw;
    }
    query.Reset();
    lookup.open = true;
    lookup.current_period = current_period;
    lookup.lhnr = lhnr;
    lookup.own_changes = own_changes;
  }



  // Members are built in declaration order, and the constructor's initializers prepare statements
  // on files.db(), so files must come first.
  TableFiles files;
  SqliteStatement zoek_volgnr;
  SqliteStatement insert_aangifte;
  SqliteStatement insert_werknemer;
  SqliteStatement insert_nominatief;
  SqliteStatement insert_collectief;
  StoredLookup zoek_periode;
  StoredLookup zoek_werknemer;
  StoredLookup zoek_collectief;
  // Counts this connection's changes of sent state and deletions, which make
  // earlier lookup results stale.
  uint64_t own_changes = 0;
  // The open transaction of a held save; last, so that it ends (rolled back
  // unless committed) before the statements and the connection go.
  std::optional<SqliteTransaction> held;
};

// The constructor is private, so make_shared cannot call it and the pointer is built from new.
std::shared_ptr<TRovenaDM> TRovenaDM::Open(const std::filesystem::path& folder) {
  return std::shared_ptr<TRovenaDM>(new TRovenaDM(folder));
}

// impl_ is built from folder_, which the header declares earlier and so is already made absolute.
TRovenaDM::TRovenaDM(const std::filesystem::path& folder)
    : folder_(std::filesystem::absolute(folder)), impl_(std::make_unique<Impl>(folder_)) {}

TRovenaDM::~TRovenaDM() = default;

// The digits are ASCII, so each char becomes one element of Text.
Text TRovenaDM::NextVolgnummer(std::u16string_view LhNr) {
  const std::string number = std::to_string(impl_->NextVolgnummer(ToWindows1252(LhNr)));
  return Text(number.begin(), number.end());
}

int32_t TRovenaDM::SaveAangifte(const TLA_Aangifte& aangifte, std::u16string_view bericht) {
  // Checked before hold_saves_, so no save of any kind can start while one is held.
  if (impl_->held) {
    throw StoreError("Het vorige bericht is nog niet bewaard of verworpen; er kan geen nieuw bij.");
  }
  if (!hold_saves_) {
    // If InsertAangifte throws, the transaction's destructor rolls the save back.
    SqliteTransaction transaction(impl_->files.db());
    const int32_t id = InsertAangifte(aangifte, bericht);
    transaction.Commit();
    return id;
  }
  // Emplacing begins the transaction. On success it stays open in held; on failure reset rolls it
  // back and HasHeldSave turns false again.
  impl_->held.emplace(impl_->files.db());
  try {
    return InsertAangifte(aangifte, bericht);
  } catch (...) {
    impl_->held.reset();
    throw;
  }
}

bool TRovenaDM::HasHeldSave() const { return impl_->held.has_value(); }

// The held transaction is dropped after a commit either way; after a failed commit its destruction
// rolls the save back.
void TRovenaDM::CommitHeldSave() {
  if (!impl_->held) throw StoreError("Er wacht geen bewaard bericht op bevestiging.");
  try {
    impl_->held->Commit();
  } catch (...) {
    impl_->held.reset();
    throw;
  }
  impl_->held.reset();
}

// Destroying the transaction rolls it back; with nothing held this does nothing.
void TRovenaDM::DiscardHeldSave() noexcept { impl_->held.reset(); }

// The Aangiften row goes in first so that its id can be stored as aangifte_id in every record row.
// Values that are the same for the whole return are bound once, and the loops rebind only those
// that change per row.
int32_t TRovenaDM::InsertAangifte(const TLA_Aangifte& aangifte, std::u16string_view bericht) {
  TableFiles& files = impl_->files;
  const std::string lhnr = ToWindows1252(aangifte.LhNr);

  SqliteStatement& insert_aangifte = impl_->insert_aangifte;
  insert_aangifte.Bind(1, aangifte.PeriodeID);
  insert_aangifte.Bind(2, Cut(lhnr, files.TextWidth("Aangiften", "LbNummer")));
  insert_aangifte.Bind(3, impl_->NextVolgnummer(lhnr));
  // The converted temporary lives until the end of this full expression, which covers the whole
  // run.
  insert_aangifte.RunWithBorrowedText(4, ToWindows1252(bericht));
  // Read straight after the Aangiften insert, before any record insert changes it.
  const int64_t id = files.db().LastInsertId();

  SqliteStatement& insert_werknemer = impl_->insert_werknemer;
  SqliteStatement& insert_nominatief = impl_->insert_nominatief;
  insert_werknemer.Bind(2, Cut(lhnr, files.TextWidth("Werknemers", "LbNummer")));
  insert_werknemer.Bind(3, aangifte.PeriodeID);
  insert_werknemer.Bind(4, aangifte.PeriodeID);
  insert_werknemer.Bind(5, id);
  insert_nominatief.Bind(2, Cut(lhnr, files.TextWidth("Nominatieven", "LbNummer")));
  insert_nominatief.Bind(4, aangifte.PeriodeID);
  insert_nominatief.Bind(6, id);
  // Widths are looked up once per save rather than once per row.
  const size_t werknemer_sofi_width = files.TextWidth("Werknemers", "sofinummer");
  const size_t nominatief_sofi_width = files.TextWidth("Nominatieven", "sofinummer");
  for (const TLA_Werknemer& werknemer : aangifte.Werknemers) {
    const std::string sofi = ToWindows1252(werknemer.SofiNr);
    insert_werknemer.Bind(1, Cut(sofi, werknemer_sofi_width));
    insert_werknemer.Bind(6, RecordToText(werknemer));
    insert_werknemer.Run();
    // Bound once per employee and reused for each of their nominatieven.
    insert_nominatief.Bind(1, Cut(sofi, nominatief_sofi_width));
    for (const TLA_Nominatief& nominatief : werknemer.Nominatieven) {
      insert_nominatief.Bind(3, nominatief.PeriodeID);
      insert_nominatief.Bind(5, RecordToText(nominatief));
      insert_nominatief.Run();
    }
  }

  SqliteStatement& insert_collectief = impl_->insert_collectief;
  insert_collectief.Bind(2, Cut(lhnr, files.TextWidth("Collectieven", "LbNummer")));
  insert_collectief.Bind(3, aangifte.PeriodeID);
  insert_collectief.Bind(5, id);
  for (const TLA_Collectief& collectief : aangifte.Collectieven) {
    insert_collectief.Bind(1, collectief.PeriodeID);
    insert_collectief.Bind(4, RecordToText(collectief));
    insert_collectief.Run();
  }
  // The rowid is narrowed to int32_t here.
  return static_cast<int32_t>(id);
}

std::unique_ptr<TLA_Nominatief> TRovenaDM::LoadNominatief(int32_t currentPeriod, int32_t period,
                                                          std::u16string_view sofinr,
                                                          std::u16string_view LhNr) {
  const clock::TimePoint start = clock::Now();
  StoredLookup& lookup = impl_->zoek_periode;
  impl_->Prepare(lookup, currentPeriod, LhNr);
  std::unique_ptr<TLA_Nominatief> record;
  // Stored keys are Windows-1252 bytes, so the asked sofinummer is converted the same way.
  if (const FirstRowIndex::Row* row = lookup.first.Find(ToWindows1252(sofinr), period)) {
    record = TextToRecord<TLA_Nominatief>(row->data);
  }
  if (LogActive()) {
    WriteLog("LoadNominatief: HuidigePeriode " + std::to_string(currentPeriod) + ", Periode " +
             std::to_string(period) + ", Sofinummer " + ToUtf8(sofinr) + " is " +
             (record ? "GELUKT" : "MISLUKT") + " [" + Elapsed(start) + "]");
  }
  return record;
}

std::unique_ptr<TLA_Werknemer> TRovenaDM::LoadWerknemer(int32_t currentPeriod, int32_t period,
                                                        std::u16string_view sofinr,
                                                        std::u16string_view LhNr) {
  StoredLookup& lookup = impl_->zoek_werknemer;
  impl_->Prepare(lookup, currentPeriod, LhNr);
  std::unique_ptr<TLA_Werknemer> record;
  if (const FirstRowIndex::Row* row = lookup.first.Find(ToWindows1252(sofinr), period)) {
    try {
      record = TextToRecord<TLA_Werknemer>(row->data);
    } catch (const std::exception& e) {
      // The message names the period searched (currentPeriod - 1), the stored text and the number
      // of rows the query returned.
      throw StoreError("Foutmelding " + std::string(e.what()) + ", sofinummer " + ToUtf8(sofinr) +
                       ", PeriodeId " + std::to_string(static_cast<int64_t>(currentPeriod) - 1) +
                       ": " + ToUtf8(FromWindows1252(row->data)) + " (records: " +
                       std::to_string(lookup.rows) + ")");
    }
  }
  if (LogActive()) {
    WriteLog("LoadWerknemer: HuidigePeriode " + std::to_string(currentPeriod) + ", Periode " +
             std::to_string(period) + ", Sofinummer " + ToUtf8(sofinr) + " is " +
             (record ? "GELUKT" : "MISLUKT"));
  }
  return record;
}

std::unique_ptr<TLA_Collectief> TRovenaDM::LoadCollectief(int32_t currentPeriod, int32_t period,
                                                          std::u16string_view LhNr) {
  StoredLookup& lookup = impl_->zoek_collectief;
  impl_->Prepare(lookup, currentPeriod, LhNr);
  std::unique_ptr<TLA_Collectief> record;
  int64_t volgnummer = 0;
  if (const FirstRowIndex::Row* row = lookup.first.Find({}, period)) {
    record = TextToRecord<TLA_Collectief>(row->data);
    volgnummer = row->volgnummer;
  }
  if (LogActive()) {
    std::string outcome = "MISLUKT";
    if (record) {
      outcome = "GELUKT, uit aangifte volgnummer " + std::to_string(volgnummer) + " DatAanvTv: " +
                FormatDayMonthYear(record->DatAanvTv, "-");
    }
    WriteLog("LoadCollectief: HuidigePeriode " + std::to_string(currentPeriod) + ", Periode " +
             std::to_string(period) + ", Lbnummer " + ToUtf8(LhNr) + " is " + outcome);
  }
  return record;
}

// Logged whether or not LogActive is on. own_changes is raised before the deletes, so a
// rolled-back clear only costs one extra rerun of each lookup.
void TRovenaDM::ClearDB(int32_t n, std::u16string_view Lhnummer) {
  WriteLog("Database cleared");
  SqliteDatabase& db = impl_->files.db();
  SqliteTransaction transaction(db);
  ++impl_->own_changes;
  if (n == -1) {
    for (const char* table : {"Nominatieven", "Aangiften", "Collectieven", "Werknemers"}) {
      db.Execute(std::string("delete from ") + table);
    }
  } else {
    const std::string lhnummer = ToWindows1252(Lhnummer);
    // Each of the four texts contains both :n and :Lhnummer, so binding them by name does not
    // throw.
    for (const std::string& sql :
         {std::string(kClearAangiften),
          "delete from Collectieven" + std::string(kClearRecordsTail),
          "delete from Nominatieven" + std::string(kClearRecordsTail),
          "delete from Werknemers" + std::string(kClearRecordsTail)}) {
      SqliteStatement statement = db.Prepare(sql);
      statement.Bind(":n", n);
      statement.Bind(":Lhnummer", lhnummer);
      statement.Run();
    }
  }
  transaction.Commit();
}

// Runs outside any transaction of its own. Changes counts the rows this update touched, and
// own_changes is raised only when there was one, so cached lookups run again.
bool TRovenaDM::BerichtIsVerzonden(int32_t id) {
  SqliteDatabase& db = impl_->files.db();
  SqliteStatement mark = db.Prepare("update Aangiften set Verzonden = True where id = :id");
  mark.Bind(":id", id);
  mark.Run();
  const bool marked = db.Changes() > 0;
  if (marked) ++impl_->own_changes;
  return marked;
}

std::unique_ptr<TLA_Aangifte> CreateAangifte(std::filesystem::path folder) {
  // An empty folder becomes the current directory, which current_path gives as an absolute path.
  if (folder.empty()) folder = std::filesystem::current_path();
  return std::make_unique<TLA_Aangifte>([&folder] { return TRovenaDM::Open(folder); });
}

}  // namespace tavinor::return_data
