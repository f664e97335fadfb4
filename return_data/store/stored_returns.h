#pragma once
// What a store holds, for a person or a script: each stored return with its
// period, whether it was sent and the total its message asks to pay. Reads
// the table file only; a folder without a store is an error, never made one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavinor::return_data {

struct StoredReturn {
  int32_t id = 0;            // BerichtID
  std::string lh_nr;         // payroll tax number (UTF-8)
  int32_t periode_id = 0;
  std::string dat_aanv_tv;   // the period of the return, "YYYY-MM-DD", from its message
  std::string dat_eind_tv;
  bool verzonden = false;
  std::string tot_gen;       // TotGen of the message: the total to pay, whole euros
};

// The returns stored in `folder`, by id. Throws StoreError when the folder
// holds no store or it cannot be read.
std::vector<StoredReturn> ListStoredReturns(const std::filesystem::path& folder);

}  // namespace tavinor::return_data
