#pragma once
// Writes a subset font file from a plan: offset table, directory, and the kept
// tables each padded to a multiple of 4, with "glyf" and "loca" rewritten.

#include <cstdint>
#include <string>

#include "pdfhelp/truetype/font_data.h"
#include "pdfhelp/truetype/font_tables.h"
#include "pdfhelp/truetype/subset_plan.h"

namespace tavinor::pdfhelp {

// Returns the size of the file written; 0 when the file cannot be created.
// Throws Failure(kNoFontData) when the font data or the file fails on the way.
uint64_t WriteSubset(FontData& font, const FontTables& tables, const SubsetPlan& plan, const std::string& path);

}  // namespace tavinor::pdfhelp
