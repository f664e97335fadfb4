/* The C late-binding interface over the sample server, as a C program
 * compiled as C. Exits 0 when every check holds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/automation/automation.h"

/* Counts failed checks so that main can report all of them and set its exit code. */
static int failures = 0;

/* Records the failure and carries on, so one run reports every broken check. */
#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

int main(void) {
  IDispatch* ledger = NULL;
  HRESULT status = automation_create("AutomationSample.Ledger", &ledger);
  CHECK(SUCCEEDED(status) && ledger != NULL);
  /* Only a missing object stops the run early, since every later call needs it. */
  if (!ledger) {
    fprintf(stderr, "%s\n", automation_error_description());
    return 1;
  }

  /* Put and get of an integer and a text with non-ASCII letters. */
  VARIANT value, result;
  VariantInit(&value);
  VariantInit(&result);
  value.vt = VT_I4;
  value.lVal = 3;
  CHECK(automation_put(ledger, "Period", &value) == S_OK);
  /* The lower-case name still finds Period, so name lookup ignores case. */
  CHECK(automation_get(ledger, "period", NULL, 0, &result) == S_OK);
  CHECK(result.vt == VT_I4 && result.lVal == 3);
  automation_variant_set_utf8(&value, "Zo\xc3\xab");
  CHECK(automation_put(ledger, "Name", &value) == S_OK);
  VariantClear(&result);
  CHECK(automation_get(ledger, "Name", NULL, 0, &result) == S_OK);
  char* text = automation_variant_to_utf8(&result);
  CHECK(text && strcmp(text, "Zo\xc3\xab") == 0);
  /* The four UTF-8 bytes become three UTF-16 code units, six bytes, in the BSTR. */
  CHECK(result.vt == VT_BSTR && SysStringLen(result.bstrVal) == 3 && SysStringByteLen(result.bstrVal) == 6);
  automation_free(text);
  VariantClear(&result);
  VariantClear(&value);

  /* A method with two arguments returning a child object. */
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  automation_variant_set_utf8(&args[0], "Rent");
  args[1].vt = VT_R8;
  args[1].dblVal = 950.5; /* coerced to CY */
  CHECK(automation_call(ledger, "AddEntry", args, 2, &result) == S_OK);
  CHECK(result.vt == VT_DISPATCH && result.pdispVal != NULL);
  /* Borrowed from result, so it is used only before result is cleared. */
  IDispatch* entry = result.pdispVal;
  VARIANT amount;
  VariantInit(&amount);
  CHECK(automation_get(entry, "Amount", NULL, 0, &amount) == S_OK);
  /* CY keeps the value times 10000: 950.5 * 10000 = 9505000. */
  CHECK(amount.vt == VT_CY && amount.cyVal.int64 == 9505000);
  VariantClear(&result); /* releases the child */
  VariantClear(&args[0]);

  /* A getter with an index. */
  VARIANT index;
  VariantInit(&index);
  index.vt = VT_I4;
  index.lVal = 0;
  /* Index 0 names the first entry added, Rent. */
  CHECK(automation_get(ledger, "EntryText", &index, 1, &result) == S_OK);
  text = automation_variant_to_utf8(&result);
  CHECK(text && strcmp(text, "Rent") == 0);
  automation_free(text);
  VariantClear(&result);

  /* A failing member: its description and source reach the client. */
  automation_variant_set_utf8(&value, "Boom");
  /* A NULL result is allowed when the caller ignores the return value. */
  status = automation_call(ledger, "Fail", &value, 1, NULL);
  CHECK(status == DISP_E_EXCEPTION);
  CHECK(strcmp(automation_error_description(), "Boom") == 0);
  CHECK(strcmp(automation_error_source(), "AutomationSample.Ledger") == 0);
  /* The call fails with the dispatch exception code, while the scode carries the member's own
     error, E_UNEXPECTED. */
  CHECK(automation_error_code() == DISP_E_EXCEPTION && automation_error_scode() == E_UNEXPECTED);
  VariantClear(&value);

  /* Argument errors and unknown names. */
  CHECK(automation_call(ledger, "AddEntry", args, 1, NULL) == DISP_E_BADPARAMCOUNT);
  CHECK(automation_get(ledger, "NoSuchMember", NULL, 0, &result) == DISP_E_UNKNOWNNAME);
  CHECK(strstr(automation_error_description(), "NoSuchMember") != NULL);
  uint16_t kinds = 0;
  uint32_t parameters = 0;
  /* EntryText is reported as a property getter with one parameter, the index used above. */
  CHECK(automation_describe(ledger, "EntryText", &kinds, &parameters) == S_OK);
  CHECK(kinds == DISPATCH_PROPERTYGET && parameters == 1);

  /* Returns the remaining reference count, so 0 means this was the last reference. */
  CHECK(automation_release(ledger) == 0);
  /* With the ledger gone, at least one server library must be unloadable. */
  CHECK(automation_free_unused_libraries() >= 1);

  IDispatch* missing = NULL;
  /* A failed create must leave the out pointer NULL. */
  CHECK(FAILED(automation_create("AutomationSample.Missing", &missing)) && missing == NULL);
  CHECK(strstr(automation_error_description(), "Unknown program id") != NULL);

  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
