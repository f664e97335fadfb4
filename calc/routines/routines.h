#pragma once
// The calculation routines of the wage tax engine, for callers that use
// several of them.

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"
#include "calc/routines/credits.h"
#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/minimum_wage.h"
#include "calc/routines/rounding.h"
#include "calc/routines/special_tariff.h"
#include "calc/routines/wage_tax_table.h"
#include "calc/routines/yearly_tables.h"
