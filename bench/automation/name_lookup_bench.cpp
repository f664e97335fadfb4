// The member-name look-up of GetIDsOfNames: our open-addressing NameIndex
// against a std::unordered_map with a case-insensitive hash and compare
// (looked up without a copy of the name), over the names of Kalvor's and
// Rovena's largest interfaces, each name as written, in lower case, and
// some names no interface has. Measured in the same run, rounds
// interleaved, the best round of each counts.
//
// Goal: NameIndex at most 0.95x the map; else the plain map is the one to keep.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/automation/server/name_index.h"

namespace {

using tavinor::automation::FoldedNameCharacter;
using tavinor::automation::NameIndex;
using Clock = std::chrono::steady_clock;

// Each round makes kPasses passes over all queries of one interface; of the kRounds rounds, the
// fastest is kept for each look-up.
constexpr int kRounds = 200;
constexpr int kPasses = 50;

struct Interface {
  const char* name;
  std::vector<std::pair<std::string, DISPID>> members;
};

// The member lists are built by X-macros: each entry of a .def file expands through the macro
// defined just before its include into a {"Name", dispid} initializer.
std::vector<Interface> Interfaces() {
  std::vector<Interface> all;
  all.push_back({"IKalvor", {
#define KALVOR_METHOD(Name, dispid, parameters, names) {#Name, dispid},
#define KALVOR_INDEXED_GET(Name, dispid, parameters, names) {#Name, dispid},
#define KALVOR_PROPERTY(Name, dispid, Type, Access, Binding, Target) {#Name, dispid},
#include "calc/automation/interfaces/kalvor.def"
  }});
  all.push_back({"ILAWerknemer", {
#define ROVENA_METHOD(Name, dispid, parameters, names) {#Name, dispid},
#define ROVENA_FIELD(Name, dispid, field, kind, stored, access) {#Name, dispid},
#include "return_data/records/werknemer.def"
  }});
  all.push_back({"ILANominatief", {
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) {#member, dispid},
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
  }});
  return all;
}

// Each character is folded before it is mixed in, so names that differ only in case hash alike.
// is_transparent on both the hash and the compare lets find take a u16string_view without building
// a std::u16string.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const {
    // These are the 64-bit FNV offset basis and prime.
    size_t hash = 14695981039346656037u;  // FNV-1a
    for (const char16_t c : text) hash = (hash ^ FoldedNameCharacter(c)) * 1099511628211u;
    return hash;
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    // The four-iterator std::equal also compares lengths, so "Period" against "Periods" is false.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldedNameCharacter(x) == FoldedNameCharacter(y); });
  }
};
using NameMap = std::unordered_map<std::u16string, DISPID, FoldedHash, FoldedEqual>;

// Copies each char unchanged as one code unit, so only ASCII names come out as the same text.
std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

template <class F>
double Round(const std::vector<std::u16string>& queries, F&& find) {
  const auto start = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    // c_str hands find a zero-terminated OLECHAR pointer, the form GetIDsOfNames receives names
    // in.
    for (const std::u16string& query : queries) find(query.c_str());
  }
  const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
  // Nanoseconds per look-up; e.g. 100 queries over 50 passes divide the time by 5000.
  return elapsed.count() / (kPasses * static_cast<double>(queries.size()));
}

}  // namespace

int main() {
  // volatile keeps each look-up's result in use, so the calls cannot be optimised away.
  volatile DISPID sink = 0;
  double index_total = 0, map_total = 0;
  std::printf("member-name look-up, best of %d interleaved rounds\n", kRounds);
  for (const Interface& interface : Interfaces()) {
    NameIndex index(interface.members.size());
    NameMap map;
    std::vector<std::u16string> queries;
    // Every member yields two queries, as written and folded to lower case, and four unknown names
    // follow, so n members give 2n+4 queries.
    for (const auto& [name, dispid] : interface.members) {
      index.Add(name, dispid);
      map.emplace(Wide(name), dispid);
      queries.push_back(Wide(name));
      std::u16string lower = Wide(name);
      for (char16_t& c : lower) c = FoldedNameCharacter(c);
      queries.push_back(lower);
    }
    for (const char* unknown : {"Nothing", "LnLbPhx", "Tijd", "AddWerknemers"}) queries.push_back(Wide(unknown));

    double by_index = 1e30, by_map = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      by_index = std::min(by_index, Round(queries, [&](const OLECHAR* name) { sink = index.Find(name); }));
      by_map = std::min(by_map, Round(queries, [&](const OLECHAR* name) {
                          // Building the view scans the pointer to its terminating zero, and that
                          // scan is counted in the map's time.
                          const auto found = map.find(std::u16string_view(name));
                          sink = found == map.end() ? DISPID_UNKNOWN : found->second;
                        }));
    }
    std::printf("  %-14s %3zu names  NameIndex %5.1f ns  std::unordered_map %5.1f ns  (%.2fx)\n", interface.name,
                interface.members.size(), by_index, by_map, by_index / by_map);
    // Per-look-up times are summed per interface, so each interface weighs equally in the ratio,
    // whatever its member count.
    index_total += by_index;
    map_total += by_map;
  }
  const double ratio = index_total / map_total;
  std::printf("  NameIndex against std::unordered_map: %.2fx   goal <= 0.95x: %s\n", ratio,
              ratio <= 0.95 ? "met" : "NOT met (keep the plain map)");
  // Exit status 0 when the goal is met, 2 when it is not.
  return ratio <= 0.95 ? 0 : 2;
}
