/* A C host of the installed libraries: Scrivel's version and a PDF string,
 * then Kalvor.Kalvor created by program id and used late bound. */
#include "pdfhelp/scrivel.h"
#include "platform/automation/automation.h"
#include <stdio.h>
#include <string.h>

/* Prints what failed with the automation error description, and returns 1 for main to return. */
static int fail(const char* what) {
  fprintf(stderr, "consumer_c: %s: %s\n", what, automation_error_description());
  return 1;
}

int main(void) {
  if (getVersion() <= 0) {
    fprintf(stderr, "consumer_c: scrivel getVersion gave %d\n", getVersion());
    return 1;
  }
  char pdf[64] = {0};
  char used[8] = {0};
  /* Both buffers start zero-filled before mkPDFString writes into them. */
  mkPDFString("Loon (netto)", "\n", pdf, used);
  printf("scrivel %d: %s\n", getVersion(), pdf);

  IDispatch* kalvor = NULL;
  /* Late bound: the object is reached only through IDispatch, by property name. */
  if (FAILED(automation_create("Kalvor.Kalvor", &kalvor))) return fail("Kalvor.Kalvor");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 3;
  if (FAILED(automation_put(kalvor, "Tijdvak", &value))) return fail("Tijdvak");
  /* Reads back the value just put; the test passes only if it comes back as 3. */
  if (FAILED(automation_get(kalvor, "Tijdvak", NULL, 0, &value))) return fail("Tijdvak");
  int tijdvak = value.lVal;
  /* Cleared before value is reused for Versie. */
  VariantClear(&value);
  if (FAILED(automation_get(kalvor, "Versie", NULL, 0, &value))) return fail("Versie");
  printf("Kalvor.Kalvor Versie %d, Tijdvak %d\n", value.lVal, tijdvak);
  /* Passes only if Tijdvak reads back 3 and Versie is positive. */
  int ok = tijdvak == 3 && value.lVal > 0;
  VariantClear(&value);
  automation_release(kalvor);
  return ok ? 0 : 1;
}
