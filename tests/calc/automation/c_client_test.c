/* Kalvor late bound from C: a payslip set up by member names, the results
 * read back, the interface's conversions and a failing member's error
 * information. Exits 0 when every check holds. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/automation/automation.h"

/* Counts failed checks across the whole run; main's exit status is decided by whether it is still
   zero at the end. */
static int failures = 0;

/* Records the failure with file, line and the condition's text, then carries on, so one broken
   check does not hide the ones after it; the do-while wrapper lets the macro stand as a single
   statement before a semicolon. */
#define CHECK(condition)                                                             \
  do {                                                                               \
    if (!(condition)) {                                                              \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                    \
    }                                                                                \
  } while (0)

/* Returns the VARIANT by value; VariantInit runs first so every other field starts in the empty
   state before the type and payload are set. */
static VARIANT Double(double v) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R8;
  value.dblVal = v;
  return value;
}

static VARIANT Int(int32_t v) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = v;
  return value;
}

/* Puts the value and clears it (the caller's copy is then stale). */
static void Put(IDispatch* object, const char* name, VARIANT value) {
  /* The value is passed by address of this function's own copy, and VariantClear then frees that
     copy, so a string the caller built is released here and the caller must re-initialise before
     reusing its variable. */
  HRESULT status = automation_put(object, name, &value);
  if (FAILED(status)) fprintf(stderr, "%s: %s\n", name, automation_error_description());
  CHECK(status == S_OK);
  VariantClear(&value);
}

static double GetDouble(IDispatch* object, const char* name) {
  VARIANT result;
  VariantInit(&result);
  CHECK(automation_get(object, name, NULL, 0, &result) == S_OK);
  CHECK(result.vt == VT_R8);
  /* The double is returned even when the type check failed, so a wrong type shows up as a recorded
     failure rather than a stop. */
  return result.dblVal;
}

/* A method that hands back an object. */
static IDispatch* CallForObject(IDispatch* object, const char* name, const VARIANT* args, uint32_t count) {
  VARIANT result;
  VariantInit(&result);
  CHECK(automation_call(object, name, args, count, &result) == S_OK);
  CHECK(result.vt == VT_DISPATCH && result.pdispVal != NULL);
  /* When the call does not hand back an object, NULL is returned and the failure has already been
     counted by the checks above. */
  return result.vt == VT_DISPATCH ? result.pdispVal : NULL;
}

int main(void) {
  IDispatch* kalvor = NULL;
  /* Without the object no check can run, so the program exits with 1 at once. */
  if (FAILED(automation_create("Kalvor.Kalvor", &kalvor))) {
    fprintf(stderr, "Kalvor.Kalvor: %s\n", automation_error_description());
    return 1;
  }
  VARIANT value, result;
  VariantInit(&value);
  VariantInit(&result);

  /* June 2011, monthly table, credits applied. */
  Put(kalvor, "Tijdvak", Int(3));
  automation_variant_set_utf8(&value, "2011-06-30");
  Put(kalvor, "einddatum", value);
  /* Put cleared the string, so value is reset before the next string is stored in it. */
  VariantInit(&value);
  automation_variant_set_utf8(&value, "1975-04-12");
  Put(kalvor, "Geboortedatum", value);
  Put(kalvor, "Tariefgroep", Int(1));
  Put(kalvor, "DagenSvw", Double(21.75));

  /* A salary of 3000 and a pension premium of 5.5 % of it. */
  VARIANT factors[4];
  factors[0] = Double(1);
  factors[1] = Double(1);
  factors[2] = Double(1);
  factors[3] = Double(1);
  IDispatch* salaris = CallForObject(kalvor, "AddVasteComponentMetFactoren", factors, 4);
  Put(salaris, "waarde", Double(3000));
  /* The same array is reused with new factors; the earlier Double values hold no resources, so
     overwriting them leaks nothing. */
  factors[0] = Double(-1);
  factors[1] = Double(-1);
  factors[2] = Double(-1);
  factors[3] = Double(0);
  IDispatch* pensioen = CallForObject(kalvor, "AddRelatieveComponentMetFactoren", factors, 4);
  Put(pensioen, "Percentage", Double(5.5));
  VARIANT base_args[3];
  base_args[0] = Int(1);
  base_args[1] = Int(0);
  base_args[2] = Double(100);
  IDispatch* base = CallForObject(pensioen, "AddGrondslagMetParams", base_args, 3);

  /* The test calls PercentagesBerekenen before ExecuteLB, which must report VARIANT_TRUE. */
  CHECK(automation_call(kalvor, "PercentagesBerekenen", NULL, 0, NULL) == S_OK);
  CHECK(automation_call(kalvor, "ExecuteLB", NULL, 0, &result) == S_OK);
  CHECK(result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE);

  const double lb = GetDouble(kalvor, "LbNormaal");
  const double netto = GetDouble(kalvor, "Nettoloon");
  const double premie = GetDouble(pensioen, "Premie");
  /* 5.5 % of the 3000 salary: 3000 × 0.055 = 165. */
  CHECK(premie == 165.0);
  CHECK(lb > 0);
  /* The net wage must equal salary minus pension premium minus the wage tax, to within 1e-9. */
  CHECK(fabs(netto - (3000 - premie - lb)) < 1e-9);
  CHECK(GetDouble(kalvor, "LoonOhtNormaal") == GetDouble(kalvor, "LoonLbNormaal"));

  /* Conversions of the interface. */
  CHECK(automation_get(kalvor, "Versie", NULL, 0, &result) == S_OK);
  CHECK(result.vt == VT_I4 && result.lVal == 201201);
  Put(kalvor, "AfLaagJn", Int(1));
  CHECK(automation_get(kalvor, "AfLaagJn", NULL, 0, &result) == S_OK);
  /* An integer 1 put into this member is read back as a VT_BOOL holding -1, the automation true
     value. */
  CHECK(result.vt == VT_BOOL && result.boolVal == -1);
  Put(kalvor, "Salarysplit", Double(0.33333));
  /* 0.33333 is read back as 0.3333, so the stored value keeps four decimals. */
  CHECK(GetDouble(kalvor, "Salarysplit") == 0.3333);
  Put(kalvor, "PctLbByz", Double(42));
  CHECK(GetDouble(kalvor, "PctLbByz") == 42);
  Put(kalvor, "OhtType", Int(5));
  CHECK(automation_get(kalvor, "OhtType", NULL, 0, &result) == S_OK);
  /* Putting 5 into OhtType reads back as 0. */
  CHECK(result.vt == VT_I4 && result.lVal == 0);

  /* A failing member: the member's own status and the exception text. */
  VARIANT index = Int(0);
  /* result still holds the earlier value from the AfLaagJn get, so it is cleared before the
     failing call. */
  VariantClear(&result);
  /* The dispatch layer reports DISP_E_EXCEPTION, while the member's own status, text and source
     come from the error accessors below; result must stay empty. */
  CHECK(automation_get(kalvor, "MeldingItem", &index, 1, &result) == DISP_E_EXCEPTION);
  CHECK(automation_error_scode() == E_UNEXPECTED);
  CHECK(strcmp(automation_error_description(), "Lijstindex valt buiten bereik (0)") == 0);
  CHECK(strcmp(automation_error_source(), "Kalvor.Kalvor") == 0);
  CHECK(result.vt == VT_EMPTY);

  /* Every object obtained is released before checking that unused libraries can be freed, which
     the test expects to report 1. */
  automation_release(base);
  automation_release(pensioen);
  automation_release(salaris);
  automation_release(kalvor);
  CHECK(automation_free_unused_libraries() == 1);
  if (failures == 0) printf("all checks hold\n");
  return failures == 0 ? 0 : 1;
}
