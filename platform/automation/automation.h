/* The automation types with their Windows layouts and values, and the C
 * late-binding interface of libautomation.so.
 *
 * C and C++ clients include this header; C++ servers get it through
 * "platform/automation/interfaces.h". Texts passed to and returned by the
 * automation_* functions are UTF-8; BSTR values are UTF-16.
 *
 * A C client:
 *
 *   IDispatch* ledger = NULL;
 *   if (FAILED(automation_create("AutomationSample.Ledger", &ledger))) {
 *     fprintf(stderr, "%s\n", automation_error_description());
 *     return 1;
 *   }
 *   VARIANT value;
 *   VariantInit(&value);
 *   value.vt = VT_I4;
 *   value.lVal = 3;
 *   automation_put(ledger, "Period", &value);
 *   automation_get(ledger, "Period", NULL, 0, &value);   // value.lVal == 3
 *   VariantClear(&value);
 *   automation_release(ledger);
 */
#ifndef AUTOMATION_AUTOMATION_H
#define AUTOMATION_AUTOMATION_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

/* Entries of libautomation.so stay visible in a build that hides symbols. */
#define AUTOMATION_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define AUTOMATION_CAST(type, value) static_cast<type>(value)
extern "C" {
#else
#define AUTOMATION_CAST(type, value) ((type)(value))
#endif

/* ---- Status codes -------------------------------------------------------- */

typedef int32_t HRESULT;

#define SUCCEEDED(hr) (AUTOMATION_CAST(HRESULT, hr) >= 0)
#define FAILED(hr) (AUTOMATION_CAST(HRESULT, hr) < 0)

#define S_OK AUTOMATION_CAST(HRESULT, 0)
#define S_FALSE AUTOMATION_CAST(HRESULT, 1)
#define E_NOTIMPL AUTOMATION_CAST(HRESULT, 0x80004001u)
#define E_NOINTERFACE AUTOMATION_CAST(HRESULT, 0x80004002u)
#define E_POINTER AUTOMATION_CAST(HRESULT, 0x80004003u)
#define E_FAIL AUTOMATION_CAST(HRESULT, 0x80004005u)
#define E_UNEXPECTED AUTOMATION_CAST(HRESULT, 0x8000FFFFu)
#define E_OUTOFMEMORY AUTOMATION_CAST(HRESULT, 0x8007000Eu)
#define E_INVALIDARG AUTOMATION_CAST(HRESULT, 0x80070057u)
#define CLASS_E_NOAGGREGATION AUTOMATION_CAST(HRESULT, 0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE AUTOMATION_CAST(HRESULT, 0x80040111u)
#define REGDB_E_CLASSNOTREG AUTOMATION_CAST(HRESULT, 0x80040154u)
#define CO_E_CLASSSTRING AUTOMATION_CAST(HRESULT, 0x800401F3u)
#define CO_E_DLLNOTFOUND AUTOMATION_CAST(HRESULT, 0x800401F8u)
#define CO_E_ERRORINDLL AUTOMATION_CAST(HRESULT, 0x800401F9u)
#define SELFREG_E_CLASS AUTOMATION_CAST(HRESULT, 0x80040201u)
#define DISP_E_UNKNOWNINTERFACE AUTOMATION_CAST(HRESULT, 0x80020001u)
#define DISP_E_MEMBERNOTFOUND AUTOMATION_CAST(HRESULT, 0x80020003u)
#define DISP_E_PARAMNOTFOUND AUTOMATION_CAST(HRESULT, 0x80020004u)
#define DISP_E_TYPEMISMATCH AUTOMATION_CAST(HRESULT, 0x80020005u)
#define DISP_E_UNKNOWNNAME AUTOMATION_CAST(HRESULT, 0x80020006u)
#define DISP_E_NONAMEDARGS AUTOMATION_CAST(HRESULT, 0x80020007u)
#define DISP_E_BADVARTYPE AUTOMATION_CAST(HRESULT, 0x80020008u)
#define DISP_E_EXCEPTION AUTOMATION_CAST(HRESULT, 0x80020009u)
#define DISP_E_OVERFLOW AUTOMATION_CAST(HRESULT, 0x8002000Au)
#define DISP_E_BADINDEX AUTOMATION_CAST(HRESULT, 0x8002000Bu)
#define DISP_E_BADPARAMCOUNT AUTOMATION_CAST(HRESULT, 0x8002000Eu)

/* ---- Scalar types -------------------------------------------------------- */

typedef char16_t OLECHAR;
/* UTF-16 text preceded by its length in bytes (32 bits) and followed by a
 * zero character. A null BSTR is the empty text. */
typedef OLECHAR* BSTR;
typedef int16_t VARIANT_BOOL;
#define VARIANT_TRUE AUTOMATION_CAST(VARIANT_BOOL, -1)
#define VARIANT_FALSE AUTOMATION_CAST(VARIANT_BOOL, 0)
/* Days since 30 December 1899, the time of day as the fraction. */
typedef double DATE;
/* Currency: a count of ten-thousandths. */
typedef struct CY {
  int64_t int64;
} CY;
typedef int32_t DISPID;
typedef uint32_t LCID;

typedef struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

/* ---- VARIANT -------------------------------------------------------------- */

typedef uint16_t VARTYPE;
enum {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_BYREF = 0x4000
};

#ifdef __cplusplus
struct IUnknown;
struct IDispatch;
#else
typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;
#endif

typedef struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int32_t lVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    DATE date;
    CY cyVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    HRESULT scode;
    struct VARIANT* pvarVal; /* VT_BYREF | VT_VARIANT */
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record; /* keeps the 64-bit size of 24 bytes */
  };
} VARIANT;
typedef VARIANT VARIANTARG;

/* ---- Invoke ---------------------------------------------------------------- */

enum {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8
};
#define DISPID_UNKNOWN AUTOMATION_CAST(DISPID, -1)
#define DISPID_VALUE AUTOMATION_CAST(DISPID, 0)
#define DISPID_PROPERTYPUT AUTOMATION_CAST(DISPID, -3)

typedef struct DISPPARAMS {
  VARIANTARG* rgvarg; /* last argument first */
  DISPID* rgdispidNamedArgs;
  uint32_t cArgs;
  uint32_t cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO {
  uint16_t wCode;
  uint16_t wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  uint32_t dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
  HRESULT scode;
} EXCEPINFO;

/* ---- BSTR ----------------------------------------------------------------- */

/* Each returns NULL when memory runs out. */
AUTOMATION_API BSTR SysAllocString(const OLECHAR* text);
AUTOMATION_API BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
AUTOMATION_API void SysFreeString(BSTR text); /* NULL is fine */
AUTOMATION_API uint32_t SysStringLen(BSTR text); /* characters; 0 for NULL */
AUTOMATION_API uint32_t SysStringByteLen(BSTR text); /* bytes; 0 for NULL */

/* UTF-8 in, BSTR out; invalid UTF-8 becomes U+FFFD. NULL means "". */
AUTOMATION_API BSTR automation_bstr_from_utf8(const char* text);
/* BSTR in, UTF-8 out (malloc'd, free with automation_free); unpaired
 * surrogates become U+FFFD. NULL when memory runs out. A zero character
 * inside the text ends the C string; use SysStringLen for the full text. */
AUTOMATION_API char* automation_bstr_to_utf8(BSTR text);
AUTOMATION_API void automation_free(void* memory);

/* ---- VARIANT operations ---------------------------------------------------- */

AUTOMATION_API void VariantInit(VARIANT* value);
/* Frees what the value owns (BSTR, reference) and leaves it EMPTY. */
AUTOMATION_API HRESULT VariantClear(VARIANT* value);
/* Clears target, then copies source into it (a new BSTR, an AddRef). */
AUTOMATION_API HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
/* Converts source to the type; target may be source. A value that does not
 * convert gives DISP_E_TYPEMISMATCH, one out of range DISP_E_OVERFLOW, and
 * target is left untouched. */
AUTOMATION_API HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, uint16_t flags,
                                         VARTYPE type);
/* Sets a VT_BSTR from UTF-8 (clears the value first). */
AUTOMATION_API HRESULT automation_variant_set_utf8(VARIANT* value, const char* text);
/* The value as UTF-8 text (coerced to BSTR first); malloc'd, free with
 * automation_free. NULL when the value does not convert. */
AUTOMATION_API char* automation_variant_to_utf8(const VARIANT* value);

/* ---- GUID ------------------------------------------------------------------ */

/* "{7EF2F8C5-A4DC-11D4-A432-0040F68C0547}" (braces optional) → 0, or
 * CO_E_CLASSSTRING for anything else. */
AUTOMATION_API HRESULT automation_guid_parse(const char* text, GUID* guid);
/* Writes the 38 characters and a zero into buffer (at least 39 bytes). */
AUTOMATION_API void automation_guid_format(const GUID* guid, char* buffer);

/* ---- Late binding ------------------------------------------------------------ */

/* Creates an object by program id ("Sample.Ledger") or class id ("{...}"),
 * asking for IDispatch. On failure *object is NULL and the error text says
 * why (unknown program id, missing library, library without the entries). */
AUTOMATION_API HRESULT automation_create(const char* prog_id_or_class_id, IDispatch** object);

/* Property get by member name; args in the natural order (first argument
 * first), count may be 0. result receives a value the caller clears. */
AUTOMATION_API HRESULT automation_get(IDispatch* object, const char* name, const VARIANT* args,
                                      uint32_t count, VARIANT* result);
/* Property put by member name. */
AUTOMATION_API HRESULT automation_put(IDispatch* object, const char* name, const VARIANT* value);
/* Method call by member name; result may be NULL. */
AUTOMATION_API HRESULT automation_call(IDispatch* object, const char* name, const VARIANT* args,
                                       uint32_t count, VARIANT* result);
/* Same, but with one of the DISPATCH_* flags (or several, or'ed) given. */
AUTOMATION_API HRESULT automation_invoke(IDispatch* object, const char* name, uint16_t flags,
                                         const VARIANT* args, uint32_t count, VARIANT* result);

/* What kinds a member has: DISPATCH_* flags or'ed, and the number of
 * parameters of its get or method form. E_NOTIMPL when the object does not
 * describe itself, DISP_E_UNKNOWNNAME for an unknown name. */
AUTOMATION_API HRESULT automation_describe(IDispatch* object, const char* name, uint16_t* kinds,
                                           uint32_t* parameter_count);

/* What an object says of itself: its interface's name ("IKalvor") and its
 * members' names, one a line (UTF-8, each to be freed with automation_free).
 * E_NOTIMPL when the object does not describe itself. */
AUTOMATION_API HRESULT automation_describe_names(IDispatch* object, char** interface_name, char** member_names);

/* The error of the last failed automation_* call on this thread: its status,
 * description and source (UTF-8; "" when none). Valid until the next call. */
AUTOMATION_API HRESULT automation_error_code(void);
/* For a failing member (DISP_E_EXCEPTION), the member's own status
 * (E_UNEXPECTED, ...); otherwise the same as automation_error_code. */
AUTOMATION_API HRESULT automation_error_scode(void);
AUTOMATION_API const char* automation_error_description(void);
AUTOMATION_API const char* automation_error_source(void);

/* Any interface pointer (IDispatch*, IUnknown*, ...). */
AUTOMATION_API uint32_t automation_add_ref(void* object);
AUTOMATION_API uint32_t automation_release(void* object); /* NULL is fine */

/* Unloads every server library whose DllCanUnloadNow answers S_OK; returns
 * how many were unloaded. */
AUTOMATION_API uint32_t automation_free_unused_libraries(void);

#ifdef __cplusplus
}
#endif

#endif /* AUTOMATION_AUTOMATION_H */
